#include "async_test.h"
#include "fake_http_server.h"
#include "fake_legacy_mcp.h"
#include "platform/clock.h"
#include "refused_port.h"
#include "services/legacy_mcp/legacy_mcp_transport.h"
#include "services/legacy_mcp/mcp_voice_client.h"
#include "services/legacy_mcp/sandbox_test_client.h"
#include "services/legacy_mcp/sse_block_reader.h"

#include <QTest>

#include <optional>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

using Pieces = QList<QByteArray>;

/// The outcome of a call: the result as compact JSON, or the failure's text.
struct CallOutcome {
  bool done = false;
  std::optional<Json> result;
  QString error;
};

QCoro::Task<void> runCall(QCoro::Task<Json> task, CallOutcome* out) {
  try {
    out->result = co_await std::move(task);
  } catch (const std::exception& e) {
    out->error = QString::fromUtf8(e.what());
  }
  out->done = true;
}

QCoro::Task<Json> namesAsJson(McpVoiceClient client) {
  const QStringList names = co_await client.listToolNames();
  co_return Json{{"names", names.size()}};
}

QString blocksText(const QList<SseBlock>& blocks) {
  QStringList parts;
  for (const SseBlock& b : blocks) parts << b.event + QLatin1Char('=') + b.data;
  return parts.join(QLatin1Char('|'));
}

}  // namespace

class TestLegacyMcp : public QObject {
  Q_OBJECT

 private slots:
  void readerBlocks_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("blocks");
    QTest::newRow("lf") << QByteArray("event: endpoint\ndata: /m?s=1\n\nevent: message\ndata: {}\n\n")
                        << "endpoint=/m?s=1|message={}";
    QTest::newRow("crlf") << QByteArray("event: endpoint\r\ndata: /m\r\n\r\n") << "endpoint=/m";
    QTest::newRow("lone cr") << QByteArray("event: endpoint\rdata: /m\r\r") << "endpoint=/m";
    QTest::newRow("mixed ends") << QByteArray("event: a\r\ndata: 1\n\revent: b\rdata: 2\r\n\n") << "a=1|b=2";
    QTest::newRow("unterminated block held") << QByteArray("event: endpoint\ndata: /m\n") << "";
    QTest::newRow("comment and keep-alive") << QByteArray(": ping\n\n:\n\nevent: x\ndata: y\n\n") << "x=y";
    QTest::newRow("data trimmed, first line only")
        << QByteArray("event: endpoint\ndata:   /m?a=1  \ndata: /other\n\n") << "endpoint=/m?a=1";
    QTest::newRow("no space after colon") << QByteArray("event:message\ndata:{}\n\n") << "message={}";
    QTest::newRow("non-ascii split anywhere")
        << QByteArray("event: message\ndata: {\"t\":\"caf\xc3\xa9 \xf0\x9f\x94\x8a\"}\n\n")
        << QString::fromUtf8("message={\"t\":\"caf\xc3\xa9 \xf0\x9f\x94\x8a\"}");
  }
  // However the body is cut, even inside a token or a character, the blocks are the same.
  void readerBlocks() {
    QFETCH(QByteArray, body);
    QFETCH(QString, blocks);
    for (qsizetype cut = 0; cut <= body.size(); ++cut) {
      for (qsizetype cut2 = cut; cut2 <= body.size(); ++cut2) {
        SseBlockReader reader;
        QList<SseBlock> got = reader.feed(body.left(cut));
        got += reader.feed(body.mid(cut, cut2 - cut));
        got += reader.feed(body.mid(cut2));
        QCOMPARE(blocksText(got), blocks);
        QVERIFY(!reader.error());
      }
    }
  }

  void readerStopsAtMalformedUtf8AndOversizedBlocks() {
    SseBlockReader reader;
    QVERIFY(reader.feed("event: message\ndata: \xff\xfe\n\n").isEmpty());
    QVERIFY(reader.error());
    QVERIFY(reader.feed("event: x\ndata: y\n\n").isEmpty());

    SseBlockReader small(16);
    QVERIFY(small.feed("event: message\ndata: 0123456789\n\n").isEmpty());
    QVERIFY(small.error());
  }

  void call_data() {
    QTest::addColumn<Pieces>("pieces");
    QTest::addColumn<bool>("closeAfter");
    QTest::addColumn<QString>("expected");  // "ok:<result JSON>" or "error:<text>"
    QTest::addColumn<int>("posts");
    QTest::addColumn<QString>("postTarget");

    const QByteArray ok = "event: message\ndata: {\"jsonrpc\":\"2.0\",\"id\":ID,\"result\":{\"ok\":true}}\n\n";
    QTest::newRow("split mid-token") << Pieces{"ev",
                                               "ent: endpo",
                                               "int\ndata: /message?sessionId=7\n",
                                               "\nevent: mess",
                                               "age\ndata: {\"jsonrpc\":\"2.0\",\"id\":ID,\"res",
                                               "ult\":{\"ok\":true}}\n",
                                               "\n"}
                                     << false << "ok:{\"ok\":true}" << 1 << "/message?sessionId=7";
    QTest::newRow("endpoint absolute on the same origin")
        << Pieces{"event: endpoint\ndata: BASE/rpc/call?x=1&y=2\n\n", ok} << false << "ok:{\"ok\":true}" << 1
        << "/rpc/call?x=1&y=2";
    QTest::newRow("endpoint relative with spaces") << Pieces{"event: endpoint\ndata:    msg?id=3   \n\n", ok} << false
                                                   << "ok:{\"ok\":true}" << 1 << "/mcp/msg?id=3";
    QTest::newRow("foreign endpoint refused")
        << Pieces{"event: endpoint\ndata: http://192.0.2.1:9/steal\n\n", ok} << false
        << "error:The server named a request endpoint outside http://127.0.0.1:PORT; the request was not sent" << 0
        << "";
    QTest::newRow("endpoint on another port refused")
        << Pieces{"event: endpoint\ndata: http://127.0.0.1:1/m\n\n", ok} << false
        << "error:The server named a request endpoint outside http://127.0.0.1:PORT; the request was not sent" << 0
        << "";
    QTest::newRow("second endpoint not posted again")
        << Pieces{"event: endpoint\ndata: /m?a\n\nevent: endpoint\ndata: /m?b\n\n", ok} << false << "ok:{\"ok\":true}"
        << 1 << "/m?a";
    QTest::newRow("unterminated block then end")
        << Pieces{"event: endpoint\ndata: /m\n\n",
                  "event: message\ndata: {\"jsonrpc\":\"2.0\",\"id\":ID,\"result\":{\"ok\":true}}\n"}
        << true << "error:SSE stream closed before response" << 1 << "/m";
    QTest::newRow("id as a string skipped")
        << Pieces{"event: endpoint\ndata: /m\n\nevent: message\ndata: {\"id\":\"ID\",\"result\":{\"a\":1}}\n\n"} << true
        << "error:SSE stream closed before response" << 1 << "/m";
    QTest::newRow("other id skipped, then the reply")
        << Pieces{"event: endpoint\ndata: /m\n\nevent: message\ndata: {\"id\":1,\"result\":{\"a\":1}}\n\n", ok} << false
        << "ok:{\"ok\":true}" << 1 << "/m";
    QTest::newRow("null result skipped, then the reply")
        << Pieces{"event: endpoint\ndata: /m\n\nevent: message\ndata: {\"id\":ID,\"result\":null}\n\n", ok} << false
        << "ok:{\"ok\":true}" << 1 << "/m";
    QTest::newRow("neither result nor error")
        << Pieces{"event: endpoint\ndata: /m\n\nevent: message\ndata: {\"id\":ID}\n\n"} << false << "error:RPC error"
        << 1 << "/m";
    QTest::newRow("error message")
        << Pieces{"event: endpoint\ndata: /m\n\nevent: message\ndata: {\"id\":ID,\"error\":{\"code\":1,\"message\":"
                  "\"No such tool\"}}\n\n"}
        << false << "error:No such tool" << 1 << "/m";
    QTest::newRow("empty error message")
        << Pieces{"event: endpoint\ndata: /m\n\nevent: message\ndata: {\"id\":ID,\"error\":{\"code\":1,\"message\":"
                  "\" \"}}\n\n"}
        << false << "error:RPC error" << 1 << "/m";
    QTest::newRow("error that is not an object skipped")
        << Pieces{"event: endpoint\ndata: /m\n\nevent: message\ndata: {\"id\":ID,\"error\":\"bad\"}\n\n", ok} << false
        << "ok:{\"ok\":true}" << 1 << "/m";
    QTest::newRow("result wins over error")
        << Pieces{"event: endpoint\ndata: /m\n\nevent: message\ndata: {\"id\":ID,\"error\":{\"message\":\"x\"},"
                  "\"result\":{\"b\":2}}\n\n"}
        << false << "ok:{\"b\":2}" << 1 << "/m";
    QTest::newRow("not JSON and other events skipped")
        << Pieces{"event: endpoint\ndata: /m\n\nevent: message\ndata: {not json\n\nevent: progress\ndata: {\"id\":ID,"
                  "\"result\":{\"p\":1}}\n\n",
                  ok}
        << false << "ok:{\"ok\":true}" << 1 << "/m";
    QTest::newRow("crlf stream")
        << Pieces{"event: endpoint\r\ndata: /m\r\n\r\nevent: message\r\ndata: {\"id\":ID,\"result\":{\"c\":1}}\r\n\r\n"}
        << false << "ok:{\"c\":1}" << 1 << "/m";
    QTest::newRow("cr stream")
        << Pieces{"event: endpoint\rdata: /m\r\revent: message\rdata: {\"id\":ID,\"result\":{\"c\":2}}\r\r"} << false
        << "ok:{\"c\":2}" << 1 << "/m";
    QTest::newRow("end before any endpoint")
        << Pieces{": hello\n\n"} << true << "error:SSE stream closed before response" << 0 << "";
    QTest::newRow("malformed utf-8") << Pieces{"event: endpoint\ndata: /m\xff\n\n"} << false
                                     << "error:The event stream is not valid UTF-8" << 0 << "";
  }
  void call() {
    QFETCH(Pieces, pieces);
    QFETCH(bool, closeAfter);
    QFETCH(QString, expected);
    QFETCH(int, posts);
    QFETCH(QString, postTarget);

    ManualClock clock;
    FakeHttpServer server;
    QVERIFY(server.listen());
    const QByteArray id = QByteArray::number(clock.nowMs());
    std::shared_ptr<StreamWriter> held;
    server.route("GET", QStringLiteral("/mcp/sse"), [&](const FakeRequest&) {
      return FakeResponse::manual(
          200,
          [&](std::shared_ptr<StreamWriter> writer) {
            held = writer;
            for (QByteArray piece : pieces) {
              piece.replace("ID", id).replace("BASE", server.baseUrl().toUtf8());
              writer->write(piece);
            }
            if (closeAfter) writer->finish();
          },
          "text/event-stream");
    });
    server.setFallback([](const FakeRequest&) { return FakeResponse::text(202, "Accepted"); });

    CallOutcome out;
    auto runner = runCall(legacyMcpCall({.sseUrl = server.baseUrl() + QStringLiteral("/mcp/sse"),
                                         .method = QStringLiteral("tools/call"),
                                         .params = Json{{"name", "t"}, {"arguments", Json::object()}},
                                         .boundMs = 60'000,
                                         .timeoutMessage = QStringLiteral("timed out"),
                                         .clock = &clock}),
                          &out);
    QTRY_VERIFY(out.done);
    QString want = expected;
    want.replace(QStringLiteral("PORT"), QString::number(server.port()));
    if (out.result)
      QCOMPARE(QStringLiteral("ok:") + QString::fromUtf8(json::dump(*out.result)), want);
    else
      QCOMPARE(QStringLiteral("error:") + out.error, want);

    const auto postsSent = [&server] {
      QList<FakeRequest> out;
      for (const FakeRequest& r : server.requests())
        if (r.method == "POST") out.append(r);
      return out;
    };
    // The reply may come on the stream before the post's own answer.
    if (posts == 0) QTest::qWait(50);
    QTRY_COMPARE(postsSent().size(), posts);
    const QList<FakeRequest> sent = postsSent();
    if (posts > 0) {
      QCOMPARE(QString::fromUtf8(sent.first().target), postTarget);
      const Json body = sent.first().json();
      QCOMPARE(QString::fromUtf8(json::dump(body)),
               QStringLiteral("{\"jsonrpc\":\"2.0\",\"id\":%1,\"method\":\"tools/call\",\"params\":{\"name\":\"t\","
                              "\"arguments\":{}}}")
                   .arg(QString::fromUtf8(id)));
      QCOMPARE(sent.first().header("Content-Type"), QByteArray("application/json"));
    }
    // However the call ended, its stream is cut.
    if (held) QTRY_VERIFY(!held->isOpen());
  }

  // The body is UTF-8 and its Content-Length counts bytes, not letters.
  void contentLengthCountsBytes() {
    FakeHttpServer server;
    QVERIFY(server.listen());
    FakeLegacyMcp mcp(server, QStringLiteral("/tools"), server.baseUrl());
    mcp.addTool({.name = QStringLiteral("echo"), .handler = [](const Json& a) { return Json{{"got", a}}; }});
    const SandboxTestClient client(mcp.sseUrl());
    const Json result = await(client.callTool(QStringLiteral("echo"), Json{{"word", "caf\xc3\xa9"}}));
    QCOMPARE(QString::fromStdString(result["got"]["word"].get<std::string>()), QString::fromUtf8("caf\xc3\xa9"));
    QCOMPARE(mcp.posts().size(), 1);
    const FakeRequest& post = mcp.posts().first();
    QVERIFY(post.body.contains("\"word\":\"caf\xc3\xa9\""));
    QCOMPARE(post.header("Content-Length").toLongLong(), qlonglong(post.body.size()));
    QCOMPARE(QByteArray("caf\xc3\xa9").size(), 5);
    QTRY_COMPARE(mcp.streamsOpen(), 0);
  }

  void timeoutPerClient_data() {
    QTest::addColumn<bool>("voice");
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<QString>("message");
    QTest::newRow("voice, default bound") << true << McpVoiceClient::kBoundMs << "MCP \"tools/list\" timed out";
    QTest::newRow("voice, injected bound") << true << qint64(5'000) << "MCP \"tools/list\" timed out";
    QTest::newRow("sandbox, default bound") << false << SandboxTestClient::kBoundMs << "RPC \"tools/call\" timed out";
    QTest::newRow("sandbox, injected bound") << false << qint64(700) << "RPC \"tools/call\" timed out";
  }
  // A server that names its endpoint but never replies: the call fails once the bound has
  // passed since the stream answered, and not a moment before.
  void timeoutPerClient() {
    QFETCH(bool, voice);
    QFETCH(qint64, bound);
    QFETCH(QString, message);
    ManualClock clock;
    FakeHttpServer server;
    QVERIFY(server.listen());
    std::shared_ptr<StreamWriter> held;
    server.route("GET", QStringLiteral("/sse"), [&](const FakeRequest&) {
      return FakeResponse::manual(
          200,
          [&](std::shared_ptr<StreamWriter> w) {
            held = w;
            w->write("event: endpoint\ndata: /message\n\n");
          },
          "text/event-stream");
    });
    server.canned("POST", QStringLiteral("/message"), FakeResponse::text(202, "Accepted"));
    const QString url = server.baseUrl() + QStringLiteral("/sse");
    CallOutcome out;
    auto runner =
        voice ? runCall(McpVoiceClient(url, &clock, bound)._rpc(QStringLiteral("tools/list"), Json::object()), &out)
              : runCall(SandboxTestClient(url, &clock, bound).callTool(QStringLiteral("x"), Json::object()), &out);
    QTRY_COMPARE(server.requestsTo(QStringLiteral("/message")).size(), 1);
    clock.advance(bound - 1);
    QTest::qWait(5);
    QVERIFY(!out.done);
    clock.advance(1);
    QTRY_VERIFY(out.done);
    QVERIFY(!out.result);
    QCOMPARE(out.error, message);
    QTRY_VERIFY(!held->isOpen());
  }

  void refusedAndInvalidUrls_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("contains");
    QTest::newRow("refused") << "REFUSED"
                             << "refused";
    QTest::newRow("not a URL") << "::not a url"
                               << "Invalid URL";
    QTest::newRow("not http") << "ftp://127.0.0.1/sse"
                              << "Invalid URL";
  }
  void refusedAndInvalidUrls() {
    QFETCH(QString, url);
    QFETCH(QString, contains);
    RefusedPort refused;
    url.replace(QStringLiteral("REFUSED"), QStringLiteral("http://127.0.0.1:%1/sse").arg(refused.port()));
    CallOutcome out;
    auto runner = runCall(namesAsJson(McpVoiceClient(url)), &out);
    QTRY_VERIFY(out.done);
    QVERIFY(!out.result);
    QVERIFY2(out.error.contains(contains, Qt::CaseInsensitive), qPrintable(out.error));
  }

  void healthProbe_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("200") << 200 << false << true;
    QTest::newRow("404 counts as there") << 404 << false << true;
    QTest::newRow("500 counts as there") << 500 << false << true;
    QTest::newRow("refused") << 0 << true << false;
  }
  void healthProbe() {
    QFETCH(int, status);
    QFETCH(bool, refused);
    QFETCH(bool, succeeds);
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.canned("GET", QStringLiteral("/box/health"), FakeResponse::text(status, "x"));
    RefusedPort closed;
    const QString base = refused ? QStringLiteral("http://127.0.0.1:%1").arg(closed.port()) : server.baseUrl();
    const SandboxTestClient client(base + QStringLiteral("/box/sse"));
    QCOMPARE(SandboxTestClient::healthUrlOf(client.url()), base + QStringLiteral("/box/health"));
    bool ok = true;
    try {
      await(client.connect());
    } catch (const LegacyMcpError&) {
      ok = false;
    }
    QCOMPARE(ok, succeeds);
  }

  void detection_data() {
    QTest::addColumn<QStringList>("tools");
    QTest::addColumn<QString>("detected");
    QTest::newRow("synthesize_speech") << QStringList{"list_languages", "list_speakers", "synthesize_speech"}
                                       << "synthesize_speech";
    QTest::newRow("say is not") << QStringList{"say"} << "";
    QTest::newRow("speak, any case") << QStringList{"list_languages", "Speak"} << "Speak";
    QTest::newRow("text_to_speech") << QStringList{"text_to_speech"} << "text_to_speech";
    QTest::newRow("tts inside") << QStringList{"read", "run_tts"} << "run_tts";
    QTest::newRow("first match wins") << QStringList{"fast_tts", "speak"} << "fast_tts";
  }
  void detection() {
    QFETCH(QStringList, tools);
    QFETCH(QString, detected);
    FakeHttpServer server;
    QVERIFY(server.listen());
    FakeLegacyMcp mcp(server, QString(), server.baseUrl());
    for (const QString& t : tools) mcp.addTool({.name = t, .handler = [](const Json&) { return Json::object(); }});
    const std::optional<QString> got = await(McpVoiceClient(mcp.sseUrl()).detectTtsTool());
    QCOMPARE(got.value_or(QString()), detected);
  }

  void toolNamesAndSchema() {
    const Json list = json::parse(R"({"tools":[{"name":"list_languages"},"junk",{"name":""},{"x":1},
      {"name":"speak","inputSchema":"none"},
      {"name":"SPEAK_TTS","inputSchema":{"properties":{"speed":{"enum":["a"]},"text":{}}}}]})");
    QCOMPARE(McpVoiceClient::toolNamesIn(list), (QStringList{"list_languages", "speak", "SPEAK_TTS"}));
    QCOMPARE(QString::fromUtf8(json::dump(McpVoiceClient::speechPropsIn(list))),
             QStringLiteral("{\"speed\":{\"enum\":[\"a\"]},\"text\":{}}"));
    QCOMPARE(McpVoiceClient::toolNamesIn(json::parse("{}")), QStringList());
    QVERIFY(McpVoiceClient::speechPropsIn(json::parse("{\"tools\":3}")) == Json::object());
  }

  void speakersLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("speakers");
    QTest::newRow("second line") << "English\nSpeakers:  Anna, , Bernd" << QStringList{"Anna", "Bernd"};
    QTest::newRow("any case, indented") << "  SPEAKERS: x\nspeakers: y" << QStringList{"x"};
    QTest::newRow("none") << "English\nAnna, Bernd" << QStringList{};
    QTest::newRow("empty list") << "speakers:" << QStringList{};
  }
  void speakersLine() {
    QFETCH(QString, text);
    QFETCH(QStringList, speakers);
    QCOMPARE(McpVoiceClient::speakersIn(text), speakers);
  }

  void textOf_data() {
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("text");
    QTest::newRow("first text") << R"({"content":[{"type":"text","text":"hi"},{"text":"no"}]})"
                                << "hi";
    QTest::newRow("no content") << R"({"a":1})"
                                << R"({"a":1})";
    QTest::newRow("null text") << R"({"content":[{"text":null}]})"
                               << R"({"content":[{"text":null}]})";
    QTest::newRow("empty content") << R"({"content":[]})"
                                   << R"({"content":[]})";
  }
  void textOf() {
    QFETCH(QString, result);
    QFETCH(QString, text);
    QCOMPARE(McpVoiceClient::_textOf(json::parse(result.toUtf8())), text);
  }

  void speakArguments_data() {
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("speaker");
    QTest::addColumn<QString>("arguments");
    QTest::newRow("plain") << "{}"
                           << ""
                           << R"({"text":"Hallo","language":"German"})";
    QTest::newRow("speaker") << "{}"
                             << "Eva"
                             << R"({"text":"Hallo","language":"German","speaker":"Eva"})";
    QTest::newRow("settings added, blank and null dropped")
        << R"({"speed":"fast","pitch":"  ","tone":null,"n":2})"
        << ""
        << R"({"text":"Hallo","language":"German","speed":"fast","n":2})";
    QTest::newRow("settings replace named arguments") << R"({"language":"de-DE","speaker":"X"})"
                                                      << "Eva"
                                                      << R"({"text":"Hallo","language":"de-DE","speaker":"X"})";
  }
  void speakArguments() {
    QFETCH(QString, config);
    QFETCH(QString, speaker);
    QFETCH(QString, arguments);
    const SpeakRequest request{.config = json::parse(config.toUtf8()),
                               .language = QStringLiteral("German"),
                               .speaker = speaker,
                               .text = QStringLiteral("Hallo")};
    QCOMPARE(QString::fromUtf8(json::dump(McpVoiceClient::speakArguments(request))), arguments);
  }

  void audioUrl_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");
    QTest::newRow("mid-sentence") << "Saved to https://h:1/a/b.wav (2 s)."
                                  << "https://h:1/a/b.wav";
    QTest::newRow("http, first") << "http://a/1.mp3\nhttp://b/2.mp3"
                                 << "http://a/1.mp3";
    QTest::newRow("none") << "Saved to /tmp/x.wav"
                          << "";
    QTest::newRow("file scheme is none") << "file:///tmp/x.wav"
                                         << "";
  }
  void audioUrl() {
    QFETCH(QString, text);
    QFETCH(QString, url);
    QCOMPARE(McpVoiceClient::audioUrlIn(text).value_or(QString()), url);
  }

  // The voice client against the fake speech server: languages, speakers, speech.
  void voiceClientAgainstFakeServer() {
    FakeHttpServer server;
    QVERIFY(server.listen());
    FakeLegacyMcp mcp(server, QStringLiteral("/voice"), server.baseUrl());
    installVoiceTools(mcp, server);
    const McpVoiceClient client(mcp.sseUrl());
    QCOMPARE(await(client.detectTtsTool()).value_or(QString()), QStringLiteral("speak"));
    QCOMPARE(await(client.listLanguages()), (QStringList{"English", "German", "French"}));
    QCOMPARE(await(client.listSpeakers(QStringLiteral("German"))), (QStringList{"Dieter", "Eva"}));
    QVERIFY(await(client.speakSchemaProps()).contains("speed"));
    const QString url = await(client.speak(
        {.config = Json{{"speed", "fast"}}, .language = "German", .speaker = "Eva", .text = "Hallo", .tool = "speak"}));
    QCOMPARE(url, mcp.baseUrl() + QStringLiteral("/voice/audio/sample.wav"));
    const Json& sent = mcp.requests().last()["params"];
    QCOMPARE(
        QString::fromUtf8(json::dump(sent)),
        QStringLiteral(
            R"({"name":"speak","arguments":{"text":"Hallo","language":"German","speaker":"Eva","speed":"fast"}})"));
    // A failing list is an empty list, not a failure.
    server.close();
    QCOMPARE(await(client.listLanguages()), QStringList());
  }

  void speechWithoutUrlFails() {
    FakeHttpServer server;
    QVERIFY(server.listen());
    FakeLegacyMcp mcp(server, QString(), server.baseUrl());
    mcp.addTool({.name = QStringLiteral("speak"), .handler = [](const Json&) {
                   return FakeLegacyMcp::textResult(QStringLiteral("Saved to /tmp/a.wav"));
                 }});
    try {
      await(McpVoiceClient(mcp.sseUrl()).speak({.language = "English", .text = "x"}));
      QFAIL("no failure");
    } catch (const LegacyMcpError& e) {
      QCOMPARE(e.text(), QStringLiteral("TTS tool returned no audio URL: Saved to /tmp/a.wav"));
    }
  }
};

HV_TEST_GUILESS_MAIN(TestLegacyMcp)
#include "test_legacy_mcp.moc"
