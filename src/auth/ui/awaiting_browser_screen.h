#pragma once

#include <QWidget>

class QLabel;

namespace hv {

class RemoteImage;

/// Shown while the browser sign-in runs: the product's logo and name, a spinner,
/// "A browser window has been opened." and a Cancel button.
class AwaitingBrowserScreen : public QWidget {
  Q_OBJECT
 public:
  AwaitingBrowserScreen(const QString& appName, const QString& logoUrl, QWidget* parent = nullptr);

  /// True once the logo has loaded; nothing stands in for it otherwise.
  [[nodiscard]] bool showsLogo() const;

 signals:
  /// The user pressed "Cancel".
  void cancelRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void applyColors();

  QLabel* logo_;
  QLabel* name_;
  QLabel* hint_;
  class CircularProgress* spinner_;
  RemoteImage* image_;
};

}  // namespace hv
