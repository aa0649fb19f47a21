// The chat stream request against the fake server: the request it sends, how each
// answer status ends the exchange, and the body read over a real socket.

#include "api/vi_ro_zedi_stream.h"
#include "async_test.h"
#include "chat_stream_recorder.h"
#include "config/env.h"
#include "fake_backend.h"
#include "models/project_context_ref.h"
#include "refused_port.h"

#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {
const QString kEmptyDone = QStringLiteral(R"(done:{"sessionId":""})");

ChatStreamRequest basicRequest() {
  ChatStreamRequest r;
  r.message = "Hello";
  r.token = "tok-1";
  return r;
}
}  // namespace

class ChatStreamTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;

  QStringList run(ChatStreamRequest request, StreamRecorder& rec) {
    auto call = ViRoZedi::sendMessageStream(std::move(request), rec.callbacks());
    await(std::move(call.finished));
    return rec.events;
  }

 private slots:
  void init() {
    server_ = new FakeBackend(std::nullopt, this);
    QVERIFY(server_->isListening());
  }
  void cleanup() {
    delete server_;
    server_ = nullptr;
  }

  void requestCarriesHeadersAndBody() {
    server_->canned("POST", "/api/v1/chat/stream", FakeResponse::text(200, "data: hi\n", "text/event-stream"));
    ChatStreamRequest r;
    r.agentName = "chat-agent";
    r.clientContext = Json{{"os", "linux"}};
    r.message = "Hi ☃";
    r.sessionId = "s1";
    r.token = "tok-9";
    r.attachments = {Json{{"fileName", "a.txt"}}};
    r.contextRefs = {ProjectContextRef{"PLAN", "p1", "Plan"}.toJson()};
    r.projectId = "proj";
    r.modelName = "m";
    r.provider = "prov";
    StreamRecorder rec;
    QCOMPARE(run(r, rec), (QStringList{"chunk:hi", kEmptyDone}));
    QCOMPARE(server_->requests().size(), 1);
    const FakeRequest& req = server_->requests().first();
    QCOMPARE(req.method, QByteArray("POST"));
    QCOMPARE(req.path, QStringLiteral("/api/v1/chat/stream"));
    QCOMPARE(req.header("Authorization"), QByteArray("Bearer tok-9"));
    QCOMPARE(req.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(req.header("Accept"), QByteArray("text/event-stream"));
    QCOMPARE(req.header("Cache-Control"), QByteArray("no-cache"));
    QCOMPARE(QString::fromUtf8(req.body),
             QStringLiteral(
                 R"({"message":"Hi ☃","sessionId":"s1","clientContext":{"os":"linux"},"agentName":"chat-agent",)"
                 R"("attachments":[{"fileName":"a.txt"}],"contextRefs":[{"type":"PLAN","id":"p1","title":"Plan"}],)"
                 R"("projectId":"proj","modelName":"m","provider":"prov"})"));
  }

  void bodyKeysFollowTheirConditions_data() {
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("body");
    QTest::newRow("only the message") << 0 << R"({"message":"Hello"})";
    QTest::newRow("empty session id is sent, empty names are not") << 1 << R"({"message":"Hello","sessionId":""})";
    QTest::newRow("empty lists are not sent") << 2 << R"({"message":"Hello"})";
  }
  void bodyKeysFollowTheirConditions() {
    QFETCH(int, variant);
    ChatStreamRequest r = basicRequest();
    if (variant == 1) {
      r.sessionId = "";
      r.agentName = "";
      r.projectId = r.modelName = r.provider = "";
    }
    if (variant == 2) r.agentName = std::nullopt;
    QTEST(QString::fromUtf8(json::dump(ViRoZedi::_streamRequestBody(r))), "body");
  }

  void statusEndings_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("401 is Token expired, body unread")
        << 401 << QByteArray(R"({"message":"nope"})")
        << QStringList{"error:ApiException: Token expired (Status: 401)|"};
    QTest::newRow("400 without context") << 400 << QByteArray("bad request")
                                         << QStringList{"error:ApiException: Stream failed (Status: 400)|bad request"};
    QTest::newRow("500") << 500 << QByteArray("boom ☃")
                         << QStringList{"error:ApiException: Stream failed (Status: 500)|boom ☃"};
    QTest::newRow("204 is not a stream") << 204 << QByteArray()
                                         << QStringList{"error:ApiException: Stream failed (Status: 204)|"};
    QTest::newRow("302 is not followed") << 302 << QByteArray("moved")
                                         << QStringList{"error:ApiException: Stream failed (Status: 302)|moved"};
  }
  void statusEndings() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    server_->canned("POST", "/api/v1/chat/stream",
                    FakeResponse::text(status, body).withHeader("Location", "/elsewhere"));
    StreamRecorder rec;
    QTEST(run(basicRequest(), rec), "expected");
    QCOMPARE(server_->requests().size(), 1);
  }

  void badRequestWithContextIsRetriedWithout_data() {
    QTest::addColumn<int>("secondStatus");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("retry succeeds") << 200 << QStringList{"chunk:ok", kEmptyDone};
    QTest::newRow("retry refused too") << 400 << QStringList{"error:ApiException: Stream failed (Status: 400)|second"};
  }
  void badRequestWithContextIsRetriedWithout() {
    QFETCH(int, secondStatus);
    int calls = 0;
    server_->route("POST", "/api/v1/chat/stream", [&](const FakeRequest&) {
      ++calls;
      if (calls == 1) return FakeResponse::text(400, "first");
      return secondStatus == 200 ? FakeResponse::text(200, "data: ok\n") : FakeResponse::text(400, "second");
    });
    ChatStreamRequest r = basicRequest();
    r.clientContext = Json{{"os", "linux"}};
    r.sessionId = "s";
    StreamRecorder rec;
    QTEST(run(r, rec), "expected");
    QCOMPARE(server_->requests().size(), 2);
    QVERIFY(server_->requests()[0].json().contains("clientContext"));
    const Json second = server_->requests()[1].json();
    QVERIFY(!second.contains("clientContext"));
    QCOMPARE(QString::fromUtf8(json::dump(second)), QStringLiteral(R"({"message":"Hello","sessionId":"s"})"));
  }

  void transportFailures_data() {
    QTest::addColumn<bool>("refused");
    QTest::newRow("nothing listens") << true;
    QTest::newRow("connection dropped before an answer") << false;
  }
  void transportFailures() {
    QFETCH(bool, refused);
    const RefusedPort nothingListens;
    if (refused) {
      Env::overrideForTesting("baseUrl", QStringLiteral("http://127.0.0.1:%1").arg(nothingListens.port()));
    } else {
      server_->canned("POST", "/api/v1/chat/stream", FakeResponse::drop());
    }
    StreamRecorder rec;
    const QStringList events = run(basicRequest(), rec);
    QCOMPARE(events.size(), 1);
    QVERIFY2(events[0].startsWith("end-error:"), qPrintable(events[0]));
    if (refused) QVERIFY2(events[0].contains("Connection refused"), qPrintable(events[0]));
  }

  void failureMidBody_data() {
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QString>("awaitedEvent");
    QTest::addColumn<QString>("last");
    QTest::newRow("after [DONE] ends as done")
        << QByteArray("data: a\n[DONE]{\"sessionId\":\"s9\"}\n[STATUS] x\n") << "status:x"
        << R"(done:{"sessionId":"s9"})";
    QTest::newRow("before [DONE] ends as the failure") << QByteArray("data: a\n[STATUS] x\n") << "status:x"
                                                       << "end-error:";
  }
  void failureMidBody() {
    QFETCH(QByteArray, sent);
    QFETCH(QString, awaitedEvent);
    QFETCH(QString, last);
    std::shared_ptr<StreamWriter> writer;
    server_->canned("POST", "/api/v1/chat/stream", FakeResponse::manual(200, [&](std::shared_ptr<StreamWriter> w) {
                      writer = w;
                      w->write(sent);
                    }));
    StreamRecorder rec;
    auto call = ViRoZedi::sendMessageStream(basicRequest(), rec.callbacks());
    QTRY_VERIFY(rec.events.contains(awaitedEvent));
    writer->abort();
    await(std::move(call.finished));
    QCOMPARE(rec.ends(), 1);
    QVERIFY2(rec.events.last().startsWith(last), qPrintable(rec.events.join(" / ")));
    QCOMPARE(rec.events.first(), QStringLiteral("chunk:a"));
  }

  // The same body over a real socket, cut into two pieces at every byte.
  void everyChunkBoundaryOverTheNetwork() {
    const QByteArray body = everyLineKindBody();
    StreamRecorder wholeRec;
    server_->canned("POST", "/api/v1/chat/stream", FakeResponse::text(200, body, "text/event-stream"));
    const QStringList whole = run(basicRequest(), wholeRec);
    QCOMPARE(whole.size(), 15);
    for (qsizetype i = 1; i < body.size(); ++i) {
      server_->canned("POST", "/api/v1/chat/stream",
                      FakeResponse::scripted(200, {{body.first(i), 1}, {body.sliced(i), 0}}, "text/event-stream"));
      StreamRecorder rec;
      if (run(basicRequest(), rec) != whole)
        QFAIL(qPrintable(QStringLiteral("split at %1: %2").arg(i).arg(rec.events.join(" / "))));
    }
  }

  void localAbortBeforeAnyAnswer() {
    server_->canned("POST", "/api/v1/chat/stream", FakeResponse::deferred([](std::shared_ptr<DeferredReply>) {}));
    StreamRecorder rec;
    auto call = ViRoZedi::sendMessageStream(basicRequest(), rec.callbacks());
    QTRY_COMPARE(server_->requests().size(), 1);
    QVERIFY(!call.abortHandle->isAborted());
    call.abortHandle->abort();
    await(std::move(call.finished));
    QCOMPARE(rec.events, (QStringList{"aborted", kEmptyDone}));
    call.abortHandle->abort();  // after the end: nothing
    QCOMPARE(rec.events.size(), 2);
  }

  void localAbortFromACallbackMidStream() {
    std::shared_ptr<StreamWriter> writer;
    server_->canned("POST", "/api/v1/chat/stream", FakeResponse::manual(200, [&](std::shared_ptr<StreamWriter> w) {
                      writer = w;
                      w->write("data: a\n[DONE]{\"sessionId\":\"s\"}\n[STREAM_ID]id-1\ndata: never\n");
                    }));
    StreamRecorder rec;
    std::shared_ptr<ChatStreamAbortHandle> handle;
    rec.onStreamIdHook = [&](const QString&) { handle->abort(); };
    auto call = ViRoZedi::sendMessageStream(basicRequest(), rec.callbacks());
    handle = call.abortHandle;
    await(std::move(call.finished));
    QCOMPARE(rec.events, (QStringList{"chunk:a", "id:id-1", "aborted", R"(done:{"sessionId":"s"})"}));
  }

  void twoExchangesSideBySide() {
    server_->route("POST", "/api/v1/chat/stream", [](const FakeRequest& r) {
      const QByteArray m = r.json()["message"].get<std::string>().c_str();
      return FakeResponse::scripted(200, {{"data: " + m + "-1\n", 2}, {"data: " + m + "-2\n", 0}});
    });
    StreamRecorder a, b;
    ChatStreamRequest ra = basicRequest(), rb = basicRequest();
    ra.message = "A";
    rb.message = "B";
    auto ca = ViRoZedi::sendMessageStream(ra, a.callbacks());
    auto cb = ViRoZedi::sendMessageStream(rb, b.callbacks());
    await(std::move(ca.finished));
    await(std::move(cb.finished));
    QCOMPARE(a.events, (QStringList{"chunk:A-1", "chunk:A-2", kEmptyDone}));
    QCOMPARE(b.events, (QStringList{"chunk:B-1", "chunk:B-2", kEmptyDone}));
  }
};

HV_TEST_GUILESS_MAIN(ChatStreamTest)
#include "test_chat_stream.moc"
