// The browser sign-in: the loopback callback's outcomes, the time-out on a driven
// clock, cancelling, the bind error, the code exchange with PKCE, the identity
// sign-in and the token refresh.
#include "async_test.h"
#include "auth/desktop_google_auth_service.h"
#include "auth/desktop_session_store.h"
#include "fake_sign_in_peers.h"
#include "platform/secure_store.h"
#include "platform/url_launcher.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

/// Runs a sign-in task in the background and keeps how it ended.
struct Outcome {
  bool done = false;
  std::optional<AuthUser> user;
  QString failure;
};

QCoro::Task<void> track(QCoro::Task<AuthUser> task, std::shared_ptr<Outcome> outcome) {
  try {
    outcome->user = co_await std::move(task);
  } catch (const std::exception& e) {
    outcome->failure = authErrorText(e);
  }
  outcome->done = true;
}

std::shared_ptr<Outcome> start(DesktopGoogleAuthService& service) {
  auto outcome = std::make_shared<Outcome>();
  track(service.signInWithGoogle(), outcome);
  return outcome;
}

bool portIsFree(quint16 port) {
  QTcpServer probe;
  return probe.listen(QHostAddress::LocalHost, port);
}

}  // namespace

class GoogleAuthServiceTest : public QObject {
  Q_OBJECT
  MemorySecureStore store_;

 private slots:
  void init() {
    store_.values.clear();
    store_.failAll = false;
    SecureStore::setInstance(&store_);
  }
  void cleanup() { SecureStore::setInstance(nullptr); }

  void productRedirectIsFixed() {
    QCOMPARE(DesktopGoogleAuthService::redirectUriFor(DesktopGoogleAuthService::kRedirectPort),
             QStringLiteral("http://localhost:52533/auth/callback"));
    QCOMPARE(GoogleAuthEnvironment{}.port, quint16(52533));
  }

  void authorizationRequestCarriesStateAndPkce() {
    FakeSignInPeers peers;
    RecordingUrlLauncher launcher;
    ManualClock clock;
    DesktopGoogleAuthService service(peers.settings(), {.clock = &clock, .launcher = &launcher, .port = 0});
    auto outcome = start(service);
    QCOMPARE(launcher.opened.size(), 1);
    const QUrl url = launcher.opened.first();
    QCOMPARE(url.path(), QStringLiteral("/o/oauth2/v2/auth"));
    const QUrlQuery q(url);
    auto value = [&](const char* key) { return q.queryItemValue(QLatin1String(key), QUrl::FullyDecoded); };
    QCOMPARE(value("client_id"), QLatin1String(FakeSignInPeers::kClientId));
    QVERIFY(QRegularExpression("^http://localhost:\\d+/auth/callback$").match(value("redirect_uri")).hasMatch());
    QCOMPARE(value("response_type"), QStringLiteral("code"));
    QCOMPARE(value("scope"), QStringLiteral("openid email profile"));
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(value("state")).hasMatch());
    QCOMPARE(value("access_type"), QStringLiteral("offline"));
    QCOMPARE(value("prompt"), QStringLiteral("select_account"));
    QCOMPARE(value("code_challenge_method"), QStringLiteral("S256"));
    QVERIFY(QRegularExpression("^[A-Za-z0-9_-]{43}$").match(value("code_challenge")).hasMatch());
    // The redirect URI travels encoded, so the authorization page reads it back whole.
    QVERIFY(url.toEncoded().contains("redirect_uri=http%3A%2F%2Flocalhost%3A"));
    service.cancelSignIn();
    QVERIFY(outcome->done);
    // Two attempts never share a state or a verifier.
    auto second = start(service);
    const QUrlQuery q2(launcher.opened.last());
    QVERIFY(q2.queryItemValue("state") != value("state"));
    QVERIFY(q2.queryItemValue("code_challenge") != value("code_challenge"));
    service.cancelSignIn();
  }

  void callbackOutcomes_data() {
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("page");
    const QString ok = "You're signed in! You can close this tab and return to Halvenor.";
    QTest::newRow("site icon first, then the callback")
        << QStringList{"/favicon.ico", "/auth/callback?code={code}&state={state}"} << QList<int>{404, 200} << QString()
        << ok;
    QTest::newRow("longer callback path still counts")
        << QStringList{"/auth/callback/extra?code={code}&state={state}"} << QList<int>{200} << QString() << ok;
    QTest::newRow("error wins over a code")
        << QStringList{"/auth/callback?error=access_denied&code={code}&state={state}"} << QList<int>{200}
        << "Exception: OAuth error: access_denied"
        << "Sign-in was cancelled or denied.";
    QTest::newRow("wrong state") << QStringList{"/auth/callback?code={code}&state=0123456789abcdef0123456789abcdef"}
                                 << QList<int>{200} << "Exception: State mismatch or missing code."
                                 << "Invalid OAuth response.";
    QTest::newRow("missing code") << QStringList{"/auth/callback?state={state}"} << QList<int>{200}
                                  << "Exception: State mismatch or missing code."
                                  << "Invalid OAuth response.";
  }

  void callbackOutcomes() {
    QFETCH(QStringList, requests);
    QFETCH(QList<int>, statuses);
    QFETCH(QString, failure);
    QFETCH(QString, page);
    FakeSignInPeers peers;
    RecordingUrlLauncher launcher;
    ManualClock clock;
    DesktopGoogleAuthService service(peers.settings(), {.clock = &clock, .launcher = &launcher, .port = 0});
    auto outcome = start(service);
    const QUrlQuery auth(launcher.opened.first());
    const QUrl redirect(auth.queryItemValue("redirect_uri", QUrl::FullyDecoded));

    TestBrowser browser;
    for (int i = 0; i < requests.size(); ++i) {
      QString path = requests[i];
      path.replace("{state}", auth.queryItemValue("state"));
      path.replace("{code}", QString::fromLatin1(QUrl::toPercentEncoding(FakeSignInPeers::kCode)));
      QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(redirect.port()) + path);
      browser.open(url);
      QVERIFY(browser.waitIdle());
      QCOMPARE(browser.lastStatus, statuses[i]);
      if (statuses[i] == 404) {
        QVERIFY(browser.lastPage.isEmpty());
        QVERIFY(!outcome->done);  // the wait goes on
      }
    }
    QVERIFY(browser.lastPage.contains(page.toHtmlEscaped().toUtf8()));
    QVERIFY(browser.lastPage.contains("<title>Halvenor \xE2\x80\x94 Sign-in</title>"));
    QVERIFY(QTest::qWaitFor([&] { return outcome->done; }, 10000));
    QCOMPARE(outcome->failure, failure);
    QCOMPARE(outcome->user.has_value(), failure.isEmpty());
    // Whatever the outcome, the server is gone and the port is free again.
    QVERIFY(!service.isWaitingForBrowser());
    QVERIFY(portIsFree(redirect.port()));
    if (failure.isEmpty()) {
      QVERIFY2(peers.exchangeProblems.isEmpty(), qPrintable(peers.exchangeProblems.join(',')));
      const auto exchange = peers.server.requestsTo("/token");
      QCOMPARE(exchange.size(), 1);
      const QUrlQuery form(QString::fromUtf8(exchange.first().body));
      QCOMPARE(form.queryItemValue("code", QUrl::FullyDecoded), QLatin1String(FakeSignInPeers::kCode));
      QCOMPARE(form.queryItemValue("redirect_uri", QUrl::FullyDecoded), redirect.toString());
      const QString verifier = form.queryItemValue("code_verifier", QUrl::FullyDecoded);
      QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                       .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)),
               auth.queryItemValue("code_challenge"));
    } else {
      QVERIFY(peers.server.requestsTo("/token").isEmpty());
    }
  }

  void waitEndsAfterFiveMinutesOnTheClock() {
    FakeSignInPeers peers;
    RecordingUrlLauncher launcher;
    ManualClock clock;
    DesktopGoogleAuthService service(peers.settings(), {.clock = &clock, .launcher = &launcher, .port = 0});
    auto outcome = start(service);
    const quint16 port =
        QUrl(QUrlQuery(launcher.opened.first()).queryItemValue("redirect_uri", QUrl::FullyDecoded)).port();
    clock.advance(DesktopGoogleAuthService::kCallbackWaitMs - 1);
    QVERIFY(!outcome->done);
    QVERIFY(service.isWaitingForBrowser());
    clock.advance(1);
    QVERIFY(outcome->done);
    QCOMPARE(outcome->failure, QStringLiteral("TimeoutException: Sign-in timed out after 5 minutes."));
    QVERIFY(portIsFree(port));
  }

  void cancelClosesTheServer() {
    FakeSignInPeers peers;
    RecordingUrlLauncher launcher;
    ManualClock clock;
    DesktopGoogleAuthService service(peers.settings(), {.clock = &clock, .launcher = &launcher, .port = 0});
    auto outcome = start(service);
    const QUrlQuery auth(launcher.opened.first());
    const QUrl redirect(auth.queryItemValue("redirect_uri", QUrl::FullyDecoded));
    service.cancelSignIn();
    QVERIFY(outcome->done);
    QCOMPARE(outcome->failure, QStringLiteral("Exception: Sign-in was cancelled."));
    // A late callback finds nobody listening.
    TestBrowser browser;
    browser.open(QUrl(QStringLiteral("http://127.0.0.1:%1/auth/callback?code=c&state=%2")
                          .arg(redirect.port())
                          .arg(auth.queryItemValue("state"))));
    QVERIFY(browser.waitIdle());
    QCOMPARE(browser.lastError, QNetworkReply::ConnectionRefusedError);
    QVERIFY(peers.server.requestsTo("/token").isEmpty());
  }

  void secondSignInWhileWaitingFailsToBind() {
    FakeSignInPeers peers;
    RecordingUrlLauncher launcher;
    ManualClock clock;
    quint16 port = 0;
    std::unique_ptr<DesktopGoogleAuthService> owner;
    std::shared_ptr<Outcome> first;
    // The port is free when picked; a test running alongside may take it before the
    // first sign-in listens, and then another is picked.
    for (int attempt = 0; attempt < 5 && !(first && !first->done); ++attempt) {
      {
        QTcpServer pick;
        QVERIFY(pick.listen(QHostAddress::LocalHost, 0));
        port = pick.serverPort();
      }
      owner = std::make_unique<DesktopGoogleAuthService>(
          peers.settings(), GoogleAuthEnvironment{.clock = &clock, .launcher = &launcher, .port = port});
      first = start(*owner);
    }
    DesktopGoogleAuthService& service = *owner;
    QVERIFY2(!first->done, qPrintable(first->failure));  // says why, when every port was taken
    auto second = start(service);
    QVERIFY(second->done);
    QVERIFY2(second->failure.startsWith(QStringLiteral("Exception: Could not listen on 127.0.0.1:%1: ").arg(port)),
             qPrintable(second->failure));
    QCOMPARE(launcher.opened.size(), 1);  // no browser for the failed attempt
    QVERIFY(!first->done);                // the first still waits
    service.cancelSignIn();
    QVERIFY(first->done);
  }

  void listensOnBothLoopbackAddresses() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHostIPv6, 0)) QSKIP("this host has no IPv6 loopback");
    probe.close();
    FakeSignInPeers peers;
    RecordingUrlLauncher launcher;
    ManualClock clock;
    DesktopGoogleAuthService service(peers.settings(), {.clock = &clock, .launcher = &launcher, .port = 0});
    auto outcome = start(service);
    const QUrlQuery auth(launcher.opened.first());
    const quint16 port = QUrl(auth.queryItemValue("redirect_uri", QUrl::FullyDecoded)).port();
    TestBrowser browser;
    browser.open(QUrl(
        QStringLiteral("http://[::1]:%1/auth/callback?code=c&state=%2").arg(port).arg(auth.queryItemValue("state"))));
    QVERIFY(browser.waitIdle());
    QCOMPARE(browser.lastStatus, 200);
    QVERIFY(QTest::qWaitFor([&] { return outcome->done; }, 10000));
    QVERIFY2(outcome->failure.isEmpty(), qPrintable(outcome->failure));
  }

  void ipv6LoopbackTakenBySomeoneElseIsABindError() {
    QTcpServer squatter;
    if (!squatter.listen(QHostAddress::LocalHostIPv6, 0)) QSKIP("this host has no IPv6 loopback");
    const quint16 port = squatter.serverPort();
    {
      QTcpServer v4;
      if (!v4.listen(QHostAddress::LocalHost, port)) QSKIP("the IPv4 side of the port is taken");
    }
    FakeSignInPeers peers;
    RecordingUrlLauncher launcher;
    ManualClock clock;
    DesktopGoogleAuthService service(peers.settings(), {.clock = &clock, .launcher = &launcher, .port = port});
    auto outcome = start(service);
    QVERIFY(outcome->done);
    QVERIFY2(outcome->failure.startsWith(QStringLiteral("Exception: Could not listen on [::1]:%1: ").arg(port)),
             qPrintable(outcome->failure));
    QVERIFY(launcher.opened.isEmpty());
    QVERIFY(portIsFree(port));  // the IPv4 side was let go again
  }

  void idleAndOversizedConnectionsAreDropped() {
    FakeSignInPeers peers;
    RecordingUrlLauncher launcher;
    ManualClock clock;
    DesktopGoogleAuthService service(peers.settings(), {.clock = &clock, .launcher = &launcher, .port = 0});
    auto outcome = start(service);
    const quint16 port =
        QUrl(QUrlQuery(launcher.opened.first()).queryItemValue("redirect_uri", QUrl::FullyDecoded)).port();

    QTcpSocket idle;
    idle.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(idle.waitForConnected(5000));
    QVERIFY(QTest::qWaitFor(
        [&] {
          QCoreApplication::processEvents();
          return clock.pendingTimers() >= 2;
        },
        5000));
    clock.advance(10'000);
    QVERIFY(idle.state() == QAbstractSocket::UnconnectedState || idle.waitForDisconnected(5000));

    QTcpSocket flood;
    flood.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(flood.waitForConnected(5000));
    flood.write("GET /auth/callback?" + QByteArray(20 * 1024, 'a'));
    QVERIFY(QTest::qWaitFor(
        [&] { return flood.bytesAvailable() > 0 || flood.state() == QAbstractSocket::UnconnectedState; }, 5000));
    QVERIFY(flood.readAll().startsWith("HTTP/1.1 431"));

    QVERIFY(!outcome->done);  // neither ended the wait
    QVERIFY(service.isWaitingForBrowser());
    service.cancelSignIn();
  }

  void browserThatCannotOpen() {
    FakeSignInPeers peers;
    RecordingUrlLauncher launcher;
    launcher.accept = false;
    ManualClock clock;
    DesktopGoogleAuthService service(peers.settings(), {.clock = &clock, .launcher = &launcher, .port = 0});
    auto outcome = start(service);
    QVERIFY(outcome->done);
    QCOMPARE(outcome->failure, QStringLiteral("Exception: Could not open browser for Google Sign-In."));
    QVERIFY(!service.isWaitingForBrowser());
    QVERIFY(
        portIsFree(QUrl(QUrlQuery(launcher.opened.first()).queryItemValue("redirect_uri", QUrl::FullyDecoded)).port()));
  }

  void exchangeAndIdentityFailures_data() {
    QTest::addColumn<int>("exchangeStatus");
    QTest::addColumn<QByteArray>("exchangeAnswer");
    QTest::addColumn<int>("identityStatus");
    QTest::addColumn<QByteArray>("identityAnswer");
    QTest::addColumn<QString>("failure");  // "{redirect}" stands for the redirect URI
    const QByteArray okExchange = R"({"id_token":"g"})";
    const QByteArray okIdentity = R"({"localId":"u","idToken":"i","refreshToken":"r"})";
    QTest::newRow("exchange refused") << 400
                                      << QByteArray(R"({"error":"invalid_grant","error_description":"Bad Request"})")
                                      << 200 << okIdentity
                                      << "Exception: Token exchange failed [400]: invalid_grant \u2014 Bad Request\n"
                                         "redirect_uri used: {redirect}";
    QTest::newRow("exchange refused without details")
        << 401 << QByteArray("{}") << 200 << okIdentity
        << "Exception: Token exchange failed [401]: null \u2014 null\nredirect_uri used: {redirect}";
    QTest::newRow("exchange without id_token")
        << 200 << QByteArray(R"({"access_token":"a"})") << 200 << okIdentity << "*id_token*";
    QTest::newRow("exchange answer not JSON") << 200 << QByteArray("<html>") << 200 << okIdentity << "*JSON*";
    QTest::newRow("identity refused") << 200 << okExchange << 400
                                      << QByteArray(R"({"error":{"message":"INVALID_IDP_RESPONSE"}})")
                                      << "Exception: Firebase sign-in failed: INVALID_IDP_RESPONSE";
    QTest::newRow("identity refused without message")
        << 200 << okExchange << 500 << QByteArray("{}") << "Exception: Firebase sign-in failed: null";
    QTest::newRow("identity without localId")
        << 200 << okExchange << 200 << QByteArray(R"({"idToken":"i"})") << "*localId*";
  }

  void exchangeAndIdentityFailures() {
    QFETCH(int, exchangeStatus);
    QFETCH(QByteArray, exchangeAnswer);
    QFETCH(int, identityStatus);
    QFETCH(QByteArray, identityAnswer);
    QFETCH(QString, failure);
    FakeSignInPeers peers;
    peers.server.route("POST", "/token", [&](const FakeRequest&) {
      return FakeResponse::text(exchangeStatus, exchangeAnswer, "application/json");
    });
    peers.server.route("POST", "/v1/accounts:signInWithIdp", [&](const FakeRequest&) {
      return FakeResponse::text(identityStatus, identityAnswer, "application/json");
    });
    RecordingUrlLauncher launcher;
    TestBrowser browser;
    launcher.onOpen = [&](const QUrl& url) { browser.open(url); };
    ManualClock clock;
    DesktopGoogleAuthService service(peers.settings(), {.clock = &clock, .launcher = &launcher, .port = 0});
    auto outcome = start(service);
    QVERIFY(QTest::qWaitFor([&] { return outcome->done; }, 10000));
    const QString redirect = QUrlQuery(launcher.opened.first()).queryItemValue("redirect_uri", QUrl::FullyDecoded);
    failure.replace("{redirect}", redirect);
    if (failure.startsWith('*'))
      QVERIFY2(outcome->failure.contains(failure.mid(1, failure.size() - 2)), qPrintable(outcome->failure));
    else
      QCOMPARE(outcome->failure, failure);
    QVERIFY(store_.values.isEmpty());
  }

  void signInStoresTheSession() {
    FakeSignInPeers peers;
    RecordingUrlLauncher launcher;
    TestBrowser browser;
    launcher.onOpen = [&](const QUrl& url) { browser.open(url); };
    ManualClock clock;
    DesktopGoogleAuthService service(peers.settings(), {.clock = &clock, .launcher = &launcher, .port = 0});
    QTest::ignoreMessage(QtDebugMsg, "[Auth] signIn: session saved for uid=uid-42");
    const AuthUser user = await(service.signInWithGoogle());
    QCOMPARE(user.uid, QStringLiteral("uid-42"));
    QCOMPARE(user.email.value_or(""), QStringLiteral("ada@example.invalid"));
    QCOMPARE(user.idToken.value_or(""), QStringLiteral("firebase-id-token-1"));
    QCOMPARE(user.expiresAt, clock.now().addSecs(3600));
    QVERIFY(browser.waitIdle());
    QVERIFY(browser.lastPage.contains("You&#39;re signed in!") || browser.lastPage.contains("You're signed in!"));

    const auto identity = peers.server.requestsTo("/v1/accounts:signInWithIdp");
    QCOMPARE(identity.size(), 1);
    QCOMPARE(identity.first().header("Content-Type"), QByteArray("application/json"));
    const Json body = identity.first().json();
    QCOMPARE(QString::fromStdString(body["postBody"].get<std::string>()),
             QStringLiteral("id_token=%1&providerId=google.com").arg(FakeSignInPeers::kGoogleIdToken));
    QCOMPARE(body["requestUri"].get<std::string>(), std::string("http://localhost"));
    QVERIFY(body["returnIdpCredential"].get<bool>());
    QVERIFY(body["returnSecureToken"].get<bool>());

    QCOMPARE(store_.values.value(DesktopSessionStore::kRefreshTokenKey), QStringLiteral("firebase-refresh-token-1"));
    QCOMPARE(store_.values.value(DesktopSessionStore::kUidKey), QStringLiteral("uid-42"));
    QCOMPARE(store_.values.value(DesktopSessionStore::kEmailKey), QStringLiteral("ada@example.invalid"));
    QCOMPARE(store_.values.value(DesktopSessionStore::kDisplayNameKey), QStringLiteral("Ada"));
    QCOMPARE(store_.values.value(DesktopSessionStore::kPhotoUrlKey), QStringLiteral("https://example.invalid/ada.png"));
  }

  void answerWithoutRefreshTokenIsForThisRunOnly() {
    FakeSignInPeers peers;
    peers.identityAnswer.erase("refreshToken");
    RecordingUrlLauncher launcher;
    TestBrowser browser;
    launcher.onOpen = [&](const QUrl& url) { browser.open(url); };
    ManualClock clock;
    DesktopGoogleAuthService service(peers.settings(), {.clock = &clock, .launcher = &launcher, .port = 0});
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[Auth\\] signIn: WARNING \u2014 session save failed: "));
    const AuthUser user = await(service.signInWithGoogle());
    QCOMPARE(user.uid, QStringLiteral("uid-42"));
    QVERIFY(!user.refreshToken);
    QVERIFY(store_.values.isEmpty());
  }

  void storeFailureDoesNotFailTheSignIn() {
    FakeSignInPeers peers;
    store_.failAll = true;
    RecordingUrlLauncher launcher;
    TestBrowser browser;
    launcher.onOpen = [&](const QUrl& url) { browser.open(url); };
    ManualClock clock;
    DesktopGoogleAuthService service(peers.settings(), {.clock = &clock, .launcher = &launcher, .port = 0});
    QTest::ignoreMessage(QtDebugMsg, "[Auth] signIn: WARNING \u2014 session save failed: secure store unavailable");
    QCOMPARE(await(service.signInWithGoogle()).uid, QStringLiteral("uid-42"));
  }

  void expiresInParsing_data() {
    QTest::addColumn<QByteArray>("value");  // JSON text of "expires_in"; empty: key left out
    QTest::addColumn<int>("seconds");
    QTest::newRow("text 3600") << QByteArray("\"3600\"") << 3600;
    QTest::newRow("number 3600") << QByteArray("3600") << 3600;
    QTest::newRow("text abc") << QByteArray("\"abc\"") << 3600;
    QTest::newRow("left out") << QByteArray() << 3600;
    QTest::newRow("null") << QByteArray("null") << 3600;
    QTest::newRow("text 120") << QByteArray("\"120\"") << 120;
    QTest::newRow("number 120") << QByteArray("120") << 120;
    QTest::newRow("float 120.5") << QByteArray("120.5") << 3600;
  }

  void expiresInParsing() {
    QFETCH(QByteArray, value);
    QFETCH(int, seconds);
    FakeSignInPeers peers;
    peers.refreshAnswer = Json{{"id_token", "fresh"}, {"refresh_token", "r2"}};
    if (!value.isEmpty()) peers.refreshAnswer["expires_in"] = json::parse(value);
    ManualClock clock;
    DesktopGoogleAuthService service(peers.settings(), {.clock = &clock, .port = 0});
    AuthUser user{.uid = "u", .email = "e@x", .refreshToken = "r1", .expiresAt = clock.now()};
    const AuthUser fresh = await(service.refreshIdToken(user));
    QCOMPARE(fresh.expiresAt, clock.now().addSecs(seconds));
    QCOMPARE(fresh.idToken.value_or(""), QStringLiteral("fresh"));
    QCOMPARE(fresh.refreshToken.value_or(""), QStringLiteral("r2"));
    QCOMPARE(fresh.email.value_or(""), QStringLiteral("e@x"));
    // The same reading applies to the sign-in answer's "expiresIn".
    Json answer = Json::object();
    if (!value.isEmpty()) answer["expiresIn"] = json::parse(value);
    const Json* read = answer.contains("expiresIn") ? &answer["expiresIn"] : nullptr;
    QCOMPARE(DesktopGoogleAuthService::parseExpiresIn(read), qint64(seconds));
  }

  void refreshRequestAndFailure() {
    FakeSignInPeers peers;
    ManualClock clock;
    DesktopGoogleAuthService service(peers.settings(), {.clock = &clock, .port = 0});
    AuthUser user{.uid = "u", .refreshToken = "refresh-1", .expiresAt = clock.now()};
    await(service.refreshIdToken(user));
    const auto request = peers.server.requestsTo("/v1/token").first();
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.queryValue("key"), QLatin1String(FakeSignInPeers::kApiKey));
    const QUrlQuery form(QString::fromUtf8(request.body));
    QCOMPARE(form.queryItemValue("grant_type"), QStringLiteral("refresh_token"));
    QCOMPARE(form.queryItemValue("refresh_token"), QStringLiteral("refresh-1"));

    peers.refreshStatus = 400;
    peers.refreshAnswer = Json{{"error", {{"message", "TOKEN_EXPIRED"}}}};
    try {
      await(service.refreshIdToken(user));
      QFAIL("refresh should fail");
    } catch (const std::exception& e) {
      QCOMPARE(authErrorText(e), QStringLiteral("Exception: Token refresh failed: TOKEN_EXPIRED"));
    }
  }

  void transportFailureTextHidesTheKey() {
    FakeSignInPeers peers;
    GoogleAuthSettings settings = peers.settings();
    settings.secureTokenBase = "http://127.0.0.1:1";  // nothing listens there
    ManualClock clock;
    DesktopGoogleAuthService service(settings, {.clock = &clock, .port = 0});
    try {
      await(service.refreshIdToken(AuthUser{.uid = "u", .refreshToken = "r", .expiresAt = clock.now()}));
      QFAIL("refresh should fail");
    } catch (const std::exception& e) {
      QVERIFY(!authErrorText(e).contains(FakeSignInPeers::kApiKey));
    }
  }

  void resultPages() {
    const QByteArray ok = DesktopGoogleAuthService::resultPage("Halvenor", "http://logo.invalid/a.png?x=1&y=2",
                                                               "You're signed in!", true);
    QVERIFY(ok.startsWith("<!DOCTYPE html>"));
    QVERIFY(ok.contains("#1a73e8"));
    QVERIFY(ok.contains("src=\"http://logo.invalid/a.png?x=1&amp;y=2\" alt=\"Halvenor\""));
    QVERIFY(!ok.contains("#d93025\"") || ok.contains("class=\"ring ok\""));
    const QByteArray bad = DesktopGoogleAuthService::resultPage("Halvenor", "", "Invalid OAuth response.", false);
    QVERIFY(bad.contains("class=\"ring bad\""));
    QVERIFY(bad.contains("Invalid OAuth response."));
  }
};

HV_TEST_GUILESS_MAIN(GoogleAuthServiceTest)
#include "test_google_auth_service.moc"
