#include "app/my_app.h"

#include "chat_window/chat_widget.h"

#include "platform/preferences.h"

#include "app/startup_trace.h"
#include "auth/auth_cubit.h"
#include "auth/auth_widget.h"
#include "chat/chat_cubit.h"
#include "core/error_text.h"
#include "core/log.h"
#include "platform/system_color_scheme.h"
#include "theme/app_theme.h"
#include "theme/app_theme_binding.h"
#include "theme/theme_cross_fade.h"
#include "theme/theme_cubit.h"
#include "window/ui/home_widget.h"

#include <QLocale>
#include <QPointer>
#include <QStackedLayout>

#include <utility>

namespace hv {

namespace {

constexpr const char* kMyAppTag = "MyApp";

/// Hands the signed-in user's token to the backend client. A failure is only logged:
/// every backend call still asks the token source for a fresh one.
QCoro::Task<void> setApiTokenFrom(QPointer<AuthCubit> auth, std::function<void(const QString&)> setToken) {
  try {
    if (!auth) co_return;
    const QString token = co_await auth->getIdToken();
    if (setToken) setToken(token);
  } catch (...) {
    hvLog(kMyAppTag) << "Error setting API token: " << errorText(std::current_exception());
  }
}

QCoro::Task<void> signOut(QPointer<AuthCubit> auth) {
  try {
    if (auth) co_await auth->signOut();
  } catch (...) {
    // The sign-out itself has happened; only clearing the stored session failed.
    hvLog(kMyAppTag) << "Sign-out failed: " << errorText(std::current_exception());
  }
}

}  // namespace

MyApp::MyApp(Options options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      containers_(new AppContainers(options_.services, this)),
      stack_(new QStackedLayout(this)) {
  setObjectName(QStringLiteral("MyApp"));
  setWindowTitle(QStringLiteral("Halvenor"));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  stack_->setContentsMargins(0, 0, 0, 0);
  if (!options_.gates) options_.gates = [](QWidget* parent, const Builder& home) { return home(parent); };
  if (!options_.home) options_.home = &MyApp::signedInHome;

  // The root reads the sign-in and theme containers while it is built: both exist from
  // the first frame, and creating the first one wires the token sources.
  AuthCubit& auth = containers_->auth();

  // The themed application. The fade takes its picture before the binding restyles, so
  // it is connected first.
  ThemeCubit& theme = containers_->theme();
  connect(&theme, &CubitBase::changed, this, [this] { ThemeCrossFade::start(window()); });
  if (SystemColorScheme* scheme = options_.services.colorScheme) {
    // The desktop's answer may come after the first frame; a change of look it brings
    // fades in too.
    connect(scheme, &SystemColorScheme::changed, this, [this, &theme] {
      if (theme.state().mode == ThemeMode::System && theme.showsDark() != AppTheme::current().isDark)
        ThemeCrossFade::start(window());
    });
  }
  themeBinding_ = new AppThemeBinding(theme, options_.services.colorScheme, this);
  connect(&theme, &CubitBase::changed, this, &MyApp::buildGate);

  // The sign-in gate.
  connect(&auth, &CubitBase::changed, this, &MyApp::buildGate);
  buildGate();
}

MyApp::~MyApp() {
  // The pages read the containers: they go first, then the containers close.
  qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
  delete containers_;
}

QWidget* MyApp::signedInHome(AppContainers& containers, QWidget* parent) {
  const QPointer<AuthCubit> auth(&containers.auth());
  auto* home =
      new HomeWidget({.chat = containers.chat(),
                      .agents = containers.agents(),
                      .history = containers.chatHistory(),
                      .home = containers.home(),
                      .canvas = containers.canvas(),
                      .settings = &containers.settings(),
                      .theme = &containers.theme(),
                      .notifications = &containers.notifications(),
                      .userId = [auth]() -> QString {
                        if (!auth) return {};
                        const auto user = auth->currentUser();
                        return user ? user->uid : QString();
                      },
                      .userNames = [auth]() -> std::optional<ChatUserNames> {
                        if (!auth) return std::nullopt;
                        const auto user = auth->currentUser();
                        if (!user) return std::nullopt;
                        return ChatUserNames{user->displayName.value_or(QString()), user->email.value_or(QString())};
                      }},
                     {.clock = containers.services().clock, .preferences = &PreferencesStore::instance()}, parent);
  connect(home, &HomeWidget::signOutRequested, auth, [auth] { signOut(auth); });
  return home;
}

QWidget* MyApp::gatedHome(QWidget* parent) {
  return options_.gates(parent, [this](QWidget* gate) {
    QWidget* home = options_.home(*containers_, gate);
    // The gates may show a setup screen in its place: its showing and hiding tell.
    home->installEventFilter(this);
    homeScreen_ = home;
    return home;
  });
}

bool MyApp::showsHomeScreen() const { return showsHome_ && homeScreen_ && homeScreen_->isVisibleTo(this); }

void MyApp::followHomeScreen() {
  const bool shows = showsHomeScreen();
  if (shows == showedHomeScreen_) return;
  showedHomeScreen_ = shows;
  emit homeScreenChanged();
}

bool MyApp::eventFilter(QObject* watched, QEvent* event) {
  if (watched == homeScreen_ && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
    QMetaObject::invokeMethod(this, &MyApp::followHomeScreen, Qt::QueuedConnection);
  return QWidget::eventFilter(watched, event);
}

void MyApp::buildGate() {
  AuthCubit& auth = containers_->auth();
  if (auth.currentUser()) {
    static bool firstSignedIn = true;
    if (std::exchange(firstSignedIn, false)) StartupTrace::mark("signed in");
    // Every build while signed in hands the backend client a fresh token.
    setApiTokenFrom(QPointer<AuthCubit>(&auth), options_.services.setApiToken);
    // Built in place: the page is this widget's child from the start.
    if (!hasPage_ || !showsHome_) showPage(gatedHome(this), true);
    return;
  }
  if (hasPage_ && !showsHome_) return;  // AuthWidget follows the sign-in state itself
  // Signed out from the home: nothing of this account's chat stays for the next one.
  if (hasPage_ && showsHome_) containers_->resetAccountState();
  QPointer<ThemeCubit> theme(&containers_->theme());
  showPage(new AuthWidget(
               auth, [this] { return gatedHome(nullptr); }, AuthWidget::loginScreenBuilder(auth, theme.data())),
           false);
}

void MyApp::showPage(QWidget* page, bool home) {
  QPointer<QWidget> old = page_;
  if (old) {
    // The outgoing sign-in screens must not build a home of their own from the same
    // change of state.
    containers_->auth().disconnect(old);
  }
  stack_->addWidget(page);
  stack_->setCurrentWidget(page);
  page_ = page;
  showsHome_ = home;
  hasPage_ = true;
  if (home) {
    static bool firstHome = true;
    if (std::exchange(firstHome, false)) StartupTrace::mark("home shown");
  }
  if (old) {
    stack_->removeWidget(old);
    old->hide();
    old->deleteLater();  // it may be the sender of what changed the state
  }
  emit pageChanged();
  followHomeScreen();
}

}  // namespace hv
