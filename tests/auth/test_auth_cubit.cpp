// The sign-in state: restore, browser sign-in, cancel, errors and sign-out, driven
// step by step against fake sign-in peers and a test browser.
#include "async_test.h"
#include "auth/auth_cubit.h"
#include "auth/auth_repository.h"
#include "auth/desktop_session_store.h"
#include "fake_sign_in_peers.h"
#include "platform/secure_store.h"
#include "platform/url_launcher.h"

#include <QSignalSpy>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

QString nameOf(const AuthState& state) {
  return std::visit(
      [](const auto& s) -> QString {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, AuthInitial>) return "Initial";
        if constexpr (std::is_same_v<S, AuthUnauthenticated>) return "Unauthenticated";
        if constexpr (std::is_same_v<S, AuthAwaitingBrowser>) return "AwaitingBrowser";
        if constexpr (std::is_same_v<S, AuthAuthenticated>) return "Authenticated";
        if constexpr (std::is_same_v<S, AuthError>) return "Error";
      },
      state);
}

void drainEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

}  // namespace

class AuthCubitTest : public QObject {
  Q_OBJECT
  MemorySecureStore store_;

 private slots:
  void init() {
    store_.values.clear();
    SecureStore::setInstance(&store_);
  }
  void cleanup() { SecureStore::setInstance(nullptr); }

  void transitions_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("states");  // every published state, in order
    QTest::newRow("a stored session goes straight to signed in")
        << QStringList{"stored", "start"} << QStringList{"Authenticated"};
    QTest::newRow("nothing stored") << QStringList{"start"} << QStringList{"Unauthenticated"};
    QTest::newRow("browser sign-in") << QStringList{"start", "signIn", "callback"}
                                     << QStringList{"Unauthenticated", "AwaitingBrowser", "Authenticated"};
    QTest::newRow("browser cannot open") << QStringList{"start", "browserFails", "signIn"}
                                         << QStringList{"Unauthenticated", "AwaitingBrowser", "Error"};
    QTest::newRow("try again after an error")
        << QStringList{"start", "browserFails", "signIn", "browserWorks", "signIn", "callback"}
        << QStringList{"Unauthenticated", "AwaitingBrowser", "Error", "AwaitingBrowser", "Authenticated"};
    QTest::newRow("denied in the browser") << QStringList{"start", "signIn", "deniedCallback"}
                                           << QStringList{"Unauthenticated", "AwaitingBrowser", "Error"};
    QTest::newRow("a sign-out while the browser runs keeps that screen")
        << QStringList{"stored", "start", "signIn", "signOut"} << QStringList{"Authenticated", "AwaitingBrowser"};
    QTest::newRow("cancel closes the server: a late callback changes nothing")
        << QStringList{"start", "signIn", "cancel", "lateCallback"}
        << QStringList{"Unauthenticated", "AwaitingBrowser", "Unauthenticated"};
    QTest::newRow("cancel after the callback arrived still signs in")
        << QStringList{"start", "holdExchange", "signIn", "callback", "cancel", "releaseExchange"}
        << QStringList{"Unauthenticated", "AwaitingBrowser", "Unauthenticated", "Authenticated"};
    QTest::newRow("try again right after cancel")
        << QStringList{"start", "signIn", "cancel", "signIn", "callback"}
        << QStringList{"Unauthenticated", "AwaitingBrowser", "Unauthenticated", "AwaitingBrowser", "Authenticated"};
    QTest::newRow("sign out") << QStringList{"stored", "start", "signOut"}
                              << QStringList{"Authenticated", "Unauthenticated"};
  }

  void transitions() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, states);
    FakeSignInPeers peers;
    RecordingUrlLauncher launcher;
    TestBrowser browser;
    ManualClock clock;
    AuthRepository repository(peers.settings(), {.clock = &clock, .launcher = &launcher, .port = 0});
    std::unique_ptr<AuthCubit> cubit;
    QStringList seen;
    std::optional<QCoro::Task<void>> signIn;
    auto signInDone = [&] { return !signIn || signIn->isReady(); };

    for (const QString& step : steps) {
      if (step == "stored") {
        store_.values = {{DesktopSessionStore::kRefreshTokenKey, "stored-refresh"},
                         {DesktopSessionStore::kUidKey, "uid-42"}};
      } else if (step == "start") {
        cubit = std::make_unique<AuthCubit>(repository);
        // An in-memory store may finish the restore inside the constructor.
        if (!std::holds_alternative<AuthInitial>(cubit->state())) seen << nameOf(cubit->state());
        QObject::connect(cubit.get(), &CubitBase::changed, [&] { seen << nameOf(cubit->state()); });
        QVERIFY(QTest::qWaitFor([&] { return !std::holds_alternative<AuthInitial>(cubit->state()); }, 10000));
      } else if (step == "signIn") {
        signIn.emplace(cubit->signInWithGoogle());
      } else if (step == "browserFails") {
        launcher.accept = false;
      } else if (step == "browserWorks") {
        launcher.accept = true;
      } else if (step == "holdExchange") {
        peers.holdExchange = true;
      } else if (step == "releaseExchange") {
        QVERIFY(QTest::qWaitFor([&] { return peers.heldExchanges() > 0; }, 10000));
        peers.releaseExchange();
        QVERIFY(QTest::qWaitFor(signInDone, 10000));
      } else if (step == "callback" || step == "lateCallback" || step == "deniedCallback") {
        const QUrlQuery auth(launcher.opened.last());
        QUrl callback(auth.queryItemValue("redirect_uri", QUrl::FullyDecoded));
        callback.setHost("127.0.0.1");
        QUrlQuery q;
        q.addQueryItem("state", auth.queryItemValue("state"));
        q.addQueryItem(step == "deniedCallback" ? "error" : "code", "access_denied");
        callback.setQuery(q);
        browser.open(callback);
        QVERIFY(browser.waitIdle());
        QCOMPARE(browser.lastError == QNetworkReply::ConnectionRefusedError, step == "lateCallback");
        if (!peers.holdExchange) QVERIFY(QTest::qWaitFor(signInDone, 10000));
      } else if (step == "cancel") {
        cubit->cancelSignIn();
      } else if (step == "signOut") {
        await(cubit->signOut());
      } else {
        QFAIL(qPrintable("unknown step " + step));
      }
      drainEvents();
    }
    QCOMPARE(seen, states);
    QCOMPARE(cubit->currentUser().has_value(), states.last() == "Authenticated");
    // A sign-in still waiting for the browser ends before the services it runs in do.
    if (!signInDone()) {
      cubit->cancelSignIn();
      QVERIFY(QTest::qWaitFor(signInDone, 10000));
    }
  }

  void errorCarriesTheFailureText() {
    FakeSignInPeers peers;
    RecordingUrlLauncher launcher;
    launcher.accept = false;
    ManualClock clock;
    AuthRepository repository(peers.settings(), {.clock = &clock, .launcher = &launcher, .port = 0});
    AuthCubit cubit(repository);
    QVERIFY(QTest::qWaitFor([&] { return std::holds_alternative<AuthUnauthenticated>(cubit.state()); }, 10000));
    auto task = cubit.signInWithGoogle();
    QVERIFY(QTest::qWaitFor([&] { return task.isReady(); }, 10000));
    QCOMPARE(std::get<AuthError>(cubit.state()).message,
             QStringLiteral("Exception: Could not open browser for Google Sign-In."));
  }

  void awaitingStateNamesTheProduct() {
    FakeSignInPeers peers;
    RecordingUrlLauncher launcher;
    ManualClock clock;
    AuthRepository repository(peers.settings(), {.clock = &clock, .launcher = &launcher, .port = 0});
    AuthCubit cubit(repository);
    QVERIFY(QTest::qWaitFor([&] { return std::holds_alternative<AuthUnauthenticated>(cubit.state()); }, 10000));
    auto task = cubit.signInWithGoogle();
    const auto& awaiting = std::get<AuthAwaitingBrowser>(cubit.state());
    QCOMPARE(awaiting.appName, QStringLiteral("Halvenor"));
    QCOMPARE(awaiting.logoUrl, peers.settings().logoUrl);
    // The time-out ends in the error screen with the time-out text.
    clock.advance(300'000);
    QVERIFY(QTest::qWaitFor([&] { return task.isReady(); }, 10000));
    QCOMPARE(std::get<AuthError>(cubit.state()).message,
             QStringLiteral("TimeoutException: Sign-in timed out after 5 minutes."));
  }

  void tokensComeFromTheRepository() {
    FakeSignInPeers peers;
    store_.values = {{DesktopSessionStore::kRefreshTokenKey, "stored-refresh"},
                     {DesktopSessionStore::kUidKey, "uid-42"}};
    ManualClock clock;
    AuthRepository repository(peers.settings(), {.clock = &clock, .port = 0});
    AuthCubit cubit(repository);
    QVERIFY(QTest::qWaitFor([&] { return std::holds_alternative<AuthAuthenticated>(cubit.state()); }, 10000));
    const QString first = await(cubit.getIdToken());
    QCOMPARE(first, cubit.currentUser()->idToken.value_or(""));
    // Near expiry the token is refreshed, and the refreshed user is published.
    clock.advance((3600 - 100) * 1000LL);
    QSignalSpy changed(&cubit, &CubitBase::changed);
    const QString second = await(cubit.getIdToken());
    QVERIFY(second != first);
    QVERIFY(changed.count() > 0 || changed.wait(5000));
    QCOMPARE(cubit.currentUser()->idToken.value_or(""), second);
  }
};

HV_TEST_GUILESS_MAIN(AuthCubitTest)
#include "test_auth_cubit.moc"
