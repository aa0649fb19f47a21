// The chat-stream reader and line classifier, driven without a network.

#include "api/chat_stream_reader.h"
#include "chat_stream_recorder.h"

#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {
QStringList readWhole(const QByteArray& body, bool withPlanConfirm = true) {
  StreamRecorder rec;
  rec.withPlanConfirm = withPlanConfirm;
  ChatStreamReader reader(rec.callbacks());
  reader.feed(body);
  reader.endOfBody();
  return rec.events;
}

const QString kChatStreamReaderEmptyDone = QStringLiteral(R"(done:{"sessionId":""})");
}  // namespace

class ChatStreamReaderTest : public QObject {
  Q_OBJECT
 private slots:
  void everyLineKindInOrder() {
    const QStringList expected = {
        "id:s-42",
        "thinking:weigh ☃ options",
        "status:📋 Creating project",
        "chunk:Héllo wörld 😀 ",
        "chunk: two-space",
        R"(web:{"summary":"S","sources":[{"title":"T","url":"https://e.example","snippet":"sn"}]})",
        R"(ui:{"__type":"hv_ui","root":{"type":"text","text":"Ω"}})",
        R"(plan:{"__type":"plan_execution_proposal","planId":"p1"})",
        R"(web:{"summary":"• Alpha\nhttps://a.example\n\n• Beta","sources":[{"title":"Alpha","url":"https://a.example","snippet":"Alpha report"},{"title":"Beta","url":"","snippet":"beta.example"}]})",
        "error:ApiException: PROVIDER_ERROR_AUTHORED (Status: 502)|upstream timeout",
        "status:[RESCUE_DELEGATION]",
        "chunk:line one\nline two",
        "aborted",
        "chunk:tail without newline ✓",
        R"(done:{"sessionId":"s1","contextUsed":5,"warnLevel":"ok"})",
    };
    QCOMPARE(readWhole(everyLineKindBody()), expected);
  }

  // One body, cut at every byte (inside multi-byte characters and between "\r" and
  // "\n" included), into two and into three pieces: always the same calls. The sanitizer
  // build starts the three-piece cuts at fewer places (there the sweep took minutes); the
  // plain suite and the stream's fuzz target cover the rest.
  void everyChunkBoundaryGivesTheSameCalls() {
#if defined(__SANITIZE_ADDRESS__)
    constexpr qsizetype kFirstCutStep = 17;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    constexpr qsizetype kFirstCutStep = 17;
#else
    constexpr qsizetype kFirstCutStep = 3;
#endif
#else
    constexpr qsizetype kFirstCutStep = 3;
#endif
    const QByteArray body = everyLineKindBody();
    const QStringList whole = readWhole(body);
    for (qsizetype i = 0; i <= body.size(); ++i) {
      StreamRecorder rec;
      ChatStreamReader reader(rec.callbacks());
      reader.feed(QByteArrayView(body).first(i));
      reader.feed(QByteArrayView(body).sliced(i));
      reader.endOfBody();
      if (rec.events != whole) QFAIL(qPrintable(QStringLiteral("split at %1 differs").arg(i)));
    }
    for (qsizetype i = 0; i <= body.size(); i += kFirstCutStep) {
      for (qsizetype j = i; j <= body.size(); ++j) {
        StreamRecorder rec;
        ChatStreamReader reader(rec.callbacks());
        reader.feed(QByteArrayView(body).first(i));
        reader.feed(QByteArrayView(body).sliced(i, j - i));
        reader.feed(QByteArrayView(body).sliced(j));
        reader.endOfBody();
        if (rec.events != whole) QFAIL(qPrintable(QStringLiteral("split at %1/%2 differs").arg(i).arg(j)));
      }
    }
    StreamRecorder rec;
    ChatStreamReader reader(rec.callbacks());
    for (char c : body) reader.feed(QByteArrayView(&c, 1));
    reader.endOfBody();
    QCOMPARE(rec.events, whole);
  }

  void edgeCases_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("withPlanConfirm");
    QTest::addColumn<QStringList>("expected");
    const QString done = kChatStreamReaderEmptyDone;
    QTest::newRow("data: alone and data: with one space are skipped")
        << QByteArray("data:\ndata: \n") << true << QStringList{done};
    QTest::newRow("data: with two spaces keeps one")
        << QByteArray("data:  word\n") << true << QStringList{"chunk: word", done};
    QTest::newRow("[DONE] without JSON gives the empty record") << QByteArray("[DONE]\n") << true << QStringList{done};
    QTest::newRow("second [DONE] wins")
        << QByteArray("[DONE]{\"sessionId\":\"a\"}\n[DONE] {\"sessionId\":\"b\",\"messageId\":\"m\"}\n") << true
        << QStringList{R"(done:{"sessionId":"b","messageId":"m"})"};
    QTest::newRow("[DONE] with a fraction keeps the earlier record")
        << QByteArray("[DONE]{\"sessionId\":\"a\"}\n[DONE]{\"sessionId\":\"b\",\"contextUsed\":1.5}\n") << true
        << QStringList{R"(done:{"sessionId":"a"})"};
    QTest::newRow("[DONE] with a fraction and nothing earlier")
        << QByteArray("[DONE]{\"contextUsed\":2.0}\n") << true << QStringList{done};
    QTest::newRow("[DONE] with a number for messageId")
        << QByteArray("[DONE]{\"messageId\":7}\n") << true << QStringList{done};
    QTest::newRow("[DONE] record read whole")
        << QByteArray(R"([DONE]{"sessionId":"s","newSessionId":"n","openProjectId":"p","openProjectName":"P",)"
                      R"("openProjectPlanner":true,"contextWindow":9,"canvasPayload":{"k":1},"openPlannerMessage":"x"})"
                      "\n")
        << true
        << QStringList{
               R"(done:{"sessionId":"s","contextWindow":9,"newSessionId":"n","openProjectId":"p","openProjectName":"P","openProjectPlanner":true,"canvasPayload":{"k":1}})"};
    QTest::newRow("[DONE] with openPlannerMessage not text is unreadable")
        << QByteArray("[DONE]{\"sessionId\":\"s\",\"openPlannerMessage\":1}\n") << true << QStringList{done};
    QTest::newRow("[THINKING] glued to text is token text")
        << QByteArray("data: [THINKING]now\n") << true << QStringList{"chunk:[THINKING]now", done};
    QTest::newRow("thinking without data: is dropped")
        << QByteArray("[THINKING] hidden\n") << true << QStringList{done};
    QTest::newRow("thinking keeps its spaces and decodes U+2028") << QByteArray(
                                                                         "data: [THINKING]  a\xE2\x80\xA8"
                                                                         "b \n")
                                                                  << true << QStringList{"thinking: a\nb ", done};
    QTest::newRow("U+2028 in a token becomes a line break")
        << QByteArray("x\xE2\x80\xA8y\n") << true << QStringList{"chunk:x\ny", done};
    QTest::newRow("JSON without type or search is text, unchanged")
        << QByteArray("{\"a\":\"x\xE2\x80\xA8y\"}\n") << true << QStringList{"chunk:{\"a\":\"x\u2028y\"}", done};
    QTest::newRow("JSON with only summary is text")
        << QByteArray("{\"summary\":\"s\"}\n") << true << QStringList{"chunk:{\"summary\":\"s\"}", done};
    QTest::newRow("brace but not JSON is text")
        << QByteArray("  {not json\n") << true << QStringList{"chunk:  {not json", done};
    QTest::newRow("JSON list is text") << QByteArray("[1,2]\n") << true << QStringList{"chunk:[1,2]", done};
    QTest::newRow("search with sources of a wrong type is text")
        << QByteArray("{\"summary\":\"s\",\"sources\":\"x\"}\n") << true
        << QStringList{"chunk:{\"summary\":\"s\",\"sources\":\"x\"}", done};
    QTest::newRow("search with null keys is an empty search")
        << QByteArray("{\"summary\":null,\"sources\":null}\n") << true
        << QStringList{R"(web:{"summary":"","sources":[]})", done};
    QTest::newRow("plan proposal without its callback calls nothing")
        << QByteArray("{\"__type\":\"plan_execution_proposal\"}\n") << false << QStringList{done};
    QTest::newRow("type of another JSON type falls to text")
        << QByteArray("{\"__type\":5}\n") << true << QStringList{"chunk:{\"__type\":5}", done};
    QTest::newRow("provider not configured")
        << QByteArray("[ERROR]  LLM_PROVIDER_NOT_CONFIGURED: add one \n") << true
        << QStringList{
               "error:ApiException: LLM_PROVIDER_NOT_CONFIGURED (Status: 428)|LLM_PROVIDER_NOT_CONFIGURED: add one",
               done};
    QTest::newRow("other provider error")
        << QByteArray("data: [ERROR] rate limited\n") << true
        << QStringList{"error:ApiException: PROVIDER_ERROR_AUTHORED (Status: 502)|rate limited", done};
    QTest::newRow("stream id and status are trimmed")
        << QByteArray("[STREAM_ID]   abc  \n[STATUS]  busy \n") << true << QStringList{"id:abc", "status:busy", done};
    QTest::newRow("rescue boundary only when exact")
        << QByteArray("[RESCUE_DELEGATION] \n") << true << QStringList{"chunk:[RESCUE_DELEGATION] ", done};
    QTest::newRow("other event-stream fields are classified whole")
        << QByteArray("event: message\nid: 4\n: comment\n") << true
        << QStringList{"chunk:event: message", "chunk:id: 4", "chunk:: comment", done};
    QTest::newRow("carriage returns are removed anywhere")
        << QByteArray("a\rb\r\n\r\n") << true << QStringList{"chunk:ab", done};
    QTest::newRow("last line without newline is classified before done")
        << QByteArray("[STATUS] s\ndata: last words") << true << QStringList{"status:s", "chunk:last words", done};
    QTest::newRow("last line without newline may be the closing record")
        << QByteArray("data: hi\n[DONE]{\"sessionId\":\"z\"}") << true
        << QStringList{"chunk:hi", R"(done:{"sessionId":"z"})"};
    QTest::newRow("plain-text search: link and Source: parts")
        << QByteArray("  • First finding here [Doc One](https://one.example/a)   • Second title  Source: two.example\n")
        << true
        << QStringList{
               R"(web:{"summary":"• Doc One\nhttps://one.example/a\n\n• Second title","sources":[{"title":"Doc One","url":"https://one.example/a","snippet":"First finding here"},{"title":"Second title","url":"","snippet":"two.example"}]})",
               done};
    QTest::newRow("plain-text search: bare bullet entry is a title")
        << QByteArray("• Only [x](http://x.example)  • plain entry\n") << true
        << QStringList{
               R"(web:{"summary":"• x\nhttp://x.example\n\n• plain entry","sources":[{"title":"x","url":"http://x.example","snippet":"Only"},{"title":"plain entry","url":"","snippet":""}]})",
               done};
    QTest::newRow("plain-text search: Source: needs two spaces before it")
        << QByteArray("• A [a](https://a.example)  • Beta Source: beta\n") << true
        << QStringList{
               R"(web:{"summary":"• a\nhttps://a.example\n\n• Beta Source: beta","sources":[{"title":"a","url":"https://a.example","snippet":"A"},{"title":"Beta Source: beta","url":"","snippet":""}]})",
               done};
    QTest::newRow("bullet without source or link is text")
        << QByteArray("• just a list item\n") << true << QStringList{"chunk:• just a list item", done};
    QTest::newRow("malformed UTF-8 fails the stream at its line")
        << QByteArray("data: ok\nbad \xFF\xFE\ndata: never\n") << true
        << QStringList{"chunk:ok", "end-error:Malformed UTF-8 in the streamed answer"};
    QTest::newRow("malformed UTF-8 after the closing record ends as done")
        << QByteArray("[DONE]{\"sessionId\":\"q\"}\n\xC3(\n") << true << QStringList{R"(done:{"sessionId":"q"})"};
  }
  void edgeCases() {
    QFETCH(QByteArray, body);
    QFETCH(bool, withPlanConfirm);
    QFETCH(QStringList, expected);
    QCOMPARE(readWhole(body, withPlanConfirm), expected);
  }

  // Past a cap the exchange ends with an error that says which; what came before it was
  // handed on. Each body is fed whole and a byte at a time.
  void capsEndTheAnswerWithAnError_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a long line") << QByteArray("data: ok\n" + QByteArray(40, 'x') + "\ndata: never\n")
                                 << QStringList{"chunk:ok", "end-error:A line of the answer is longer than 24 bytes"};
    QTest::newRow("a long line that never ends")
        << QByteArray("data: ok\n" + QByteArray(400, 'x'))
        << QStringList{"chunk:ok", "end-error:A line of the answer is longer than 24 bytes"};
    QTest::newRow("a line just under the cap") << QByteArray(QByteArray(24, 'y') + "\n")
                                               << QStringList{"chunk:" + QString(24, 'y'), kChatStreamReaderEmptyDone};
    QTest::newRow("a long answer") << QByteArray("data: a\n").repeated(10)
                                   << (QStringList(8, "chunk:a")
                                       << "end-error:The answer is longer than 64 bytes and was cut off here");
    QTest::newRow("a closing record before the cap ends as done")
        << QByteArray("[DONE]{\"sessionId\":\"c\"}\n" + QByteArray(100, '\n'))
        << QStringList{R"(done:{"sessionId":"c"})"};
  }
  void capsEndTheAnswerWithAnError() {
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    const ChatStreamReader::Limits limits{.maxLineBytes = 24, .maxAnswerBytes = 64};
    for (const bool byteAtATime : {false, true}) {
      StreamRecorder rec;
      ChatStreamReader reader(rec.callbacks(), limits);
      if (byteAtATime) {
        for (const char c : body) reader.feed(QByteArrayView(&c, 1));
      } else {
        reader.feed(body);
      }
      reader.endOfBody();
      QCOMPARE(rec.events, expected);
    }
  }

  void longSnippetIsCut() {
    const QString before = QString(320, QLatin1Char('s'));
    const WebSearchResult r = ViRoZedi::_parsePlainTextWebSearch("• " + before + " [T](https://t.example)");
    QCOMPARE(r.sources.size(), 1);
    QCOMPARE(r.sources[0].snippet, QString(300, QLatin1Char('s')) + QChar(0x2026));
  }

  void failureAfterClosingRecordEndsAsDone() {
    StreamRecorder rec;
    ChatStreamReader reader(rec.callbacks());
    reader.feed("data: part\n[DONE]{\"sessionId\":\"s\"}\npartial");
    reader.fail(StreamError::failure("Connection closed"));
    reader.endOfBody();  // nothing more: the exchange has finished
    QCOMPARE(rec.events, (QStringList{"chunk:part", R"(done:{"sessionId":"s"})"}));
  }

  void failureWithoutClosingRecordIsTheError() {
    StreamRecorder rec;
    ChatStreamReader reader(rec.callbacks());
    reader.feed("data: part\npartial");
    reader.fail(StreamError::failure("Connection closed"));
    reader.feed("data: more\n");
    QCOMPARE(rec.events, (QStringList{"chunk:part", "end-error:Connection closed"}));
  }

  void localAbortEndsAsAbortedAndDone() {
    StreamRecorder rec;
    ChatStreamReader reader(rec.callbacks());
    reader.feed("data: part\nunfinished");
    reader.abortLocally();
    reader.abortLocally();
    reader.endOfBody();
    QCOMPARE(rec.events, (QStringList{"chunk:part", "aborted", kChatStreamReaderEmptyDone}));
  }

  void abortFromInsideACallbackStopsAtThatLine() {
    StreamRecorder rec;
    ChatStreamReader* readerPtr = nullptr;
    rec.onStreamIdHook = [&](const QString&) { readerPtr->abortLocally(); };
    ChatStreamReader reader(rec.callbacks());
    readerPtr = &reader;
    reader.feed("data: a\n[STREAM_ID]x\ndata: b\n");
    reader.endOfBody();
    QCOMPARE(rec.events, (QStringList{"chunk:a", "id:x", "aborted", kChatStreamReaderEmptyDone}));
  }
};

HV_TEST_GUILESS_MAIN(ChatStreamReaderTest)
#include "test_chat_stream_reader.moc"
