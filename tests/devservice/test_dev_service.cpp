// The local development service answers the sign-in steps and a streamed chat answer,
// so that `make run` can be used end to end.
#include "api/http.h"
#include "async_test.h"
#include "core/json.h"
#include "dev_service_process.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

#include "test_main.h"

using namespace hv;

class DevServiceTest : public QObject {
  Q_OBJECT
  test::DevServiceProcess service_;
  QString base_;
  QNetworkAccessManager nam_;

 private slots:
  void initTestCase() {
    QVERIFY2(service_.start(), qPrintable(service_.failure()));
    base_ = service_.baseUrl();
  }

  void authorizationPageRedirectsToLoopbackWithState() {
    QUrl url(base_ + "/o/oauth2/v2/auth");
    QUrlQuery q;
    q.addQueryItem("redirect_uri", "http://localhost:52533/auth/callback");
    q.addQueryItem("state", "xyz");
    url.setQuery(q);
    const auto r = test::await(Http::get(nam_, url));
    QCOMPARE(r.status, 302);
    const QUrl location(QString::fromUtf8(r.header("Location")));
    QCOMPARE(location.host(), QStringLiteral("localhost"));
    QCOMPARE(QUrlQuery(location).queryItemValue("state"), QStringLiteral("xyz"));
    QVERIFY(!QUrlQuery(location).queryItemValue("code").isEmpty());

    QUrl evil(base_ + "/o/oauth2/v2/auth?redirect_uri=http://example.invalid/cb&state=x");
    QCOMPARE(test::await(Http::get(nam_, evil)).status, 400);
  }

  // With a sandbox port named, the demo's sandbox files answer there as the local sandbox's
  // file server would, so answers naming "/files/..." show under `make run`.
  void servesTheSandboxsFilesOnItsPort() {
    quint16 port = 0;
    {
      QTcpServer probe;  // a port free a moment ago
      QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
      port = probe.serverPort();
    }
    test::DevServiceProcess service;
    QVERIFY2(service.start({{"HV_DEV_SANDBOX_PORT", QString::number(port)}}), qPrintable(service.failure()));
    const QString sandbox = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const auto chart = test::await(Http::get(nam_, QUrl(sandbox + "/files/charts/chart-1.png")));
    QCOMPARE(chart.status, 200);
    QVERIFY(chart.header("Content-Type").startsWith("image/png"));
    QVERIFY(chart.body.startsWith("\x89PNG"));
    const auto csv = test::await(Http::get(nam_, QUrl(sandbox + "/files/report.csv")));
    QCOMPARE(csv.status, 200);
    QVERIFY(csv.body.startsWith("month,visitors"));
    QCOMPARE(test::await(Http::get(nam_, QUrl(sandbox + "/files/missing.png"))).status, 404);
    QCOMPARE(test::await(Http::get(nam_, QUrl(sandbox + "/health"))).status, 200);
  }

  void exchangeSignInAndRefresh() {
    const auto token = test::await(Http::send(nam_, "POST", QUrl(base_ + "/token"),
                                              {{"Content-Type", "application/x-www-form-urlencoded"}},
                                              Http::formEncode({{"code", "c"}, {"grant_type", "authorization_code"}})));
    QCOMPARE(token.status, 200);
    const auto signIn = test::await(Http::send(nam_, "POST", QUrl(base_ + "/v1/accounts:signInWithIdp?key=k"),
                                               {{"Content-Type", "application/json"}}, "{}"));
    QCOMPARE(signIn.status, 200);
    const Json user = json::parse(signIn.body);
    QCOMPARE(user["localId"].get<std::string>(), std::string("dev-user"));
    const auto refresh = test::await(Http::send(
        nam_, "POST", QUrl(base_ + "/v1/token?key=k"), {{"Content-Type", "application/x-www-form-urlencoded"}},
        Http::formEncode({{"grant_type", "refresh_token"}, {"refresh_token", "r"}})));
    QCOMPARE(refresh.status, 200);
    QVERIFY(json::parse(refresh.body)["id_token"].is_string());
  }

  void chatStreamEchoesAndCloses() {
    const auto r = test::await(Http::send(nam_, "POST", QUrl(base_ + "/api/v1/chat/stream"),
                                          {{"Authorization", "Bearer t"}, {"Content-Type", "application/json"}},
                                          R"({"message":"hello there"})"));
    QCOMPARE(r.status, 200);
    const QString body = QString::fromUtf8(r.body);
    QVERIFY(body.startsWith("[STREAM_ID]"));
    QVERIFY(body.contains("hello "));
    QVERIFY(body.contains("\n[DONE]{"));

    const auto unauthorised = test::await(
        Http::send(nam_, "POST", QUrl(base_ + "/api/v1/chat/stream"), {{"Content-Type", "application/json"}}, "{}"));
    QCOMPARE(unauthorised.status, 401);
  }
};

HV_TEST_GUILESS_MAIN(DevServiceTest)
#include "test_dev_service.moc"
