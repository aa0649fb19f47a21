// The sign-in screens: which one shows for each state, what their buttons do, and
// offscreen renders of the login, awaiting-browser and error screens in light and dark.
#include "async_test.h"
#include "auth/auth_cubit.h"
#include "auth/auth_repository.h"
#include "auth/auth_widget.h"
#include "auth/desktop_session_store.h"
#include "auth/ui/auth_error_screen.h"
#include "auth/ui/awaiting_browser_screen.h"
#include "auth/ui/circular_progress.h"
#include "auth/ui/login_screen.h"
#include "fake_sign_in_peers.h"
#include "platform/preferences.h"
#include "platform/secure_store.h"
#include "platform/url_launcher.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"
#include "theme/theme_cubit.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "build_dir.h"
#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

void theme(QWidget& widget, bool dark) { AppTheme::applyTo(&widget, AppTheme::build(dark)); }

QByteArray logoPng() {
  QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x4A50D3));
  p.drawRoundedRect(QRectF(4, 4, 120, 120), 28, 28);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(64, 64), 28, 28);
  p.end();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

QString shotDir() {
  QString dir = qEnvironmentVariable("HV_SCREENSHOT_DIR");
  if (dir.isEmpty()) dir = hv::test::buildDir() + QStringLiteral("/screenshots/auth");
  QDir().mkpath(dir);
  return dir;
}

void save(QWidget& widget, const QString& name) {
  widget.resize(900, 660);
  widget.show();
  QCoreApplication::processEvents();
  const QString path = shotDir() + QLatin1Char('/') + name + QStringLiteral(".png");
  QVERIFY(widget.grab().save(path));
}

template <typename T>
T* screenOf(AuthWidget& widget) {
  return qobject_cast<T*>(widget.currentScreen());
}

}  // namespace

class AuthScreensTest : public QObject {
  Q_OBJECT
  MemorySecureStore store_;

 private slots:
  void initTestCase() { AppFonts::load(); }

  void init() {
    store_.values.clear();
    SecureStore::setInstance(&store_);
  }
  void cleanup() { SecureStore::setInstance(nullptr); }

  void storedSessionShowsSpinnerThenHomeWithoutLogin() {
    FakeSignInPeers peers;
    std::shared_ptr<DeferredReply> refresh;
    peers.server.route("POST", "/v1/token", [&](const FakeRequest&) {
      return FakeResponse::deferred([&](std::shared_ptr<DeferredReply> reply) { refresh = reply; });
    });
    store_.values = {{DesktopSessionStore::kRefreshTokenKey, "r"}, {DesktopSessionStore::kUidKey, "uid-1"}};
    ManualClock clock;
    AuthRepository repository(peers.settings(), {.clock = &clock, .port = 0});
    AuthCubit cubit(repository);
    int loginBuilt = 0;
    AuthWidget widget(
        cubit, [] { return new QLabel("home"); },
        [&]() -> QWidget* {
          ++loginBuilt;
          return new QLabel("login");
        });
    QCOMPARE(widget.currentScreen()->objectName(), QStringLiteral("AuthRestoringPage"));
    // The spinner only once the restore has taken long enough to notice.
    auto* spinner = widget.currentScreen()->findChild<CircularProgress*>();
    QVERIFY(spinner && spinner->isHidden());
    clock.advance(399);
    QVERIFY(spinner->isHidden());
    clock.advance(1);
    QVERIFY(!spinner->isHidden());
    QVERIFY(QTest::qWaitFor([&] { return refresh != nullptr; }, 10000));
    refresh->send(FakeResponse::json(200, Json{{"id_token", "i"}, {"refresh_token", "r"}, {"expires_in", 3600}}));
    QVERIFY(QTest::qWaitFor([&] { return std::holds_alternative<AuthAuthenticated>(cubit.state()); }, 10000));
    QCOMPARE(qobject_cast<QLabel*>(widget.currentScreen())->text(), QStringLiteral("home"));
    QCOMPARE(loginBuilt, 0);
  }

  void loginCancelErrorAndTryAgain() {
    FakeSignInPeers peers;
    RecordingUrlLauncher launcher;
    ManualClock clock;
    AuthRepository repository(peers.settings(), {.clock = &clock, .launcher = &launcher, .port = 0});
    AuthCubit cubit(repository);
    QVERIFY(QTest::qWaitFor([&] { return std::holds_alternative<AuthUnauthenticated>(cubit.state()); }, 10000));
    AuthWidget widget(
        cubit, [] { return new QLabel("home"); }, AuthWidget::loginScreenBuilder(cubit));
    widget.show();

    // "Continue with Google" opens the browser and the awaiting-browser screen.
    auto* login = screenOf<LoginScreen>(widget);
    QVERIFY(login);
    QTest::mouseClick(login->findChild<SignInButton*>(), Qt::LeftButton);
    QCOMPARE(launcher.opened.size(), 1);
    auto* awaiting = screenOf<AwaitingBrowserScreen>(widget);
    QVERIFY(awaiting);

    // "Cancel" brings a fresh login screen back.
    QTest::mouseClick(awaiting->findChild<QPushButton*>("AwaitingBrowserCancel"), Qt::LeftButton);
    login = screenOf<LoginScreen>(widget);
    QVERIFY(login);
    QVERIFY(!login->isBusy());

    // A browser that cannot be opened ends on the error screen with the failure's text.
    launcher.accept = false;
    QTest::mouseClick(login->findChild<SignInButton*>(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return screenOf<AuthErrorScreen>(widget) != nullptr; }, 10000));
    QCOMPARE(widget.currentScreen()->findChild<QLabel*>("AuthErrorMessage")->text(),
             QStringLiteral("Exception: Could not open browser for Google Sign-In."));

    // "Try again" starts a new browser sign-in.
    launcher.accept = true;
    QTest::mouseClick(widget.currentScreen()->findChild<QPushButton*>("AuthErrorRetry"), Qt::LeftButton);
    QVERIFY(screenOf<AwaitingBrowserScreen>(widget));
    QCOMPARE(launcher.opened.size(), 3);
    cubit.cancelSignIn();
  }

  void loginButtonWorksOnce() {
    LoginScreen screen(QStringLiteral("http://127.0.0.1:1/image/hv_logo.png"));
    screen.show();
    QSignalSpy requested(&screen, &LoginScreen::signInRequested);
    auto* button = screen.findChild<SignInButton*>();
    QCOMPARE(button->text(), QStringLiteral("Continue with Google"));
    QVERIFY(screen.findChild<QLabel*>("LoginBusyHint")->isHidden());
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(requested.count(), 1);
    QVERIFY(screen.isBusy());
    QCOMPARE(button->text(), QStringLiteral("Opening browser..."));
    QVERIFY(!screen.findChild<QLabel*>("LoginBusyHint")->isHidden());
  }

  void theSignInButtonTakesTheFirstFocusAndReturnSignsIn() {
    // Window buttons come first in the Tab order; the screen's one action still gets the
    // first focus, so Return signs in at once.
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* windowButton = new QPushButton(QStringLiteral("Minimise"), &window);
    column->addWidget(windowButton);
    auto* screen = new LoginScreen(QStringLiteral("http://127.0.0.1:1/image/hv_logo.png"), &window);
    column->addWidget(screen);
    QSignalSpy requested(screen, &LoginScreen::signInRequested);
    KeyboardAccess::install(*qApp);  // Return presses buttons, as in the app
    window.show();
    QApplication::setActiveWindow(&window);
    windowButton->setFocus(Qt::ActiveWindowFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(screen->findChild<SignInButton*>()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(requested.count(), 1);
    // A new screen after signing out, the window's focus landing on its theme switch first.
    auto* again = new LoginScreen(QStringLiteral("http://127.0.0.1:1/image/hv_logo.png"), &window);
    column->addWidget(again);
    again->show();
    again->findChild<QToolButton*>()->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(again->findChild<SignInButton*>()));
  }

  void themeSwitchFollowsTheBrightness_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("light page") << false << "Switch to dark mode";
    QTest::newRow("dark page") << true << "Switch to light mode";
  }

  void themeSwitchFollowsTheBrightness() {
    QFETCH(bool, dark);
    QFETCH(QString, tooltip);
    LoginScreen screen(QString{});
    theme(screen, dark);
    auto* toggle = screen.findChild<QToolButton*>("LoginThemeSwitch");
    QCOMPARE(toggle->toolTip(), tooltip);
    QSignalSpy requested(&screen, &LoginScreen::themeToggleRequested);
    screen.show();
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(requested.count(), 1);
    // A new palette (the theme switched) flips the switch.
    theme(screen, !dark);
    QVERIFY(toggle->toolTip() != tooltip);
  }

  void screensTakeTheNewThemeWhenItIsAppliedAppWide_data() {
    QTest::addColumn<QString>("screenName");
    QTest::newRow("login") << "login";
    QTest::newRow("awaiting browser") << "awaiting";
    QTest::newRow("error") << "error";
  }
  void screensTakeTheNewThemeWhenItIsAppliedAppWide() {
    // As the root view switches the theme: palette and style sheet for the whole app.
    QFETCH(QString, screenName);
    AppTheme::apply(AppTheme::dark());
    std::unique_ptr<QWidget> screen;
    if (screenName == "login") screen = std::make_unique<LoginScreen>(QString{});
    if (screenName == "awaiting") screen = std::make_unique<AwaitingBrowserScreen>("Halvenor", QString{});
    if (screenName == "error") screen = std::make_unique<AuthErrorScreen>("Exception: boom");
    screen->resize(800, 600);
    screen->show();
    QCoreApplication::processEvents();
    const auto textColours = [&] {
      QSet<QRgb> colours;
      for (auto* label : screen->findChildren<QLabel*>())
        if (!label->text().isEmpty() && label->isVisible())
          colours << label->palette().color(QPalette::WindowText).rgb();
      return colours;
    };
    QVERIFY(textColours().contains(AppTheme::dark().palette.onBg.rgb()));
    AppTheme::apply(AppTheme::light());
    QCoreApplication::processEvents();
    const QSet<QRgb> light = textColours();
    QVERIFY2(!light.contains(AppTheme::dark().palette.onBg.rgb()), "a label kept the dark text colour");
    QVERIFY(light.contains(AppTheme::light().palette.onBg.rgb()));
  }

  void loginSwitchTogglesTheTheme() {
    FakeSignInPeers peers;
    ManualClock clock;
    AuthRepository repository(peers.settings(), {.clock = &clock, .port = 0});
    AuthCubit cubit(repository);
    MemoryPreferences prefs;
    ThemeCubit themeCubit(prefs, [] { return false; });
    QCOMPARE(themeCubit.state().mode, ThemeMode::Dark);
    AuthWidget widget(
        cubit, [] { return new QLabel("home"); }, AuthWidget::loginScreenBuilder(cubit, &themeCubit));
    widget.show();
    QVERIFY(QTest::qWaitFor([&] { return screenOf<LoginScreen>(widget) != nullptr; }, 10000));
    QTest::mouseClick(widget.currentScreen()->findChild<QToolButton*>("LoginThemeSwitch"), Qt::LeftButton);
    QCOMPARE(themeCubit.state().mode, ThemeMode::Light);
  }

  void logoOrBolt() {
    FakeHttpServer images;
    QVERIFY(images.listen());
    images.canned("GET", "/image/hv_logo.png", FakeResponse::text(200, logoPng(), "image/png"));
    LoginScreen withLogo(images.baseUrl() + "/image/hv_logo.png");
    QVERIFY(QTest::qWaitFor([&] { return withLogo.showsLogo(); }, 10000));
    AwaitingBrowserScreen awaiting("Halvenor", images.baseUrl() + "/image/hv_logo.png");
    QVERIFY(awaiting.showsLogo());  // loaded once for the process

    images.canned("GET", "/missing.png", FakeResponse::empty(404));
    LoginScreen offline(images.baseUrl() + "/missing.png");
    QVERIFY(QTest::qWaitFor([&] { return images.requestsTo("/missing.png").size() == 1; }, 10000));
    QCoreApplication::processEvents();
    QVERIFY(!offline.showsLogo());
  }

  void renders_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }

  void renders() {
    QFETCH(bool, dark);
    const QString suffix = dark ? "dark" : "light";
    FakeHttpServer images;
    QVERIFY(images.listen());
    images.canned("GET", "/image/hv_logo.png", FakeResponse::text(200, logoPng(), "image/png"));
    const QString logo = images.baseUrl() + "/image/hv_logo.png";

    {
      LoginScreen screen(QStringLiteral("http://127.0.0.1:1/image/hv_logo.png"));  // no logo: the bolt
      theme(screen, dark);
      screen.introAnimation()->setCurrentTime(screen.introAnimation()->duration());
      save(screen, "login-" + suffix);
      QTest::mouseClick(screen.findChild<SignInButton*>(), Qt::LeftButton);
      save(screen, "login-busy-" + suffix);
    }
    {
      LoginScreen screen(logo);
      theme(screen, dark);
      QVERIFY(QTest::qWaitFor([&] { return screen.showsLogo(); }, 10000));
      screen.introAnimation()->setCurrentTime(screen.introAnimation()->duration());
      save(screen, "login-logo-" + suffix);
    }
    {
      AwaitingBrowserScreen screen("Halvenor", logo);
      theme(screen, dark);
      QVERIFY(QTest::qWaitFor([&] { return screen.showsLogo(); }, 10000));
      save(screen, "awaiting-browser-" + suffix);
    }
    {
      AuthErrorScreen screen(
          "Exception: Token exchange failed [400]: invalid_grant \u2014 Bad Request\n"
          "redirect_uri used: http://localhost:52533/auth/callback");
      theme(screen, dark);
      save(screen, "error-" + suffix);
    }
  }
};

HV_TEST_MAIN(AuthScreensTest)
#include "test_auth_screens.moc"
