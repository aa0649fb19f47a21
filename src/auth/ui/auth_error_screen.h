#pragma once

#include <QWidget>

class QLabel;

namespace hv {

/// Shown after a failed sign-in: an error icon, the failure's text and "Try again".
class AuthErrorScreen : public QWidget {
  Q_OBJECT
 public:
  explicit AuthErrorScreen(const QString& message, QWidget* parent = nullptr);

 signals:
  /// The user pressed "Try again".
  void retryRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void applyColors();
  QLabel* icon_;
  QLabel* message_;
};

}  // namespace hv
