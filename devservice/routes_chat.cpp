// Chat: the streamed answer (it echoes the message back as markdown) and the lists
// the first screens read. Later areas extend this from their own files.

#include "dev_service.h"

#include <QDateTime>
#include <QUuid>

namespace hv::dev {
namespace {

// A line break inside a streamed line travels as U+2028.
QByteArray encodeLine(const QString& text) {
  QString t = text;
  t.replace(QLatin1Char('\n'), QChar(0x2028));
  return t.toUtf8() + '\n';
}

void install(DevContext& ctx) {
  ctx.server.route("POST", "/api/v1/chat/stream", [](const test::FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto body = json::tryParse(r.body);
    if (!body || !body->is_object()) return test::FakeResponse::json(400, Json{{"message", "Bad request"}});
    const QString message = json::text(*body, "message");
    const QString sessionId = json::text(*body, "sessionId").isEmpty()
                                  ? QUuid::createUuid().toString(QUuid::WithoutBraces)
                                  : json::text(*body, "sessionId");
    const QString answer = QStringLiteral("**You said:**\n\n> %1\n\nThis answer comes from the local development service.")
                               .arg(message.toHtmlEscaped());
    std::vector<test::StreamChunk> chunks;
    chunks.push_back({"[STREAM_ID]dev-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8() + "\n", 30});
    chunks.push_back({"[STATUS]Thinking about it\n", 150});
    // Word by word, like a model.
    const QStringList words = answer.split(QLatin1Char(' '));
    for (int i = 0; i < words.size(); ++i)
      chunks.push_back({encodeLine(words[i] + (i + 1 < words.size() ? QStringLiteral(" ") : QString())), 40});
    Json done = {{"sessionId", sessionId.toStdString()}, {"messageId", "m-user"}, {"agentMessageId", "m-agent"},
                 {"contextUsed", 1200}, {"contextWindow", 128000}, {"warnLevel", "ok"}};
    chunks.push_back({"[DONE]" + json::dump(done) + "\n", 0});
    return test::FakeResponse::scripted(200, std::move(chunks), "text/event-stream");
  });
}

const bool registered = registerModule("chat", install);

}  // namespace
}  // namespace hv::dev
