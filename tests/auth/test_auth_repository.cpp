// The session store and the auth repository: restoring a stored session, handing out
// id tokens with the refresh margin, signing in and out.
#include "async_test.h"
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

using StoreMap = QMap<QString, QString>;
Q_DECLARE_METATYPE(StoreMap)

namespace {
const QString kToken = DesktopSessionStore::kRefreshTokenKey;
const QString kUid = DesktopSessionStore::kUidKey;
const QString kEmail = DesktopSessionStore::kEmailKey;
const QString kName = DesktopSessionStore::kDisplayNameKey;
const QString kPhoto = DesktopSessionStore::kPhotoUrlKey;

StoreMap fullSession() {
  return {
      {kToken, "stored-refresh"}, {kUid, "uid-7"}, {kEmail, "grace@example.invalid"}, {kName, "Grace"}, {kPhoto, "p"}};
}
}  // namespace

class AuthRepositoryTest : public QObject {
  Q_OBJECT
  MemorySecureStore store_;

 private slots:
  void init() {
    store_.values.clear();
    store_.failAll = false;
    SecureStore::setInstance(&store_);
  }
  void cleanup() { SecureStore::setInstance(nullptr); }

  void restoreOutcomes_data() {
    QTest::addColumn<StoreMap>("stored");
    QTest::addColumn<bool>("storeUnreadable");
    QTest::addColumn<int>("refreshStatus");  // 0: the connection drops
    QTest::addColumn<QByteArray>("refreshAnswer");
    QTest::addColumn<QString>("result");  // "signed-out", "fresh" or "provisional"
    QTest::addColumn<StoreMap>("storedAfter");
    const QByteArray ok = R"({"id_token":"fresh-id","refresh_token":"rotated-refresh","expires_in":"3600"})";
    StoreMap rotated = fullSession();
    rotated[kToken] = "rotated-refresh";

    QTest::newRow("store unreadable") << fullSession() << true << 200 << ok << "signed-out" << fullSession();
    QTest::newRow("no refresh token") << StoreMap{{kUid, "uid-7"}} << false << 200 << ok << "signed-out"
                                      << StoreMap{{kUid, "uid-7"}};
    QTest::newRow("refresh token but no uid")
        << StoreMap{{kToken, "r"}, {kEmail, "e"}} << false << 200 << ok << "signed-out" << StoreMap{};
    QTest::newRow("refresh OK") << fullSession() << false << 200 << ok << "fresh" << rotated;
    QTest::newRow("TOKEN_EXPIRED") << fullSession() << false << 400
                                   << QByteArray(R"({"error":{"message":"TOKEN_EXPIRED"}})") << "signed-out"
                                   << StoreMap{};
    QTest::newRow("token_expired in lower case")
        << fullSession() << false << 400 << QByteArray(R"({"error":{"message":"token_expired: gone"}})") << "signed-out"
        << StoreMap{};
    QTest::newRow("INVALID_REFRESH_TOKEN")
        << fullSession() << false << 400 << QByteArray(R"({"error":{"message":"INVALID_REFRESH_TOKEN"}})")
        << "signed-out" << StoreMap{};
    QTest::newRow("USER_DISABLED") << fullSession() << false << 400
                                   << QByteArray(R"({"error":{"message":"USER_DISABLED"}})") << "signed-out"
                                   << StoreMap{};
    QTest::newRow("USER_NOT_FOUND") << fullSession() << false << 400
                                    << QByteArray(R"({"error":{"message":"USER_NOT_FOUND"}})") << "signed-out"
                                    << StoreMap{};
    QTest::newRow("service trouble") << fullSession() << false << 503
                                     << QByteArray(R"({"error":{"message":"BACKEND_ERROR"}})") << "provisional"
                                     << fullSession();
    QTest::newRow("offline") << fullSession() << false << 0 << QByteArray() << "provisional" << fullSession();
    QTest::newRow("answer not JSON") << fullSession() << false << 200 << QByteArray("<html>") << "provisional"
                                     << fullSession();
  }

  void restoreOutcomes() {
    QFETCH(StoreMap, stored);
    QFETCH(bool, storeUnreadable);
    QFETCH(int, refreshStatus);
    QFETCH(QByteArray, refreshAnswer);
    QFETCH(QString, result);
    QFETCH(StoreMap, storedAfter);
    FakeSignInPeers peers;
    peers.server.route("POST", "/v1/token", [&](const FakeRequest&) {
      return refreshStatus == 0 ? FakeResponse::drop()
                                : FakeResponse::text(refreshStatus, refreshAnswer, "application/json");
    });
    store_.values = stored;
    store_.failAll = storeUnreadable;
    ManualClock clock;
    AuthRepository repository(peers.settings(), {.clock = &clock, .port = 0});
    QSignalSpy changes(&repository, &AuthRepository::authStateChanges);

    const std::optional<AuthUser> user = await(repository.restoreSession());
    store_.failAll = false;
    QCOMPARE(store_.values, storedAfter);
    QCoreApplication::processEvents();
    QCOMPARE(changes.count(), 0);  // a restore is not announced
    if (result == "signed-out") {
      QVERIFY(!user);
      QVERIFY(!repository.currentUser());
      return;
    }
    QVERIFY(user);
    QCOMPARE(user->uid, QStringLiteral("uid-7"));
    QCOMPARE(user->email.value_or(""), QStringLiteral("grace@example.invalid"));
    QCOMPARE(repository.currentUser(), user);
    if (result == "fresh") {
      QCOMPARE(user->idToken.value_or(""), QStringLiteral("fresh-id"));
      QCOMPARE(user->expiresAt, clock.now().addSecs(3600));
    } else {
      // Signed in without a token; the first getIdToken refreshes again.
      QVERIFY(!user->idToken);
      QVERIFY(user->expiresAt < clock.now());
      peers.server.route("POST", "/v1/token", [&](const FakeRequest&) {
        return FakeResponse::json(200, Json{{"id_token", "later-id"}, {"refresh_token", "r"}, {"expires_in", 3600}});
      });
      QCOMPARE(await(repository.getIdToken()), QStringLiteral("later-id"));
    }
  }

  // The restore writes back only what the refresh changed: the store was read just before,
  // and each keyring write costs a disk write on the way to the home.
  void restoreWritesBackOnlyWhatChanged_data() {
    QTest::addColumn<StoreMap>("stored");
    QTest::addColumn<QString>("answeredToken");
    QTest::addColumn<QStringList>("writes");
    StoreMap noName = fullSession();
    noName.remove(kName);
    QTest::newRow("same refresh token") << fullSession() << "stored-refresh" << QStringList{};
    QTest::newRow("rotated refresh token")
        << fullSession() << "rotated-refresh" << QStringList{kToken + "=rotated-refresh"};
    QTest::newRow("no display name stored") << noName << "stored-refresh" << QStringList{};
  }
  void restoreWritesBackOnlyWhatChanged() {
    QFETCH(StoreMap, stored);
    QFETCH(QString, answeredToken);
    QFETCH(QStringList, writes);
    FakeSignInPeers peers;
    peers.server.route("POST", "/v1/token", [&](const FakeRequest&) {
      return FakeResponse::json(
          200, Json{{"id_token", "fresh-id"}, {"refresh_token", answeredToken.toStdString()}, {"expires_in", "3600"}});
    });
    store_.values = stored;
    store_.writes.clear();
    ManualClock clock;
    AuthRepository repository(peers.settings(), {.clock = &clock, .port = 0});
    const std::optional<AuthUser> user = await(repository.restoreSession());
    QVERIFY(user);
    QCOMPARE(user->idToken.value_or(""), QStringLiteral("fresh-id"));
    QCOMPARE(user->refreshToken.value_or(""), answeredToken);
    QCOMPARE(store_.writes, writes);
    StoreMap after = stored;
    after[kToken] = answeredToken;
    QCOMPARE(store_.values, after);
  }

  void refreshMargin_data() {
    QTest::addColumn<int>("secondsLeft");
    QTest::addColumn<bool>("refreshes");
    QTest::newRow("301 s left: handed out as it is") << 301 << false;
    QTest::newRow("300 s left: handed out as it is") << 300 << false;
    QTest::newRow("299 s left: refreshed first") << 299 << true;
    QTest::newRow("expired: refreshed first") << -10 << true;
  }

  void refreshMargin() {
    QFETCH(int, secondsLeft);
    QFETCH(bool, refreshes);
    FakeSignInPeers peers;
    store_.values = fullSession();
    ManualClock clock;
    AuthRepository repository(peers.settings(), {.clock = &clock, .port = 0});
    const AuthUser restored = *await(repository.restoreSession());
    QCOMPARE(peers.refreshCount(), 1);
    clock.advance((3600 - secondsLeft) * 1000LL);
    QSignalSpy changes(&repository, &AuthRepository::authStateChanges);

    const QString token = await(repository.getIdToken());
    QCOMPARE(peers.refreshCount(), refreshes ? 2 : 1);
    if (!refreshes) {
      QCOMPARE(token, *restored.idToken);
      QCoreApplication::processEvents();
      QCOMPARE(changes.count(), 0);
      return;
    }
    QVERIFY(token != *restored.idToken);
    QCOMPARE(repository.currentUser()->idToken, std::optional<QString>(token));
    QCOMPARE(repository.currentUser()->expiresAt, clock.now().addSecs(3600));
    // The refreshed user is announced, after the call has returned.
    QCOMPARE(changes.count(), 0);
    QVERIFY(changes.wait(5000));
    QCOMPARE(changes.first().first().value<std::optional<AuthUser>>()->idToken, std::optional<QString>(token));
    QCOMPARE(store_.values.value(kToken), QStringLiteral("firebase-refresh-token-2"));
  }

  void idTokenFailures() {
    FakeSignInPeers peers;
    ManualClock clock;
    AuthRepository repository(peers.settings(), {.clock = &clock, .port = 0});
    try {
      await(repository.getIdToken());
      QFAIL("should fail while signed out");
    } catch (const std::exception& e) {
      QCOMPARE(authErrorText(e), QStringLiteral("Exception: Not signed in."));
    }

    // A refresh that fails reaches the caller and leaves the user as it was.
    store_.values = fullSession();
    const AuthUser restored = *await(repository.restoreSession());
    clock.advance(3600 * 1000LL);
    peers.refreshStatus = 400;
    peers.refreshAnswer = Json{{"error", {{"message", "QUOTA_EXCEEDED"}}}};
    try {
      await(repository.getIdToken());
      QFAIL("the refresh should fail");
    } catch (const std::exception& e) {
      QCOMPARE(authErrorText(e), QStringLiteral("Exception: Token refresh failed: QUOTA_EXCEEDED"));
    }
    QCOMPARE(repository.currentUser(), std::optional<AuthUser>(restored));

    // A store that fails after a good refresh: the failure reaches the caller, the new
    // user is current already.
    peers.refreshStatus = 200;
    peers.refreshAnswer = Json{{"id_token", "new-id"}, {"refresh_token", "new-refresh"}, {"expires_in", 3600}};
    store_.failAll = true;
    QVERIFY_THROWS_EXCEPTION(SecureStoreError, await(repository.getIdToken()));
    QCOMPARE(repository.currentUser()->idToken.value_or(""), QStringLiteral("new-id"));
  }

  void savingWithoutEmailKeepsTheStoredOne() {
    store_.values = {{kEmail, "old@example.invalid"}, {kName, "Old Name"}};
    await(DesktopSessionStore::save({.displayName = "New Name", .refreshToken = "r", .uid = "u"}));
    QCOMPARE(store_.values.value(kEmail), QStringLiteral("old@example.invalid"));
    QCOMPARE(store_.values.value(kName), QStringLiteral("New Name"));
    QCOMPARE(store_.values.value(kToken), QStringLiteral("r"));
    QCOMPARE(store_.values.value(kUid), QStringLiteral("u"));
    const StoredUserFields fields = await(DesktopSessionStore::readUserFields());
    QCOMPARE(fields, (StoredUserFields{.uid = "u", .email = "old@example.invalid", .displayName = "New Name"}));
    await(DesktopSessionStore::clear());
    QVERIFY(store_.values.isEmpty());
  }

  void signInIsAnnouncedAfterItReturns() {
    FakeSignInPeers peers;
    RecordingUrlLauncher launcher;
    TestBrowser browser;
    launcher.onOpen = [&](const QUrl& url) { browser.open(url); };
    ManualClock clock;
    AuthRepository repository(peers.settings(), {.clock = &clock, .launcher = &launcher, .port = 0});
    QSignalSpy changes(&repository, &AuthRepository::authStateChanges);
    await(repository.signInWithGoogle());
    QCOMPARE(repository.currentUser()->uid, QStringLiteral("uid-42"));
    QVERIFY(changes.count() == 1 || changes.wait(5000));
    QCOMPARE(changes.first().first().value<std::optional<AuthUser>>()->uid, QStringLiteral("uid-42"));
    QCOMPARE(await(repository.getIdToken()), QStringLiteral("firebase-id-token-1"));
  }

  void failedSignInLeavesTheUser() {
    FakeSignInPeers peers;
    store_.values = fullSession();
    RecordingUrlLauncher launcher;
    launcher.accept = false;
    ManualClock clock;
    AuthRepository repository(peers.settings(), {.clock = &clock, .launcher = &launcher, .port = 0});
    const auto restored = await(repository.restoreSession());
    QVERIFY_THROWS_EXCEPTION(AuthException, await(repository.signInWithGoogle()));
    QCOMPARE(repository.currentUser(), restored);
  }

  void signOutAnnouncesEvenWhenClearingFails() {
    FakeSignInPeers peers;
    store_.values = fullSession();
    ManualClock clock;
    AuthRepository repository(peers.settings(), {.clock = &clock, .port = 0});
    await(repository.restoreSession());
    QSignalSpy changes(&repository, &AuthRepository::authStateChanges);
    store_.failAll = true;
    QVERIFY_THROWS_EXCEPTION(SecureStoreError, await(repository.signOut()));
    QVERIFY(!repository.currentUser());
    QVERIFY(changes.count() == 1 || changes.wait(5000));
    QVERIFY(!changes.first().first().value<std::optional<AuthUser>>().has_value());

    store_.failAll = false;
    await(repository.signOut());
    QVERIFY(store_.values.isEmpty());
  }
};

HV_TEST_GUILESS_MAIN(AuthRepositoryTest)
#include "test_auth_repository.moc"
