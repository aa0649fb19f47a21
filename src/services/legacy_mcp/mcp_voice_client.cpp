#include "services/legacy_mcp/mcp_voice_client.h"

#include "services/legacy_mcp/legacy_mcp_transport.h"

#include <QRegularExpression>

namespace hv {

namespace {

QString textForm(const Json& value) {
  return value.is_string() ? json::toQ(value.get<std::string>()) : QString::fromUtf8(json::dump(value));
}

}  // namespace

McpVoiceClient::McpVoiceClient(QString sseUrl, Clock* clock, qint64 boundMs)
    : url_(std::move(sseUrl)), clock_(clock), boundMs_(boundMs) {}

QCoro::Task<Json> McpVoiceClient::_rpc(QString method, Json params) const {
  LegacyMcpCallOptions options{.sseUrl = url_,
                               .method = method,
                               .params = params.is_object() ? std::move(params) : Json::object(),
                               .boundMs = boundMs_,
                               .timeoutMessage = QStringLiteral("MCP \"%1\" timed out").arg(method),
                               .clock = clock_};
  Json result = co_await legacyMcpCall(std::move(options));
  co_return result;
}

QCoro::Task<Json> McpVoiceClient::_callTool(QString name, Json arguments) const {
  Json params = Json::object();
  params["name"] = json::toStd(name);
  params["arguments"] = arguments.is_object() ? std::move(arguments) : Json::object();
  const McpVoiceClient self = *this;  // the call may outlive the caller's client
  const QString method = QStringLiteral("tools/call");
  Json result = co_await self._rpc(method, std::move(params));
  co_return result;
}

QStringList McpVoiceClient::toolNamesIn(const Json& result) {
  QStringList names;
  const auto tools = result.find("tools");
  if (tools == result.end() || !tools->is_array()) return names;
  for (const Json& tool : *tools) {
    if (!tool.is_object()) continue;
    const auto name = tool.find("name");
    const QString text = name == tool.end() || name->is_null() ? QString() : textForm(*name);
    if (!text.isEmpty()) names.append(text);
  }
  return names;
}

Json McpVoiceClient::speechPropsIn(const Json& result) {
  const auto tools = result.find("tools");
  if (tools == result.end() || !tools->is_array()) return Json::object();
  for (const Json& tool : *tools) {
    if (!tool.is_object()) continue;
    const auto name = tool.find("name");
    if (name == tool.end() || name->is_null() || !looksLikeTtsTool(textForm(*name))) continue;
    const auto schema = tool.find("inputSchema");
    if (schema == tool.end() || !schema->is_object()) continue;
    const auto props = schema->find("properties");
    if (props != schema->end() && props->is_object()) return *props;
  }
  return Json::object();
}

QCoro::Task<QStringList> McpVoiceClient::listToolNames() const {
  const McpVoiceClient self = *this;
  Json params = Json::object();
  const QString method = QStringLiteral("tools/list");
  const Json result = co_await self._rpc(method, std::move(params));
  co_return toolNamesIn(result);
}

bool McpVoiceClient::looksLikeTtsTool(const QString& name) {
  const QString lower = name.toLower();
  return lower == QLatin1String("speak") || lower == QLatin1String("text_to_speech") ||
         lower.contains(QLatin1String("speech")) || lower.contains(QLatin1String("tts"));
}

QCoro::Task<std::optional<QString>> McpVoiceClient::detectTtsTool() const {
  const McpVoiceClient self = *this;
  const QStringList names = co_await self.listToolNames();
  for (const QString& name : names)
    if (looksLikeTtsTool(name)) co_return name;
  co_return std::nullopt;
}

QCoro::Task<Json> McpVoiceClient::speakSchemaProps() const {
  const McpVoiceClient self = *this;
  Json params = Json::object();
  const QString method = QStringLiteral("tools/list");
  const Json result = co_await self._rpc(method, std::move(params));
  co_return speechPropsIn(result);
}

QString McpVoiceClient::_textOf(const Json& result) {
  const auto content = result.find("content");
  if (content != result.end() && content->is_array() && !content->empty() && content->front().is_object()) {
    const Json& first = content->front();
    const auto text = first.find("text");
    if (text != first.end() && !text->is_null()) return textForm(*text);
  }
  return QString::fromUtf8(json::dump(result));
}

QStringList McpVoiceClient::_lines(const QString& text) {
  QStringList out;
  for (const QString& line : text.split(u'\n')) {
    const QString trimmed = line.trimmed();
    if (!trimmed.isEmpty()) out.append(trimmed);
  }
  return out;
}

QCoro::Task<QStringList> McpVoiceClient::listLanguages() const {
  const McpVoiceClient self = *this;
  const QString tool = QStringLiteral("list_languages");
  Json arguments = Json::object();
  try {
    const Json result = co_await self._callTool(tool, std::move(arguments));
    co_return _lines(_textOf(result));
  } catch (const std::exception&) {
    // No list: the panel lets the user type the language.
  }
  co_return QStringList();
}

QStringList McpVoiceClient::speakersIn(const QString& text) {
  for (const QString& line : text.split(u'\n')) {
    const QString trimmed = line.trimmed();
    if (!trimmed.toLower().startsWith(QLatin1String("speakers:"))) continue;
    QStringList speakers;
    for (const QString& part : trimmed.mid(trimmed.indexOf(u':') + 1).trimmed().split(u',')) {
      const QString name = part.trimmed();
      if (!name.isEmpty()) speakers.append(name);
    }
    return speakers;
  }
  return {};
}

QCoro::Task<QStringList> McpVoiceClient::listSpeakers(QString language) const {
  const McpVoiceClient self = *this;
  const QString tool = QStringLiteral("list_speakers");
  Json arguments = Json::object();
  arguments["language"] = json::toStd(language);
  try {
    const Json result = co_await self._callTool(tool, std::move(arguments));
    co_return speakersIn(_textOf(result));
  } catch (const std::exception&) {
    // No list: only the server's default voice can be chosen.
  }
  co_return QStringList();
}

Json McpVoiceClient::speakArguments(const SpeakRequest& request) {
  Json arguments = Json::object();
  arguments["text"] = json::toStd(request.text);
  arguments["language"] = json::toStd(request.language);
  if (!request.speaker.isEmpty()) arguments["speaker"] = json::toStd(request.speaker);
  if (request.config.is_object()) {
    for (const auto& [key, value] : request.config.items()) {
      if (value.is_null() || textForm(value).trimmed().isEmpty()) continue;
      arguments[key] = value;
    }
  }
  return arguments;
}

std::optional<QString> McpVoiceClient::audioUrlIn(const QString& text) {
  static const QRegularExpression url(QStringLiteral("https?://\\S+"));
  const QRegularExpressionMatch match = url.match(text);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(0);
}

QCoro::Task<QString> McpVoiceClient::speak(SpeakRequest request) const {
  const McpVoiceClient self = *this;
  Json arguments = speakArguments(request);
  const QString tool = request.tool.isEmpty() ? QStringLiteral("speak") : request.tool;
  const Json result = co_await self._callTool(tool, std::move(arguments));
  const QString text = _textOf(result);
  const std::optional<QString> audio = audioUrlIn(text);
  if (!audio) throw LegacyMcpError(QStringLiteral("TTS tool returned no audio URL: %1").arg(text).toStdString());
  co_return *audio;
}

}  // namespace hv
