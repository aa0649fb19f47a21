#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace hv {

class AuthCubit;
class ThemeCubit;

/// Chooses the sign-in screen for the AuthCubit's state: the creator's screens for
/// signed in and signed out, its own screens while the browser sign-in runs and after
/// a failure, and a centred spinner while the stored session is restored.
class AuthWidget : public QWidget {
  Q_OBJECT
 public:
  /// Builds the screen for a state; the widget takes ownership.
  using Builder = std::function<QWidget*()>;

  AuthWidget(AuthCubit& cubit, Builder authenticatedBuilder, Builder unauthenticatedBuilder, QWidget* parent = nullptr);

  /// A builder of the login screen that starts the browser sign-in on this cubit; its
  /// light/dark switch toggles `theme` (when given).
  [[nodiscard]] static Builder loginScreenBuilder(AuthCubit& cubit, ThemeCubit* theme = nullptr);

  /// The screen now shown.
  [[nodiscard]] QWidget* currentScreen() const { return screen_; }

 private:
  void rebuild();
  [[nodiscard]] QWidget* buildFor();

  AuthCubit& cubit_;
  Builder authenticatedBuilder_;
  Builder unauthenticatedBuilder_;
  QStackedLayout* stack_;
  QPointer<QWidget> screen_;
  QString screenKey_;
};

}  // namespace hv
