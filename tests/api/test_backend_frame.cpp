#include "api/api_exception.h"
#include "api/http.h"
#include "api/vi_ro_zedi.h"
#include "async_test.h"
#include "fake_backend.h"
#include "refused_port.h"
#include "shared/ui/snack_bar_host.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

class BackendFrameTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;

 private slots:
  void init() {
    server_ = new FakeBackend(std::nullopt, this);
    QVERIFY(server_->isListening());
  }
  void cleanup() {
    delete server_;
    server_ = nullptr;
  }

  void headersCarryExactlyTheBearerAndJsonType() {
    ViRoZedi::setTokenProvider([]() -> QCoro::Task<QString> { co_return QStringLiteral("fresh-1"); });
    server_->canned("DELETE", "/api/v1/chat/sessions/{id}", FakeResponse::empty(204));
    const auto headers = await(ViRoZedi::_headers());
    QCOMPARE(headers.size(), 2);
    QCOMPARE(headers.value("Authorization"), QStringLiteral("Bearer fresh-1"));
    QCOMPARE(headers.value("Content-Type"), QStringLiteral("application/json"));
    QCOMPARE(ViRoZedi::currentToken().value_or(QString()), QStringLiteral("fresh-1"));

    // The same two headers on a DELETE, as the server sees them.
    const auto response = await(Http::send(ViRoZedi::http(), "DELETE", ViRoZedi::_buildUri("/sessions/s1"), headers));
    QCOMPARE(response.status, 204);
    QCOMPARE(server_->requests().size(), 1);
    const auto& req = server_->requests().first();
    QCOMPARE(req.method, QByteArray("DELETE"));
    QCOMPARE(req.path, QStringLiteral("/api/v1/chat/sessions/s1"));
    QCOMPARE(req.header("Authorization"), QByteArray("Bearer fresh-1"));
    QCOMPARE(req.header("Content-Type"), QByteArray("application/json"));
  }

  void headersWithoutProviderOrTokenFail() {
    try {
      (void)await(ViRoZedi::_headers());
      QFAIL("expected a failure");
    } catch (const ApiException&) {
      QFAIL("expected a plain error");
    } catch (const std::exception& e) {
      QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Token not set"));
    }
  }

  void headersUseHeldTokenWithoutProvider() {
    ViRoZedi::setToken("held");
    const auto headers = await(ViRoZedi::_headers());
    QCOMPARE(headers.value("Authorization"), QStringLiteral("Bearer held"));
  }

  void providerFailureReachesTheCallerUnchanged() {
    ViRoZedi::setTokenProvider([]() -> QCoro::Task<QString> {
      throw std::runtime_error("Not signed in.");
      co_return QString();
    });
    try {
      (void)await(ViRoZedi::_headers());
      QFAIL("expected a failure");
    } catch (const std::exception& e) {
      QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Not signed in."));
    }
  }

  void onceTokenReadyBeforeAnyTokenRunsOnceOnFirstSetToken() {
    int runs = 0;
    ViRoZedi::onceTokenReady([&] { ++runs; });
    QCOMPARE(runs, 0);
    ViRoZedi::setToken("a");
    QCOMPARE(runs, 1);
    ViRoZedi::setToken("b");
    QCOMPARE(runs, 1);
  }

  void onceTokenReadyWithTokenRunsAtOnce() {
    ViRoZedi::setToken("a");
    int runs = 0;
    ViRoZedi::onceTokenReady([&] { ++runs; });
    QCOMPARE(runs, 1);
  }

  void callbackRegisteringAnotherDuringReleaseRunsItAtOnce() {
    QStringList order;
    ViRoZedi::onceTokenReady([&] {
      order << "first";
      ViRoZedi::onceTokenReady([&] { order << "nested"; });
      order << "first-end";
    });
    ViRoZedi::onceTokenReady([&] { order << "second"; });
    ViRoZedi::setToken("t");
    QCOMPARE(order, QStringList({"first", "nested", "first-end", "second"}));
  }

  void buildUri() {
    QCOMPARE(ViRoZedi::_buildUri("/sessions").toString(), server_->baseUrl() + "/api/v1/chat/sessions");
    QUrlQuery q;
    q.addQueryItem("page", "2");
    q.addQueryItem("q", "a b&c");
    const QUrl url = ViRoZedi::_buildUri("/sessions", q);
    QCOMPARE(url.path(), QStringLiteral("/api/v1/chat/sessions"));
    QCOMPARE(QUrlQuery(url).queryItemValue("q", QUrl::FullyDecoded), QStringLiteral("a b&c"));
  }

  void fromResponse_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("code");  // "<none>" for none
    QTest::addColumn<bool>("planLocked");
    QTest::newRow("blank message, plan locked")
        << "createPlan" << 409 << R"({"message":"  ","code":"PLAN_LOCKED_RUN_ACTIVE"})"
        << "createPlan failed (HTTP 409)"
        << "PLAN_LOCKED_RUN_ACTIVE" << true;
    QTest::newRow("message wins, untrimmed") << "listProjects" << 500 << R"({"message":" Boom "})"
                                             << " Boom "
                                             << "<none>" << false;
    QTest::newRow("empty code is none") << "op" << 400 << R"({"message":"Bad","code":""})"
                                        << "Bad"
                                        << "<none>" << false;
    QTest::newRow("code not text is none") << "op" << 400 << R"({"code":7})"
                                           << "op failed (HTTP 400)"
                                           << "<none>" << false;
    QTest::newRow("message not text") << "op" << 400 << R"({"message":5,"code":"X"})"
                                      << "op failed (HTTP 400)"
                                      << "X" << false;
    QTest::newRow("list body") << "op" << 502 << R"([{"message":"no"}])"
                               << "op failed (HTTP 502)"
                               << "<none>" << false;
    QTest::newRow("not json") << "op" << 503 << "<html>down</html>"
                              << "op failed (HTTP 503)"
                              << "<none>" << false;
    QTest::newRow("empty body") << "op" << 404 << ""
                                << "op failed (HTTP 404)"
                                << "<none>" << false;
  }
  void fromResponse() {
    QFETCH(QString, operation);
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, message);
    QFETCH(QString, code);
    QFETCH(bool, planLocked);
    const auto e = ApiException::fromResponse(operation, status, body);
    QCOMPARE(e.message(), message);
    QCOMPARE(e.status(), status);
    QCOMPARE(e.body(), body);
    QCOMPARE(e.code().value_or("<none>"), code);
    QCOMPARE(e.isPlanLocked(), planLocked);
  }

  void toStringFormat() {
    const ApiException e("Token expired", 401);
    QCOMPARE(e.toString(), QStringLiteral("ApiException: Token expired (Status: 401)"));
    QCOMPARE(QString::fromUtf8(e.what()), e.toString());
  }

  void sharedCheck_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("passes");
    QTest::newRow("199") << 199 << false;
    QTest::newRow("200") << 200 << true;
    QTest::newRow("299") << 299 << true;
    QTest::newRow("300") << 300 << false;
  }
  void sharedCheck() {
    QFETCH(int, status);
    QFETCH(bool, passes);
    HttpResponse response;
    if (status >= 200) {
      // Over a real socket for the statuses a client can receive as final answers.
      server_->canned("GET", "/api/v1/project",
                      FakeResponse::text(status, "{\"message\":\"nope\"}", "application/json"));
      response = await(Http::get(ViRoZedi::http(), ViRoZedi::apiUri("/project")));
    } else {
      response = HttpResponse{status, "{\"message\":\"nope\"}", {}};
    }
    QCOMPARE(response.status, status);
    if (passes) {
      checkResponse(response, "listProjects");
      return;
    }
    try {
      checkResponse(response, "listProjects");
      QFAIL("expected ApiException");
    } catch (const ApiException& e) {
      QCOMPARE(e.status(), status);
      QCOMPARE(e.message(), QStringLiteral("nope"));
    }
  }

  void parseResponse() {
    QCOMPARE(ViRoZedi::_parseResponse(HttpResponse{200, R"({"a":1})", {}}, "Failed")["a"].get<int>(), 1);
    QVERIFY_THROWS_EXCEPTION(JsonFormatError, (void)ViRoZedi::_parseResponse(HttpResponse{200, "[1]", {}}, "Failed"));
    try {
      (void)ViRoZedi::_parseResponse(HttpResponse{201, R"({"a":1})", {}}, "Failed to load");
      QFAIL("expected failure");
    } catch (const ApiException&) {
      QFAIL("expected a plain error");
    } catch (const std::exception& e) {
      QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Failed to load"));
    }
  }

  void transportFailureBecomesNetworkError() {
    const RefusedPort nothingListens;
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/api/v1/x").arg(nothingListens.port()));
    try {
      (void)await(ViRoZedi::withNetworkErrors(Http::get(ViRoZedi::http(), url)));
      QFAIL("expected failure");
    } catch (const ApiException& e) {
      QCOMPARE(e.message(), QStringLiteral("Network error"));
      QCOMPARE(e.status(), 0);
      QVERIFY(!e.body().isEmpty());
    }
  }

  void apiExceptionPassesNetworkGuardUnchanged() {
    auto failing = []() -> QCoro::Task<int> {
      throw ApiException("Stream failed", 500, "x");
      co_return 0;
    };
    try {
      (void)await(ViRoZedi::withNetworkErrors(failing()));
      QFAIL("expected failure");
    } catch (const ApiException& e) {
      QCOMPARE(e.message(), QStringLiteral("Stream failed"));
      QCOMPARE(e.status(), 500);
    }
  }

  void pathSegments_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("plain") << "abc-123"
                           << "abc-123";
    QTest::newRow("slash") << "a/b"
                           << "a%2Fb";
    QTest::newRow("space") << "my agent"
                           << "my%20agent";
    QTest::newRow("dot") << "."
                         << "";
    QTest::newRow("dotdot") << ".."
                            << "";
    QTest::newRow("empty") << ""
                           << "";
  }
  void pathSegments() {
    QFETCH(QString, id);
    QFETCH(QString, encoded);
    if (encoded.isEmpty()) {
      QVERIFY_THROWS_EXCEPTION(std::invalid_argument, (void)ViRoZedi::pathSegment(id));
      return;
    }
    QCOMPARE(ViRoZedi::pathSegment(id), encoded);
  }

  void encodedSegmentReachesTheServerAsOneSegment() {
    ViRoZedi::setToken("t");
    server_->route("GET", "/api/v1/chat/sessions/{id}", [](const FakeRequest& r) {
      return FakeResponse::json(200, Json{{"id", r.params.value("id").toStdString()}});
    });
    const auto url = ViRoZedi::_buildUri("/sessions/" + ViRoZedi::pathSegment("a/b"));
    const auto response = await(Http::get(ViRoZedi::http(), url));
    QCOMPARE(response.status, 200);
    QCOMPARE(json::parse(response.body)["id"].get<std::string>(), std::string("a/b"));
  }

  void errorSnackShowsMessageInNearestHost() {
    QWidget window;
    auto* host = new SnackBarHost(&window);
    auto* inner = new QWidget(&window);
    auto* leaf = new QWidget(inner);
    window.resize(600, 400);
    showApiErrorSnack(leaf, ApiException("Plan is locked", 409));
    QCOMPARE(host->currentText(), QString());  // hidden window: not visible yet
    window.show();
    showApiErrorSnack(leaf, ApiException("Plan is locked", 409));
    QCOMPARE(host->currentText(), QStringLiteral("Plan is locked"));

    QWidget orphan;  // no host above: nothing happens
    showApiErrorSnack(&orphan, ApiException("x", 1));
    showApiErrorSnack(nullptr, ApiException("x", 1));
  }
};

HV_TEST_MAIN(BackendFrameTest)
#include "test_backend_frame.moc"
