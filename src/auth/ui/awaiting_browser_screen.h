#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace hv {

class RemoteImage;

/// Shown while the browser sign-in runs: the product's logo and name, a spinner,
/// "A browser window has been opened." and a Cancel button, which Escape presses too.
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
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void applyColors();

  QLabel* logo_;
  QLabel* name_;
  QLabel* hint_;
  QPushButton* cancel_;
  class CircularProgress* spinner_;
  RemoteImage* image_;
};

}  // namespace hv
