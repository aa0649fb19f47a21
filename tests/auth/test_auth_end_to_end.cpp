// End to end: a test browser follows the authorization URL against fake OAuth and
// identity peers on loopback, the callback completes the sign-in, and a second
// repository restores the session from the secure store (the real Secret Service
// under `make test`) and keeps the token fresh.
#include "async_test.h"
#include "auth/auth_cubit.h"
#include "auth/auth_repository.h"
#include "auth/desktop_session_store.h"
#include "fake_sign_in_peers.h"
#include "platform/secure_store.h"
#include "platform/url_launcher.h"

#include <QTest>
#include <QUuid>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

QStringList g_log;

void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) { g_log << message; }

}  // namespace

class AuthEndToEndTest : public QObject {
  Q_OBJECT
  std::unique_ptr<SecureStore> store_;
  bool realKeyring_ = false;

 private slots:
  void initTestCase() {
    realKeyring_ = qEnvironmentVariable("HV_SECRET_SERVICE") == QLatin1String("1");
    if (realKeyring_) {
      // A service name of our own, so that nothing of the user's session is touched.
      store_ = std::make_unique<KeychainSecureStore>(QStringLiteral("halvenor-test-auth-") +
                                                     QUuid::createUuid().toString(QUuid::WithoutBraces));
    } else {
      qWarning("no Secret Service session (run through `make test`): the session goes through the in-memory store");
      store_ = std::make_unique<MemorySecureStore>();
    }
    SecureStore::setInstance(store_.get());
  }
  void cleanupTestCase() {
    await(DesktopSessionStore::clear());
    SecureStore::setInstance(nullptr);
  }

  void signInRestoreAndRefresh() {
    FakeSignInPeers peers;
    RecordingUrlLauncher launcher;
    TestBrowser browser;
    launcher.onOpen = [&](const QUrl& url) { browser.open(url); };
    ManualClock clock;
    auto* previousHandler = qInstallMessageHandler(captureLog);
    auto restoreHandler = qScopeGuard([&] { qInstallMessageHandler(previousHandler); });

    // Sign in through the window's state container, the way the login screen does.
    {
      AuthRepository repository(peers.settings(), {.clock = &clock, .launcher = &launcher, .port = 0});
      AuthCubit cubit(repository);
      QVERIFY(QTest::qWaitFor([&] { return std::holds_alternative<AuthUnauthenticated>(cubit.state()); }, 10000));
      cubit.signInWithGoogle();
      QVERIFY(std::holds_alternative<AuthAwaitingBrowser>(cubit.state()));
      QVERIFY(QTest::qWaitFor([&] { return std::holds_alternative<AuthAuthenticated>(cubit.state()); }, 15000));

      // The browser went to the authorization page, was sent back to the loopback
      // redirect and was shown the result page.
      QVERIFY(browser.waitIdle());
      QCOMPARE(browser.lastStatus, 200);
      QCOMPARE(browser.lastUrl.path(), QStringLiteral("/auth/callback"));
      QVERIFY(browser.lastPage.contains("You're signed in! You can close this tab and return to Halvenor."));
      QCOMPARE(peers.server.requestsTo("/o/oauth2/v2/auth").size(), 1);
      QVERIFY2(peers.exchangeProblems.isEmpty(), qPrintable(peers.exchangeProblems.join(',')));
      QCOMPARE(cubit.currentUser()->uid, QStringLiteral("uid-42"));
      QCOMPARE(await(cubit.getIdToken()), QStringLiteral("firebase-id-token-1"));
    }

    // What survives a restart is in the secure store: the refresh token and the user
    // fields, never the id token.
    QCOMPARE(await(DesktopSessionStore::readRefreshToken()).value_or(""), QStringLiteral("firebase-refresh-token-1"));
    const StoredUserFields fields = await(DesktopSessionStore::readUserFields());
    QCOMPARE(fields.uid.value_or(""), QStringLiteral("uid-42"));
    QCOMPARE(fields.email.value_or(""), QStringLiteral("ada@example.invalid"));
    QCOMPARE(fields.displayName.value_or(""), QStringLiteral("Ada"));

    // A new repository (the next start of the app) restores the session.
    AuthRepository restarted(peers.settings(), {.clock = &clock, .launcher = &launcher, .port = 0});
    AuthCubit cubit(restarted);
    QVERIFY(QTest::qWaitFor([&] { return !std::holds_alternative<AuthInitial>(cubit.state()); }, 15000));
    QVERIFY(std::holds_alternative<AuthAuthenticated>(cubit.state()));
    QCOMPARE(cubit.currentUser()->uid, QStringLiteral("uid-42"));
    QCOMPARE(cubit.currentUser()->email.value_or(""), QStringLiteral("ada@example.invalid"));
    QCOMPARE(peers.refreshCount(), 1);
    const QString restoredToken = await(cubit.getIdToken());
    QCOMPARE(restoredToken, QStringLiteral("firebase-id-token-r1"));
    QCOMPARE(await(DesktopSessionStore::readRefreshToken()).value_or(""), QStringLiteral("firebase-refresh-token-2"));

    // 301 s before expiry the token is handed out as it is; 299 s before, it is refreshed.
    clock.advance((3600 - 301) * 1000LL);
    QCOMPARE(await(cubit.getIdToken()), restoredToken);
    QCOMPARE(peers.refreshCount(), 1);
    clock.advance(2 * 1000LL);
    QCOMPARE(await(cubit.getIdToken()), QStringLiteral("firebase-id-token-r2"));
    QCOMPARE(peers.refreshCount(), 2);

    // Signing out empties the store.
    await(cubit.signOut());
    QVERIFY(QTest::qWaitFor([&] { return std::holds_alternative<AuthUnauthenticated>(cubit.state()); }, 10000));
    QVERIFY(!await(DesktopSessionStore::readRefreshToken()));
    QVERIFY(!await(DesktopSessionStore::readUserFields()).uid);

    // No code, token, secret or key reached a log line on the way.
    restoreHandler.dismiss();
    qInstallMessageHandler(previousHandler);
    QVERIFY(g_log.join('\n').contains("[Auth] signIn: session saved for uid=uid-42"));
    for (const QString& secret : {QString(FakeSignInPeers::kCode), QString(FakeSignInPeers::kGoogleIdToken),
                                  QString(FakeSignInPeers::kClientSecret), QString(FakeSignInPeers::kApiKey),
                                  QStringLiteral("firebase-id-token"), QStringLiteral("firebase-refresh-token")}) {
      for (const QString& line : g_log) QVERIFY2(!line.contains(secret), qPrintable(line));
    }
    if (!realKeyring_) QSKIP("the real-keyring part needs HV_SECRET_SERVICE=1 (make test)");
  }
};

HV_TEST_GUILESS_MAIN(AuthEndToEndTest)
#include "test_auth_end_to_end.moc"
