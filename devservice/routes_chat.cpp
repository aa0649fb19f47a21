// Chat: the streamed answer (it echoes the message back as markdown) and the lists
// the first screens read. Later areas extend this from their own files.
//
// Keywords in the message choose a scripted answer, so that every kind of streamed line
// can be tried by hand:
//   "/demo"        stream id, thinking, statuses, a web-search block (JSON and bullet
//                  text), a plan proposal, an hv_ui form, text with line breaks
//                  carried as U+2028, and a closing record
//   "/demo-error"  some text, then a provider error line and the closing record
//   "/demo-setup"  the "no LLM provider configured" error line
//   "/demo-ui"     some text and a UI block with every kind of node and real images
//   "/demo-files"  sandbox charts, files and a mermaid diagram (cloud sandbox mode serves them)
//   "/demo-markdown" every construct of answer prose (headings, table, quote, lists, tasks,
//                  math, emoji, code, a diagram), streamed a few lines at a time
//   "/demo-slow"   a long answer, one word every 150 ms (to try Stop: an abort ends it
//                  with "[ABORTED]" and the closing record)
// One kind of answer each, to look at the transcript's rendering one piece at a time:
//   "/demo-markdown" headings, a code block, a table and math
//   "/demo-mermaid"  a mermaid diagram between two paragraphs
//   "/demo-form"     a UI block (a form with chips, a slider and a send button)
//   "/demo-plan"     a plan proposal
//   "/demo-search"   a web search with its sources, then the answer citing them
//   "/demo-gallery"  three sandbox charts on lines of their own
//   "/demo-sandbox"  a sandbox file named in the text
//   "/demo-think"    reasoning between think tags, then the answer
//   "/demo-fast"     a long answer streamed fast (about 5,000 words a second)
//   "/demo-long [KB]" a long answer of prose, code in several languages, tables and TeX
//                  (the answer benchmarks' generator; 50 KB unless a size is given, at
//                  most 800), in 16 KB pieces
//   "/demo-hostile <class>"  a hostile answer (deep nesting, a 10 MB line, 100,000 table
//                  rows, floods of formulas or images, ...; see tests/support/hostile_answers.h)
//                  at the size that once crashed or blocked the app, in 64 KB pieces;
//                  without a known class, the list of classes

#include "answer_corpus.h"
#include "dev_chat_store.h"
#include "dev_service.h"
#include "dev_ui_kit_demo.h"
#include "hostile_answers.h"

#include <QDateTime>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <memory>
#include <optional>

namespace hv::dev {
namespace {

// A line break inside a streamed line travels as U+2028.
QByteArray encodeLine(const QString& text) {
  QString t = text;
  t.replace(QLatin1Char('\n'), QChar(0x2028));
  return t.toUtf8() + '\n';
}

/// Sends a word-by-word answer piece by piece, and cuts it short with "[ABORTED]" and
/// the closing record when the client asks to abort it (as the service does).
class AnswerPump : public std::enable_shared_from_this<AnswerPump> {
 public:
  AnswerPump(QString streamId, std::vector<test::StreamChunk> chunks, QByteArray done)
      : streamId_(std::move(streamId)), chunks_(std::move(chunks)), done_(std::move(done)) {}

  void start(std::shared_ptr<test::StreamWriter> writer) {
    writer_ = std::move(writer);
    std::weak_ptr<AnswerPump> weak = weak_from_this();
    DevChatStore::instance().streamAborts[streamId_] = [weak] {
      if (auto pump = weak.lock()) pump->abort();
    };
    step();
  }

 private:
  void step() {
    if (ended_) return;
    if (!writer_->isOpen()) return end();
    if (next_ >= chunks_.size()) {
      writer_->write(done_);
      return end();
    }
    const test::StreamChunk& chunk = chunks_[next_++];
    writer_->write(chunk.bytes);
    QTimer::singleShot(chunk.pauseMs, writer_.get(), [self = shared_from_this()] { self->step(); });
  }
  void abort() {
    if (ended_) return;
    if (writer_->isOpen()) {
      writer_->write("[ABORTED]\n");
      writer_->write(done_);
    }
    end();
  }
  void end() {
    ended_ = true;
    if (writer_->isOpen()) writer_->finish();
    DevChatStore::instance().streamAborts.erase(streamId_);
  }

  QString streamId_;
  std::vector<test::StreamChunk> chunks_;
  QByteArray done_;
  std::shared_ptr<test::StreamWriter> writer_;
  size_t next_ = 0;
  bool ended_ = false;
};

// Every kind of line the chat stream knows, in the order a real answer might send them.
std::vector<test::StreamChunk> demoAnswer(const QString& sessionId) {
  std::vector<test::StreamChunk> chunks;
  const auto line = [&chunks](const QByteArray& bytes, int pauseMs = 60) { chunks.push_back({bytes + '\n', pauseMs}); };
  line("[STREAM_ID]dev-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8());
  for (const char* t : {"The user wants a tour. ", "I will show every kind of line ", "the stream can carry."})
    line(QByteArray("data: [THINKING] ") + t, 120);
  line("[STATUS]🔎 Searching the web", 300);
  const Json search = {{"summary", "Two sources about streamed answers"},
                       {"sources", Json::array({{{"title", "Line-oriented streams"},
                                                 {"url", "https://example.com/streams"},
                                                 {"snippet", "Each line is a token, an event or a record."}},
                                                {{"title", "Unicode line separators"},
                                                 {"url", "https://example.com/u2028"},
                                                 {"snippet", "U+2028 carries a line break inside one line."}}})}};
  line(json::dump(search));
  line("• Streaming basics [Streams explained](https://example.com/basics)  • Line breaks  Source: example.com");
  line("[STATUS]📝 Creating plan", 300);
  for (const QString& word :
       QStringLiteral("## A demo answer\n\nHere is some **markdown** with a list:\n\n- one\n- two\n\n")
           .split(QLatin1Char(' ')))
    line("data: " + encodeLine(word + QLatin1Char(' ')).chopped(1), 40);
  line("data: " + encodeLine(QStringLiteral("```cpp\nint main() { return 0; }\n```\n\n")).chopped(1));
  const Json plan = {{"__type", "plan_execution_proposal"},
                     {"title", "Ship the demo"},
                     {"planId", "plan-demo-1"},
                     {"projectId", "__default__"}};
  line(json::dump(plan), 200);
  const Json form = {
      {"__type", "hv_ui"},
      {"widget", "card"},
      {"title", "How did this demo feel?"},
      {"children",
       Json::array({{{"widget", "text"}, {"content", "Pick what you liked."}},
                    {{"widget", "chip_group"}, {"id", "liked"}, {"options", Json::array({"tokens", "cards", "forms"})}},
                    {{"widget", "button"}, {"label", "Send"}, {"action", "send:I liked {liked}"}}})}};
  line(json::dump(form), 200);
  line("[STATUS]✅ Task saved", 200);
  const Json done = {{"sessionId", sessionId.toStdString()},
                     {"messageId", "m-user"},
                     {"agentMessageId", "m-agent"},
                     {"contextUsed", 4200},
                     {"contextWindow", 128000},
                     {"warnLevel", "ok"}};
  line("[DONE]" + json::dump(done), 0);
  return chunks;
}

/// A scripted answer of `pieces` (each a streamed line; text lines carry their breaks as
/// U+2028), recorded in the session as `stored`.
test::FakeResponse scriptedAnswer(const QString& sessionId, const QString& message, const QString& stored,
                                  const Json& body, const std::vector<test::StreamChunk>& pieces) {
  DevChatStore::instance().recordExchange(sessionId, message, stored, json::text(body, "agentName"),
                                          json::text(body, "projectId"));
  std::vector<test::StreamChunk> chunks;
  chunks.push_back({"[STREAM_ID]dev-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8() + "\n", 30});
  chunks.insert(chunks.end(), pieces.begin(), pieces.end());
  const Json done = {{"sessionId", sessionId.toStdString()},
                     {"messageId", "m-user"},
                     {"agentMessageId", "m-agent"},
                     {"contextUsed", 2400},
                     {"contextWindow", 128000},
                     {"warnLevel", "ok"}};
  chunks.push_back({"[DONE]" + json::dump(done) + '\n', 0});
  return test::FakeResponse::scripted(200, chunks, "text/event-stream");
}

/// `text` word by word, `pauseMs` apart.
std::vector<test::StreamChunk> words(const QString& text, int pauseMs = 25) {
  std::vector<test::StreamChunk> out;
  const QStringList parts = text.split(QLatin1Char(' '));
  for (int i = 0; i < parts.size(); ++i)
    out.push_back({encodeLine(parts[i] + (i + 1 < parts.size() ? QStringLiteral(" ") : QString())), pauseMs});
  return out;
}

/// The answers of the one-piece demo keywords; none for another message.
std::optional<test::FakeResponse> pieceDemo(const QString& message, const QString& sessionId, const Json& body,
                                            const QString& baseUrl) {
  const auto has = [&message](const char* keyword) { return message.contains(QLatin1String(keyword)); };
  if (has("/demo-markdown")) {
    const QString text = QStringLiteral(
        "## Reading a header\n\nThe importer reads the **first line** and stops at the first empty one:\n\n"
        "```python\ndef read_header(lines):\n    for line in lines:\n        if not line.strip():\n"
        "            break\n        yield line.split(\":\", 1)\n```\n\n"
        "| field | kind | required |\n|---|---|---|\n| name | text | yes |\n| size | number | no |\n\n"
        "The cost grows as $O(n)$ in the number of lines, and the mean is\n\n"
        "$$\\bar{x} = \\frac{1}{n}\\sum_{i=1}^{n} x_i$$\n\nThat is all.");
    return scriptedAnswer(sessionId, message, text, body, words(text));
  }
  if (has("/demo-mermaid")) {
    const QString text = QStringLiteral(
        "Here is how a message travels:\n\n```mermaid\nsequenceDiagram\n  User->>App: Enter\n"
        "  App->>Service: POST /chat/stream\n  Service-->>App: tokens\n  App-->>User: answer\n```\n\n"
        "Each arrow is one hop.");
    return scriptedAnswer(sessionId, message, text, body, words(text));
  }
  if (has("/demo-form")) {
    const QString text = QStringLiteral("Tell me what you need:");
    const QByteArray block = json::dump(demoUiBlock(baseUrl));
    return scriptedAnswer(sessionId, message, text + QStringLiteral("\n") + QString::fromUtf8(block), body,
                          {{encodeLine(text), 40}, {block + '\n', 40}});
  }
  if (has("/demo-plan")) {
    const Json plan = {{"__type", "plan_execution_proposal"},
                       {"title", "Import the customer list"},
                       {"planId", "plan-demo-import"},
                       {"projectId", "__default__"},
                       {"summary", "Read the CSV, check each row and write the clean rows to the database."}};
    const QByteArray line = json::dump(plan);
    return scriptedAnswer(sessionId, message, QString::fromUtf8(line), body, {{line + '\n', 60}});
  }
  if (has("/demo-search")) {
    const Json search = {{"summary", "Three sources about line-oriented streams"},
                         {"sources", Json::array({{{"title", "Line-oriented streams"},
                                                   {"url", "https://example.com/streams"},
                                                   {"snippet", "Each line is a token, an event or a record."}},
                                                  {{"title", "Unicode line separators"},
                                                   {"url", "https://example.com/u2028"},
                                                   {"snippet", "U+2028 carries a line break inside one line."}},
                                                  {{"title", "Back-pressure in readers"},
                                                   {"url", "https://example.org/back-pressure"},
                                                   {"snippet", "Read as fast as the consumer keeps up."}}})}};
    const QString text = QStringLiteral(
        "A stream sends one record per line [1], and a break inside a line travels as U+2028 [2]. "
        "Readers keep up by reading only what the view can take [3].\n\nSources:\n"
        "1. [Line-oriented streams](https://example.com/streams)\n2. [Unicode line "
        "separators](https://example.com/u2028)\n"
        "3. [Back-pressure in readers](https://example.org/back-pressure)");
    std::vector<test::StreamChunk> pieces{{"[STATUS]🔎 Searching the web\n", 300}, {json::dump(search) + '\n', 200}};
    const auto rest = words(text);
    pieces.insert(pieces.end(), rest.begin(), rest.end());
    return scriptedAnswer(sessionId, message, text, body, pieces);
  }
  if (has("/demo-gallery")) {
    const QString text = QStringLiteral(
        "Three charts of the week:\n\n![Chart 1](/files/charts/chart-1.png)\n\n"
        "![Chart 2](/files/charts/chart-2.png)\n\n![Chart 3](/files/charts/chart-3.png)");
    return scriptedAnswer(sessionId, message, text, body, {{encodeLine(text), 40}});
  }
  if (has("/demo-sandbox")) {
    const QString text = QStringLiteral("I wrote the cleaned rows to /files/report.csv — open it or save it.");
    return scriptedAnswer(sessionId, message, text, body, words(text));
  }
  if (has("/demo-think")) {
    const QString reasoning = QStringLiteral(
        "The user asks why the import is slow. The reader parses every line twice: once to count, "
        "once to read. One pass is enough.");
    const QString answer = QStringLiteral("The import reads the file **twice**. Reading it once halves the time.");
    std::vector<test::StreamChunk> pieces{{encodeLine(QStringLiteral("<think>")), 40}};
    for (const auto& piece : words(reasoning, 60)) pieces.push_back(piece);
    pieces.push_back({encodeLine(QStringLiteral("</think>\n\n")), 200});
    for (const auto& piece : words(answer, 40)) pieces.push_back(piece);
    return scriptedAnswer(sessionId, message,
                          QStringLiteral("<think>") + reasoning + QStringLiteral("</think>\n\n") + answer, body,
                          pieces);
  }
  if (has("/demo-hostile")) {
    const qsizetype at = message.indexOf(QLatin1String("/demo-hostile"));
    const QString name = message.mid(at + 13).trimmed().section(QLatin1Char(' '), 0, 0);
    const test::HostileAnswerClass* c = test::hostileAnswerClass(name);
    QString text;
    if (!c) {
      text = QStringLiteral("Say `/demo-hostile <class>` with one of:\n\n");
      for (const test::HostileAnswerClass& k : test::hostileAnswerClasses())
        text += QStringLiteral("- `%1`\n").arg(QLatin1String(k.name));
    } else {
      text = c->make(c->size);
    }
    std::vector<test::StreamChunk> pieces;
    for (qsizetype i = 0; i < text.size(); i += 65536) pieces.push_back({encodeLine(text.mid(i, 65536)), 5});
    return scriptedAnswer(sessionId, message, text, body, pieces);
  }
  if (has("/demo-long")) {
    const qsizetype at = message.indexOf(QLatin1String("/demo-long"));
    bool ok = false;
    const int kb = message.mid(at + 10).trimmed().section(QLatin1Char(' '), 0, 0).toInt(&ok);
    const QString text = test::generatedAnswer(qsizetype(ok && kb > 0 ? std::min(kb, 800) : 50) * 1024);
    std::vector<test::StreamChunk> pieces;
    for (qsizetype i = 0; i < text.size(); i += 16384) pieces.push_back({encodeLine(text.mid(i, 16384)), 20});
    return scriptedAnswer(sessionId, message, text, body, pieces);
  }
  if (has("/demo-fast")) {
    // About 5,000 words a second: lines of 25 words every 5 ms.
    QString stored;
    std::vector<test::StreamChunk> pieces;
    for (int paragraph = 1; paragraph <= 120; ++paragraph) {
      QString text = QStringLiteral("**Part %1.** ").arg(paragraph);
      for (int w = 0; w < 100; ++w) text += QStringLiteral("word%1 ").arg(w);
      text += QStringLiteral("\n\n");
      stored += text;
      const QStringList parts = text.split(QLatin1Char(' '));
      for (int i = 0; i < parts.size(); i += 25)
        pieces.push_back({encodeLine(parts.mid(i, 25).join(QLatin1Char(' ')) + QLatin1Char(' ')), 5});
    }
    return scriptedAnswer(sessionId, message, stored, body, pieces);
  }
  return std::nullopt;
}

void installChatModule(DevContext& ctx) {
  ctx.server.route("POST", "/api/v1/chat/stream", [baseUrl = ctx.baseUrl](const test::FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto body = json::tryParse(r.body);
    if (!body || !body->is_object()) return test::FakeResponse::json(400, Json{{"message", "Bad request"}});
    const QString message = json::text(*body, "message");
    const QString sessionId = json::text(*body, "sessionId").isEmpty()
                                  ? QUuid::createUuid().toString(QUuid::WithoutBraces)
                                  : json::text(*body, "sessionId");
    const QString answer =
        QStringLiteral("**You said:**\n\n> %1\n\nThis answer comes from the local development service.")
            .arg(message.toHtmlEscaped());
    if (auto piece = pieceDemo(message, sessionId, *body, baseUrl)) return std::move(*piece);
    if (message.contains(QLatin1String("/demo-setup")))
      return test::FakeResponse::scripted(
          200, {{"[ERROR] LLM_PROVIDER_NOT_CONFIGURED: add a provider in Settings\n", 100}}, "text/event-stream");
    if (message.contains(QLatin1String("/demo-error"))) {
      return test::FakeResponse::scripted(
          200,
          {{"[STREAM_ID]dev-err\n", 50},
           {"data: Starting the answer…\n", 200},
           {"[ERROR] The model provider timed out (demo)\n", 50},
           {"[DONE]" + json::dump(Json{{"sessionId", sessionId.toStdString()}}) + "\n", 0}},
          "text/event-stream");
    }
    if (message.contains(QLatin1String("/demo-markdown"))) {
      const QString text = QStringLiteral(
          "# Heading one\n## Heading two\n### Heading three\n#### Heading four\n##### Heading five\n"
          "###### Heading six\n\nA paragraph with **strong**, *emphasis*, ~~struck~~ text, `inline code`, "
          "a [link](https://example.org) and :tada: emoji. Inline math $e^{i\\pi} + 1 = 0$ stays in the "
          "line.\n\n$$\\int_0^1 x^2\\,dx = \\frac{1}{3}$$\n\n> A quote worth repeating.\n\n"
          "- first point\n- second point\n  1. nested one\n  2. nested two\n- [x] a finished task\n"
          "- [ ] an open task\n\n| Setting | Value |\n|:--|--:|\n| retries | 3 |\n| timeout | 10 s |\n\n"
          "---\n\n```python\ndef greet(name):\n\treturn f\"hello {name}\"\n```\n\n"
          "Run `ls -la` or:\n\n```\nmake run\n```\n\n```mermaid\ngraph LR\n  Ask --> Answer\n```\n\n"
          "The numbers are in /files/report.csv.\n");
      DevChatStore::instance().recordExchange(sessionId, message, text, json::text(*body, "agentName"),
                                              json::text(*body, "projectId"));
      std::vector<test::StreamChunk> chunks{{"[STREAM_ID]dev-markdown\n", 30}};
      // A few lines at a time, so that the body can be watched growing.
      const QStringList lines = text.split(QLatin1Char('\n'));
      for (qsizetype i = 0; i < lines.size(); i += 3) {
        QString piece = lines.mid(i, 3).join(QLatin1Char('\n'));
        if (i + 3 < lines.size()) piece += QLatin1Char('\n');
        chunks.push_back({encodeLine(piece), 120});
      }
      const Json done = {
          {"sessionId", sessionId.toStdString()}, {"messageId", "m-user"}, {"agentMessageId", "m-agent"}};
      chunks.push_back({"[DONE]" + json::dump(done) + '\n', 0});
      return test::FakeResponse::scripted(200, std::move(chunks), "text/event-stream");
    }
    if (message.contains(QLatin1String("/demo-files"))) {
      // Sandbox files as an agent names them: three charts on lines of their own (a
      // gallery), two files (cards) and a diagram. In cloud sandbox mode they are served by
      // routes_sandbox_files.cpp.
      const QString text = QStringLiteral(
          "Here are the charts I made:\n\n![Chart 1](/files/charts/chart-1.png)\n\n"
          "![Chart 2](/files/charts/chart-2.png)\n\n![Chart 3](/files/charts/chart-3.png)\n\n"
          "The numbers are in /files/report.csv and my notes in /files/notes.md.\n\n"
          "```mermaid\ngraph LR\n  Data --> Chart --> Report\n```\n");
      DevChatStore::instance().recordExchange(sessionId, message, text, json::text(*body, "agentName"),
                                              json::text(*body, "projectId"));
      const Json done = {
          {"sessionId", sessionId.toStdString()}, {"messageId", "m-user"}, {"agentMessageId", "m-agent"}};
      return test::FakeResponse::scripted(
          200, {{"[STREAM_ID]dev-files\n", 30}, {encodeLine(text), 40}, {"[DONE]" + json::dump(done) + '\n', 0}},
          "text/event-stream");
    }
    if (message.contains(QLatin1String("/demo-ui"))) {
      const QString text = QStringLiteral("Here are a few choices:");
      const QByteArray block = json::dump(demoUiBlock(baseUrl));
      DevChatStore::instance().recordExchange(sessionId, message,
                                              text + QStringLiteral("\n\n") + QString::fromUtf8(block),
                                              json::text(*body, "agentName"), json::text(*body, "projectId"));
      const Json done = {
          {"sessionId", sessionId.toStdString()}, {"messageId", "m-user"}, {"agentMessageId", "m-agent"}};
      return test::FakeResponse::scripted(200,
                                          {{"[STREAM_ID]dev-ui\n", 30},
                                           {encodeLine(text + QStringLiteral("\n\n")), 40},
                                           {block + '\n', 40},
                                           {"[DONE]" + json::dump(done) + '\n', 0}},
                                          "text/event-stream");
    }
    const bool slow = message.contains(QLatin1String("/demo-slow"));
    const QString agentName = json::text(*body, "agentName");
    const QString projectId = json::text(*body, "projectId");
    if (message.contains(QLatin1String("/demo")) && !slow) {
      DevChatStore::instance().recordExchange(
          sessionId, message, QStringLiteral("## A demo answer\n\nEvery kind of streamed line."), agentName, projectId);
      return test::FakeResponse::scripted(200, demoAnswer(sessionId), "text/event-stream");
    }
    DevChatStore::instance().recordExchange(sessionId, message, answer, agentName, projectId);
    std::vector<test::StreamChunk> chunks;
    const QString streamId = QStringLiteral("dev-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    chunks.push_back({"[STREAM_ID]" + streamId.toUtf8() + "\n", 30});
    chunks.push_back({"[STATUS]Thinking about it\n", 150});
    // Word by word, like a model.
    QStringList words = answer.split(QLatin1Char(' '));
    if (slow)
      for (int i = 0; i < 12; ++i)
        words += QStringLiteral("This is a slow answer so that Stop can be tried. ").split(QLatin1Char(' '));
    for (int i = 0; i < words.size(); ++i)
      chunks.push_back(
          {encodeLine(words[i] + (i + 1 < words.size() ? QStringLiteral(" ") : QString())), slow ? 150 : 40});
    Json done = {{"sessionId", sessionId.toStdString()},
                 {"messageId", "m-user"},
                 {"agentMessageId", "m-agent"},
                 {"contextUsed", 1200},
                 {"contextWindow", 128000},
                 {"warnLevel", "ok"}};
    auto pump = std::make_shared<AnswerPump>(streamId, std::move(chunks), "[DONE]" + json::dump(done) + "\n");
    return test::FakeResponse::manual(
        200, [pump](std::shared_ptr<test::StreamWriter> writer) { pump->start(std::move(writer)); },
        "text/event-stream");
  });
}

const bool chatRegistered = registerModule("chat", installChatModule);

}  // namespace
}  // namespace hv::dev
