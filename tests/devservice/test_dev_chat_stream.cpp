// The development service's scripted answers carry every kind of streamed line, read
// through the real chat-stream request.

#include "api/vi_ro_zedi_sessions.h"
#include "api/vi_ro_zedi_stream.h"
#include "async_test.h"
#include "dev_service_process.h"
#include "fake_backend.h"

#include <QTest>

#include <memory>

#include "test_main.h"

using namespace hv;

class DevChatStreamTest : public QObject {
  Q_OBJECT
  test::DevServiceProcess service_;
  std::optional<test::BackendOverride> client_;

  QStringList kindsOf(const QString& message, QStringList* errors = nullptr) {
    QStringList kinds;
    ChatStreamCallbacks c;
    c.onChunk = [&](const QString& t) { kinds << (t.contains('\n') ? "chunk-with-break" : "chunk"); };
    c.onDone = [&](const AgentResponse& r) { kinds << (r.contextUsed ? "done-record" : "done-empty"); };
    c.onError = [&](const StreamError& e) {
      kinds << "error";
      if (errors) *errors << e.toString();
    };
    c.onWebSearch = [&](const WebSearchResult& w) { kinds << QStringLiteral("web-%1").arg(w.sources.size()); };
    c.onStatus = [&](const QString&) { kinds << "status"; };
    c.onUiPayload = [&](const Json&) { kinds << "ui"; };
    c.onStreamId = [&](const QString&) { kinds << "id"; };
    c.onPlanConfirm = [&](const Json&) { kinds << "plan"; };
    c.onThinkingToken = [&](const QString&) { kinds << "thinking"; };
    ChatStreamRequest r;
    r.message = message;
    r.token = "dev-token";
    auto call = ViRoZedi::sendMessageStream(r, c);
    test::await(std::move(call.finished));
    kinds.removeDuplicates();
    return kinds;
  }

 private slots:
  void initTestCase() {
    QVERIFY2(service_.start(), qPrintable(service_.failure()));
    client_.emplace(service_.baseUrl());
  }
  void cleanupTestCase() { client_.reset(); }

  void demoAnswerHasEveryLineKind() {
    const QStringList kinds = kindsOf("show me /demo please");
    for (const char* kind :
         {"id", "thinking", "status", "web-2", "chunk", "chunk-with-break", "plan", "ui", "done-record"})
      QVERIFY2(kinds.contains(kind), qPrintable(kind + QStringLiteral(" missing from ") + kinds.join(',')));
    QCOMPARE(kinds.last(), QStringLiteral("done-record"));
  }

  void errorAnswers_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("error");
    QTest::newRow("provider error") << "/demo-error"
                                    << "ApiException: PROVIDER_ERROR_AUTHORED (Status: 502)";
    QTest::newRow("no provider") << "/demo-setup"
                                 << "ApiException: LLM_PROVIDER_NOT_CONFIGURED (Status: 428)";
  }
  void errorAnswers() {
    QFETCH(QString, message);
    QStringList errors;
    const QStringList kinds = kindsOf(message, &errors);
    QTEST(errors.value(0), "error");
    QVERIFY(kinds.last().startsWith("done"));
  }

  void aSlowAnswerEndsWhenAborted() {
    auto streamId = std::make_shared<QString>();
    int chunks = 0;
    bool aborted = false;
    bool done = false;
    ChatStreamCallbacks c;
    c.onStreamId = [streamId](const QString& id) { *streamId = id; };
    c.onChunk = [&](const QString&) { ++chunks; };
    c.onAborted = [&] { aborted = true; };
    c.onDone = [&](const AgentResponse&) { done = true; };
    ChatStreamRequest r;
    r.message = "/demo-slow";
    r.token = "dev-token";
    auto call = ViRoZedi::sendMessageStream(r, c);
    QTRY_VERIFY(!streamId->isEmpty() && chunks > 0);
    test::await(ViRoZedi::abortStream(*streamId, "dev-token"));
    test::await(std::move(call.finished));
    QVERIFY(aborted);
    QVERIFY(done);
    QVERIFY(chunks < 20);  // cut short: the whole answer has over a hundred words
  }
};

HV_TEST_GUILESS_MAIN(DevChatStreamTest)
#include "test_dev_chat_stream.moc"
