#include "auth/auth_widget.h"

#include "auth/auth_cubit.h"
#include "auth/auth_repository.h"
#include "auth/ui/auth_colors.h"
#include "auth/ui/auth_error_screen.h"
#include "auth/ui/awaiting_browser_screen.h"
#include "auth/ui/circular_progress.h"
#include "auth/ui/login_screen.h"
#include "platform/clock.h"
#include "theme/theme_cubit.h"

#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace hv {

namespace {

/// The plain page shown while the session is restored, with a centred spinner once the
/// restore takes long enough to notice. A restore usually ends well before that: a
/// spinner flashing for a moment only distracts, and the frames it would paint hold up
/// the window's first frames.
class RestoringPage : public QWidget {
 public:
  static constexpr qint64 kSpinnerDelayMs = 400;

  explicit RestoringPage(Clock& clock, QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName(QStringLiteral("AuthRestoringPage"));
    auto* layout = new QVBoxLayout(this);
    spinner_ = new CircularProgress(36, 4, this);
    spinner_->hide();
    layout->addWidget(spinner_, 0, Qt::AlignCenter);
    showSpinner_ = clock.singleShot(kSpinnerDelayMs, this, [this] { spinner_->show(); });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AuthColors colors = AuthColors::of(*this);
    spinner_->setColor(colors.primary);
    QPainter p(this);
    p.fillRect(rect(), colors.background);
  }

 private:
  CircularProgress* spinner_;
  TimerHandle showSpinner_;
};

// Which screen a state needs; a new key means a new screen. A token refresh keeps
// the signed-in screen.
QString screenKeyOf(const AuthState& state) {
  return std::visit(
      [](const auto& s) -> QString {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, AuthInitial>) return QStringLiteral("initial");
        if constexpr (std::is_same_v<S, AuthUnauthenticated>) return QStringLiteral("signed-out");
        if constexpr (std::is_same_v<S, AuthAwaitingBrowser>)
          return QStringLiteral("browser:") + s.appName + QLatin1Char('\n') + s.logoUrl;
        if constexpr (std::is_same_v<S, AuthAuthenticated>) return QStringLiteral("signed-in");
        if constexpr (std::is_same_v<S, AuthError>) return QStringLiteral("error:") + s.message;
      },
      state);
}

}  // namespace

AuthWidget::AuthWidget(AuthCubit& cubit, Builder authenticatedBuilder, Builder unauthenticatedBuilder, QWidget* parent)
    : QWidget(parent),
      cubit_(cubit),
      authenticatedBuilder_(std::move(authenticatedBuilder)),
      unauthenticatedBuilder_(std::move(unauthenticatedBuilder)),
      stack_(new QStackedLayout(this)) {
  setObjectName(QStringLiteral("AuthWidget"));
  stack_->setContentsMargins(0, 0, 0, 0);
  connect(&cubit_, &CubitBase::changed, this, &AuthWidget::rebuild);
  rebuild();
}

AuthWidget::Builder AuthWidget::loginScreenBuilder(AuthCubit& cubit, ThemeCubit* theme) {
  QPointer<ThemeCubit> themeCubit(theme);
  return [&cubit, themeCubit]() -> QWidget* {
    auto* screen = new LoginScreen(cubit.repository().logoUrl());
    QObject::connect(screen, &LoginScreen::signInRequested, &cubit, [&cubit] { cubit.signInWithGoogle(); });
    if (themeCubit) QObject::connect(screen, &LoginScreen::themeToggleRequested, themeCubit, &ThemeCubit::toggleTheme);
    return screen;
  };
}

QWidget* AuthWidget::buildFor() {
  const AuthState& state = cubit_.state();
  if (std::holds_alternative<AuthAuthenticated>(state))
    return authenticatedBuilder_ ? authenticatedBuilder_() : new QWidget;
  if (std::holds_alternative<AuthUnauthenticated>(state))
    return unauthenticatedBuilder_ ? unauthenticatedBuilder_() : new QWidget;
  if (const auto* awaiting = std::get_if<AuthAwaitingBrowser>(&state)) {
    auto* screen = new AwaitingBrowserScreen(awaiting->appName, awaiting->logoUrl);
    connect(screen, &AwaitingBrowserScreen::cancelRequested, &cubit_, &AuthCubit::cancelSignIn);
    return screen;
  }
  if (const auto* error = std::get_if<AuthError>(&state)) {
    auto* screen = new AuthErrorScreen(error->message);
    connect(screen, &AuthErrorScreen::retryRequested, &cubit_, [this] { cubit_.signInWithGoogle(); });
    return screen;
  }
  return new RestoringPage(cubit_.repository().clock());
}

void AuthWidget::rebuild() {
  const QString key = screenKeyOf(cubit_.state());
  if (screen_ && key == screenKey_) return;
  QWidget* next = buildFor();
  stack_->addWidget(next);
  stack_->setCurrentWidget(next);
  if (screen_) {
    stack_->removeWidget(screen_);
    screen_->hide();
    screen_->deleteLater();  // the old screen may be the sender of what changed the state
  }
  screen_ = next;
  screenKey_ = key;
}

}  // namespace hv
