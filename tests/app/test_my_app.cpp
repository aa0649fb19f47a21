// The root view: containers created on first use in their order, the sign-in hooks
// installed once, the gate between the sign-in screens and the gated home, the token
// handed to the backend client on every build while signed in (a failure only logged),
// and the theme applied app-wide with a cross-fade.
#include "agents/agents_cubit.h"
#include "app/app_containers.h"
#include "app/my_app.h"
#include "app_rig.h"
#include "async_test.h"
#include "auth/auth_cubit.h"
#include "auth/auth_widget.h"
#include "auth/desktop_session_store.h"
#include "auth/ui/login_screen.h"
#include "chat/canvas_cubit.h"
#include "chat/chat_cubit.h"
#include "chat_history/chat_history_cubit.h"
#include "dialog_driver.h"
#include "log_capture.h"
#include "parent_moves.h"
#include "projects/home_cubit.h"
#include "settings/settings_cubit.h"
#include "settings/ui/settings_page.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"
#include "theme/theme_cross_fade.h"
#include "theme/theme_cubit.h"
#include "window/ui/desktop_home_layout.h"
#include "window/ui/home_widget.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

/// Stand-ins for the setup gates: named frames, the provider gate around the engine gate.
QWidget* fakeGates(QWidget* parent, const MyApp::Builder& home, int* builds) {
  ++*builds;
  auto* provider = new QWidget(parent);
  provider->setObjectName("LlmProviderGate");
  auto* engine = new QWidget(provider);
  engine->setObjectName("EngineSetupGate");
  (new QVBoxLayout(provider))->addWidget(engine);
  (new QVBoxLayout(engine))->addWidget(home(engine));
  return provider;
}

template <typename T>
T* screenOf(MyApp& app) {
  auto* auth = qobject_cast<AuthWidget*>(app.currentPage());
  return auth ? qobject_cast<T*>(auth->currentScreen()) : nullptr;
}

HomeWidget* homeOf(MyApp& app) {
  if (auto* home = qobject_cast<HomeWidget*>(app.currentPage())) return home;
  return app.currentPage() ? app.currentPage()->findChild<HomeWidget*>() : nullptr;
}

/// Sign out sits on the settings page.
void signOutFrom(HomeWidget* home) {
  QVERIFY(home);
  home->layout()->openSettings(std::nullopt);
  QVERIFY(home->layout()->settingsPage()->signOutButton());
  home->layout()->settingsPage()->signOutButton()->click();
  // It asks first.
  ChoiceDialog* confirm = waitForChoice(QStringLiteral("Sign out?"));
  QVERIFY(confirm);
  QVERIFY(press(confirm, QStringLiteral("Sign out")));
}

/// Completes the browser sign-in that the login screen started.
void finishBrowserSignIn(AppRig& rig, TestBrowser& browser) {
  QTRY_VERIFY(!rig.launcher.opened.isEmpty());
  const QUrlQuery auth(rig.launcher.opened.last());
  QUrl callback(auth.queryItemValue("redirect_uri", QUrl::FullyDecoded));
  callback.setHost("127.0.0.1");
  QUrlQuery q;
  q.addQueryItem("state", auth.queryItemValue("state"));
  q.addQueryItem("code", "the-code");
  callback.setQuery(q);
  browser.open(callback);
  QVERIFY(browser.waitIdle());
}

}  // namespace

class MyAppTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { AppFonts::load(); }

  void firstFrameShowsTheRestoringSpinner() {
    AppRig rig;
    HeldSecureStore held;
    SecureStore::setInstance(&held);
    MyApp app({.services = rig.services(), .gates = {}, .home = {}});
    QVERIFY(!app.showsHome());
    auto* auth = qobject_cast<AuthWidget*>(app.currentPage());
    QVERIFY(auth);
    QCOMPARE(auth->currentScreen()->objectName(), QStringLiteral("AuthRestoringPage"));
    held.release();
    QTRY_VERIFY(screenOf<LoginScreen>(app) != nullptr);
    QCOMPARE(app.currentPage(), static_cast<QWidget*>(auth));  // the same sign-in screens
    SecureStore::setInstance(&rig.secure);
  }

  void containersComeIntoBeingOnFirstUse_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QStringList>("created");
    QTest::newRow("chat") << "chat" << QStringList{"AuthCubit",   "SettingsCubit", "AgentsCubit",
                                                   "CanvasCubit", "HomeCubit",     "ChatCubit"};
    QTest::newRow("history") << "chatHistory" << QStringList{"AuthCubit", "HomeCubit", "ChatHistoryCubit"};
    QTest::newRow("agents") << "agents" << QStringList{"AuthCubit", "AgentsCubit"};
    QTest::newRow("home") << "home" << QStringList{"AuthCubit", "HomeCubit"};
    QTest::newRow("settings") << "settings" << QStringList{"SettingsCubit"};
    QTest::newRow("canvas") << "canvas" << QStringList{"CanvasCubit"};
    QTest::newRow("theme") << "theme" << QStringList{"ThemeCubit"};
  }
  void containersComeIntoBeingOnFirstUse() {
    QFETCH(QString, first);
    QFETCH(QStringList, created);
    AppRig rig;
    AppContainers containers(rig.services());
    QVERIFY(containers.created().isEmpty());
    const auto read = [&] {
      if (first == "chat") return static_cast<QObject*>(&containers.chat());
      if (first == "chatHistory") return static_cast<QObject*>(&containers.chatHistory());
      if (first == "agents") return static_cast<QObject*>(&containers.agents());
      if (first == "home") return static_cast<QObject*>(&containers.home());
      if (first == "settings") return static_cast<QObject*>(&containers.settings());
      if (first == "canvas") return static_cast<QObject*>(&containers.canvas());
      return static_cast<QObject*>(&containers.theme());
    };
    QObject* made = read();
    QCOMPARE(containers.created(), created);
    QCOMPARE(read(), made);  // kept, not made again
    QCOMPARE(containers.created(), created);
  }

  // Deleting the chat that is open in history starts a new chat, whichever of the two
  // containers came first; deleting another chat leaves the open one alone.
  void deletingTheOpenChatStartsANewOne_data() {
    QTest::addColumn<bool>("historyFirst");
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<bool>("startsNew");
    QTest::newRow("chat first, open deleted") << false << QStringList{"other", "s-open"} << true;
    QTest::newRow("history first, open deleted") << true << QStringList{"s-open"} << true;
    QTest::newRow("another deleted") << false << QStringList{"other"} << false;
  }
  void deletingTheOpenChatStartsANewOne() {
    QFETCH(bool, historyFirst);
    QFETCH(QStringList, deleted);
    QFETCH(bool, startsNew);
    AppRig rig;
    AppContainers containers(rig.services());
    if (historyFirst) (void)containers.chatHistory();
    ChatCubit& chat = containers.chat();
    ChatHistoryCubit& history = containers.chatHistory();
    ChatRepository open;
    open.sessionId = QStringLiteral("s-open");
    Message m;
    m.id = QStringLiteral("m1");
    m.content = QStringLiteral("kept until deleted");
    chat.replaceRecord(open.withMessage(m));
    emit history.sessionsDeleted(deleted);
    QCOMPARE(chat.getStateRepo().sessionId.value_or(QString()), startsNew ? QString() : QStringLiteral("s-open"));
    QCOMPARE(chat.getStateRepo().messages->size(), startsNew ? 0 : 1);
  }

  void theRootReadsOnlyThemeAndSignInUntilTheHomeShows() {
    AppRig rig;
    rig.storeSession();
    MyApp app({.services = rig.services(), .gates = {}, .home = {}});
    QCOMPARE(app.containers().created().mid(0, 2), (QStringList{"AuthCubit", "ThemeCubit"}));
    QTRY_VERIFY(app.showsHome());
    QCOMPARE(app.containers().created(),
             (QStringList{"AuthCubit", "ThemeCubit", "SettingsCubit", "AgentsCubit", "CanvasCubit", "HomeCubit",
                          "ChatCubit", "ChatHistoryCubit", "NotificationsCubit"}));
  }

  void theHooksAreInstalledOnceAndServeTheSignedInUser() {
    AppRig rig;
    rig.storeSession();
    TestBrowser browser;
    int gateBuilds = 0;
    MyApp app(
        {.services = rig.services(),
         .gates = [&](QWidget* parent, const MyApp::Builder& home) { return fakeGates(parent, home, &gateBuilds); },
         .home = {}});
    QTRY_VERIFY(app.showsHome());
    AuthCubit& auth = app.containers().auth();
    const QString token = auth.currentUser()->idToken.value_or("");
    QVERIFY(!token.isEmpty());
    QCOMPARE(await(rig.apiProvider()), token);
    QCOMPARE(await(rig.callbackProvider()), std::optional<QString>(token));

    // Theme switches, sign-out and a new sign-in rebuild the gate but install nothing again.
    app.containers().theme().toggleTheme();
    app.containers().theme().toggleTheme();
    signOutFrom(homeOf(app));
    QTRY_VERIFY(screenOf<LoginScreen>(app) != nullptr);
    QVERIFY_THROWS_EXCEPTION(std::exception, await(rig.apiProvider()));
    // Signed out, the bridge's token route hears "no token" (its 404), not a failure (500).
    QCOMPARE(await(rig.callbackProvider()), std::optional<QString>());
    emit screenOf<LoginScreen>(app)->signInRequested();
    finishBrowserSignIn(rig, browser);
    QTRY_VERIFY(app.showsHome());
    QCOMPARE(rig.apiProviderInstalls, 1);
    QCOMPARE(rig.callbackProviderInstalls, 1);
    QCOMPARE(rig.bridgeStatusConnects, 1);
    QCOMPARE(await(rig.apiProvider()), auth.currentUser()->idToken.value_or("-"));
  }

  // The home knows who is signed in: the settings' Account section names the user.
  void theAccountSectionNamesTheSignedInUser() {
    AppRig rig;
    rig.storeSession();
    rig.secure.values[DesktopSessionStore::kEmailKey] = QStringLiteral("ada@example.com");
    int gateBuilds = 0;
    MyApp app(
        {.services = rig.services(),
         .gates = [&](QWidget* parent, const MyApp::Builder& home) { return fakeGates(parent, home, &gateBuilds); },
         .home = {}});
    QTRY_VERIFY(app.showsHome());
    QCOMPARE(app.containers().auth().currentUser()->email.value_or("-"), QStringLiteral("ada@example.com"));
    HomeWidget* home = homeOf(app);

    home->layout()->openSettings(std::nullopt);
    QVERIFY(home->layout()->settingsPage()->signOutButton());
    QStringList texts;
    for (QLabel* l : home->layout()->settingsPage()->content()->findChildren<QLabel*>()) texts << l->text();
    QVERIFY2(texts.contains("ada@example.com"), qPrintable(texts.join('|')));
  }

  void signOutShowsTheLoginScreenAndSignInANewGatedHome() {
    AppRig rig;
    rig.storeSession();
    TestBrowser browser;
    int gateBuilds = 0;
    MyApp app(
        {.services = rig.services(),
         .gates = [&](QWidget* parent, const MyApp::Builder& home) { return fakeGates(parent, home, &gateBuilds); },
         .home = {}});
    QSignalSpy pages(&app, &MyApp::pageChanged);
    QTRY_VERIFY(app.showsHome());
    QPointer<HomeWidget> first = homeOf(app);
    QVERIFY(first);
    QCOMPARE(gateBuilds, 1);
    // The first account's chat, project and composer state.
    ChatCubit& chat = app.containers().chat();
    ChatRepository record = chat.getStateRepo();
    record.title = QStringLiteral("Private plans");
    record.sessionId = QStringLiteral("s-first");
    chat.replaceRecord(record);
    chat.setMode(QStringLiteral("plan"));
    chat.setPinnedHostPath(QStringLiteral("/home/first/secret"));
    app.containers().home().setActiveProject(QStringLiteral("p1"), QStringLiteral("Atlas"));

    signOutFrom(first);
    QTRY_VERIFY(screenOf<LoginScreen>(app) != nullptr);
    QVERIFY(!app.showsHome());
    QTRY_VERIFY(first.isNull());  // the old home is gone
    // Nothing of it is left for the next account.
    QVERIFY(!chat.getStateRepo().title && !chat.getStateRepo().sessionId && !chat.getStateRepo().planMode);
    QVERIFY(!chat.pinnedHostPath());
    QVERIFY(!app.containers().home().repository().activeProjectId);
    QVERIFY(app.containers().chatHistory().repository().sessions.isEmpty());

    emit screenOf<LoginScreen>(app)->signInRequested();
    finishBrowserSignIn(rig, browser);
    QTRY_VERIFY(app.showsHome());
    QCOMPARE(gateBuilds, 2);
    // Provider gate around engine gate around a new home.
    QCOMPARE(app.currentPage()->objectName(), QStringLiteral("LlmProviderGate"));
    auto* engine = app.currentPage()->findChild<QWidget*>("EngineSetupGate");
    QVERIFY(engine);
    // The home draws its own title bar, whose setup button needs the engine gate above it.
    QVERIFY(homeOf(app));
    QCOMPARE(homeOf(app)->parentWidget(), engine);
  }

  // The gates and the home are built under the parents they keep: a styled tree that moves
  // is restyled whole, which for the home costs more than building it.
  void theGatedHomeIsBuiltWhereItStays() {
    AppRig rig;
    rig.storeSession();
    int gateBuilds = 0;
    ParentMoves moves;
    QWidget* homeParent = nullptr;
    MyApp app({.services = rig.services(),
               .gates =
                   [&](QWidget* parent, const MyApp::Builder& home) {
                     QWidget* page = fakeGates(parent, home, &gateBuilds);
                     page->installEventFilter(&moves);
                     return page;
                   },
               .home =
                   [&](AppContainers& containers, QWidget* parent) {
                     QWidget* home = MyApp::signedInHome(containers, parent);
                     home->installEventFilter(&moves);
                     homeParent = parent;
                     return home;
                   }});
    app.resize(900, 600);
    app.show();
    QTRY_VERIFY(app.showsHomeScreen());
    QCOMPARE(app.currentPage()->parentWidget(), &app);
    QVERIFY(homeParent && homeParent->objectName() == QStringLiteral("EngineSetupGate"));
    QCOMPARE(homeOf(app)->parentWidget(), homeParent);
    QCOMPARE(moves.count, 0);
  }

  // The shell's own bar serves the sign-in and setup-gate screens; the home draws its own.
  void theHomeScreenShowsOnlyPastTheGates() {
    AppRig rig;
    rig.storeSession();
    QPointer<QStackedWidget> gate;
    MyApp app({.services = rig.services(),
               .gates =
                   [&](QWidget* parent, const MyApp::Builder& home) {
                     auto* stack = new QStackedWidget(parent);
                     stack->setObjectName("LlmProviderGate");
                     stack->addWidget(new QWidget);  // the provider prompt
                     stack->addWidget(home(stack));
                     gate = stack;
                     return stack;
                   },
               .home = {}});
    app.resize(900, 600);
    app.show();
    QSignalSpy changes(&app, &MyApp::homeScreenChanged);
    QTRY_VERIFY(app.showsHome());
    QVERIFY(!app.showsHomeScreen());
    gate->setCurrentIndex(1);
    QTRY_VERIFY(app.showsHomeScreen());
    QTRY_COMPARE(changes.count(), 1);
    gate->setCurrentIndex(0);
    QTRY_VERIFY(!app.showsHomeScreen());
    QTRY_COMPARE(changes.count(), 2);
  }

  void aTokenFailureOnSignInOnlyLogs() {
    LogCapture logs;
    AppRig rig;
    rig.storeSession();
    rig.peers.dropRefresh = true;  // the service cannot be reached
    MyApp app({.services = rig.services(), .gates = {}, .home = {}});
    QTRY_VERIFY(app.showsHome());
    QTRY_VERIFY(logs.contains("[MyApp] Error setting API token: "));
    QVERIFY(rig.tokensSet.isEmpty());
    QVERIFY(homeOf(app) != nullptr);
  }

  void everyBuildWhileSignedInSetsTheTokenAgain() {
    AppRig rig;
    rig.storeSession();
    QWidget window;
    window.resize(900, 640);
    auto* layout = new QVBoxLayout(&window);
    auto* app = new MyApp({.services = rig.services(), .gates = {}, .home = {}});
    layout->addWidget(app);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(app->showsHome());
    QTRY_COMPARE(rig.tokensSet.size(), 1);
    const bool wasDark = app->containers().theme().showsDark();

    app->containers().theme().toggleTheme();
    // The old look lies over the window and fades out while the new one shows beneath.
    QPointer<ThemeCrossFade> fade = window.findChild<ThemeCrossFade*>();
    QVERIFY(fade);
    QCOMPARE(AppTheme::current().isDark, !wasDark);
    QTRY_COMPARE(rig.tokensSet.size(), 2);
    QTRY_VERIFY(fade.isNull());
  }

  void signedOutThemeChangesSetNoToken() {
    AppRig rig;
    MyApp app({.services = rig.services(), .gates = {}, .home = {}});
    QTRY_VERIFY(screenOf<LoginScreen>(app) != nullptr);
    app.containers().theme().toggleTheme();
    QCoreApplication::processEvents();
    QVERIFY(rig.tokensSet.isEmpty());
    QVERIFY(screenOf<LoginScreen>(app) != nullptr);
  }
};

HV_TEST_MAIN(MyAppTest)
#include "test_my_app.moc"
