#pragma once

#include <QAbstractButton>
#include <QWidget>

class QAbstractAnimation;
class QGraphicsOpacityEffect;
class QLabel;
class QToolButton;
class QVariantAnimation;

namespace hv {

class CircularProgress;
class LoginCard;
class LoginLogoBox;
class RemoteImage;

/// The "Continue with Google" button: its fill and border follow the pointer over
/// 180 ms; once busy it shows a spinner and "Opening browser..." and takes no taps.
class SignInButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit SignInButton(QWidget* parent = nullptr);

  void setBusy(bool busy);
  [[nodiscard]] bool isBusy() const { return busy_; }
  /// 0 at rest, 1 when hovered or busy; moves over 180 ms.
  [[nodiscard]] qreal highlight() const;

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  [[nodiscard]] bool hitButton(const QPoint& pos) const override;

 private:
  void animateTo(qreal target);

  bool busy_ = false;
  QVariantAnimation* hover_;
  CircularProgress* spinner_;
};

/// The screen a signed-out user sees: a card with the product's logo, name and
/// tagline and one button, "Continue with Google", over a soft glow, with a light/dark
/// switch in the top-right corner. The card fades in while sliding up, once.
class LoginScreen : public QWidget {
  Q_OBJECT
 public:
  explicit LoginScreen(const QString& logoUrl, QWidget* parent = nullptr);

  [[nodiscard]] bool isBusy() const;
  /// True once the product logo has loaded (a lightning bolt stands in until then).
  [[nodiscard]] bool showsLogo() const;
  /// The card's entrance (900 ms); tests jump it to its end.
  [[nodiscard]] QAbstractAnimation* introAnimation() const;

 signals:
  /// The user asked to sign in (once: the button is busy afterwards).
  void signInRequested();
  /// The user asked for the other brightness.
  void themeToggleRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void _handleSignIn();
  void applyColors();
  void placeCard();

  LoginCard* card_;
  LoginLogoBox* logo_;
  QGraphicsOpacityEffect* opacity_;
  QVariantAnimation* controller_;
  QToolButton* themeSwitch_;
  SignInButton* button_;
  QLabel* busyHint_;
  QList<QLabel*> mutedLabels_;
  QLabel* title_;
  QList<QWidget*> rules_;
};

}  // namespace hv
