// The local development service answers the whole browser sign-in, PKCE included,
// so that `make run` signs in end to end.
#include "async_test.h"
#include "auth/auth_repository.h"
#include "dev_service_process.h"
#include "fake_sign_in_peers.h"
#include "platform/secure_store.h"
#include "platform/url_launcher.h"

#include <QCryptographicHash>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

class DevServiceSignInTest : public QObject {
  Q_OBJECT
  DevServiceProcess service_;
  QString base_;
  MemorySecureStore store_;

 private slots:
  void initTestCase() {
    QVERIFY2(service_.start(), qPrintable(service_.failure()));
    base_ = service_.baseUrl();
    SecureStore::setInstance(&store_);
  }
  void cleanupTestCase() { SecureStore::setInstance(nullptr); }

  void signsInThroughTheDevelopmentService() {
    GoogleAuthSettings settings = GoogleAuthSettings::fromBuild();
    settings.oauthAuthBase = settings.oauthTokenBase = settings.identityBase = settings.secureTokenBase = base_;
    RecordingUrlLauncher launcher;
    TestBrowser browser;
    launcher.onOpen = [&](const QUrl& url) { browser.open(url); };
    ManualClock clock;
    AuthRepository repository(settings, {.clock = &clock, .launcher = &launcher, .port = 0});
    await(repository.signInWithGoogle());
    QCOMPARE(repository.currentUser()->uid, QStringLiteral("dev-user"));
    QVERIFY(!await(repository.getIdToken()).isEmpty());
    QVERIFY(browser.waitIdle());
    QVERIFY(browser.lastPage.contains("You're signed in!"));
    QCOMPARE(store_.values.value("hv_auth_uid"), QStringLiteral("dev-user"));
  }

  void exchangeChecksTheVerifier() {
    QNetworkAccessManager nam;
    const QString verifier = QStringLiteral("a-verifier-of-enough-length-0123456789-abcdef");
    const QString challenge =
        QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    auto codeFor = [&] {
      QUrl url(base_ + "/o/oauth2/v2/auth");
      url.setQuery(Http::formEncode({{"redirect_uri", "http://localhost:52533/auth/callback"},
                                     {"state", "s"},
                                     {"code_challenge", challenge},
                                     {"code_challenge_method", "S256"}}));
      const auto r = await(Http::get(nam, url));
      return QUrlQuery(QUrl(QString::fromUtf8(r.header("Location")))).queryItemValue("code", QUrl::FullyDecoded);
    };
    auto exchange = [&](const QString& code, const QString& withVerifier) {
      return await(Http::send(
                       nam, "POST", QUrl(base_ + "/token"), {{"Content-Type", "application/x-www-form-urlencoded"}},
                       Http::formEncode(
                           {{"code", code}, {"grant_type", "authorization_code"}, {"code_verifier", withVerifier}})))
          .status;
    };
    QCOMPARE(exchange(codeFor(), "not-the-verifier"), 400);
    QCOMPARE(exchange(codeFor(), verifier), 200);

    const auto logo = await(Http::get(nam, QUrl(base_ + "/static/hv_logo.png")));
    QCOMPARE(logo.status, 200);
    QVERIFY(logo.body.startsWith("\x89PNG"));
  }
};

HV_TEST_GUILESS_MAIN(DevServiceSignInTest)
#include "test_dev_service_sign_in.moc"
