#include "api/chat_stream_reader.h"

#include "core/log.h"

#include <algorithm>
#include <cstring>

namespace hv {

StreamError StreamError::failure(QString text) {
  StreamError e;
  e.text_ = std::move(text);
  return e;
}

QString StreamError::toString() const { return api_ ? api_->toString() : text_; }

namespace {

QString sizeText(qint64 bytes) {
  if (bytes >= 1024 * 1024) return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
  if (bytes >= 1024) return QStringLiteral("%1 KB").arg(bytes / 1024);
  return QStringLiteral("%1 bytes").arg(bytes);
}

}  // namespace

namespace ViRoZedi {

namespace {

constexpr QChar kLineSeparator(0x2028);
constexpr QChar kBullet(0x2022);

qsizetype firstNonSpace(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  return i;
}

QString trimmedLeft(const QString& text) { return text.mid(firstNonSpace(text)); }

// Rule 8: a line that looks like a JSON object. False when it is not one after all,
// or anything inside fails; the caller then hands the line on as text.
bool classifyJsonLine(const QString& line, const StreamLineHandlers& h) {
  try {
    const Json obj = json::parse(line.toUtf8());
    if (!obj.is_object()) return false;
    const auto type = obj.find("__type");
    if (type != obj.end() && type->is_string()) {
      const std::string& t = type->get_ref<const std::string&>();
      if (t == "plan_execution_proposal") {
        if (h.onPlanConfirm) h.onPlanConfirm(obj);
        return true;
      }
      if (t == "hv_ui") {
        if (h.onUiPayload) h.onUiPayload(obj);
        return true;
      }
    }
    if (obj.contains("summary") && obj.contains("sources")) {
      const WebSearchResult result = WebSearchResult::fromJson(obj);
      if (h.onWebSearch) h.onWebSearch(result);
      return true;
    }
    return false;
  } catch (...) {
    // Not JSON, not an object, a wrong type inside, or the callback itself failed:
    // the service meant it as text.
    return false;
  }
}

}  // namespace

QString _decodeSseNewlines(const QString& text) {
  if (!text.contains(kLineSeparator)) return text;
  QString out = text;
  out.replace(kLineSeparator, QLatin1Char('\n'));
  return out;
}

const QRegularExpression& _mdLinkRegex() {
  static const QRegularExpression re(QStringLiteral(R"(\[([^\]]+)\]\((https?://[^)]+)\))"));
  return re;
}

bool _isPlainTextWebSearch(const QString& text) {
  static const QRegularExpression anyLink(QStringLiteral(R"(\[.+?\]\(https?://[^)]+\))"));
  const QString t = trimmedLeft(text);
  if (!t.startsWith(kBullet)) return false;
  return t.contains(QLatin1String("Source:")) || anyLink.match(t).hasMatch();
}

WebSearchResult _parsePlainTextWebSearch(const QString& text) {
  static const QRegularExpression entrySplit(QStringLiteral(R"(\s{2,}(?=•))"),
                                             QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression sourcePart(QStringLiteral(R"(\s{2,}Source:)"),
                                             QRegularExpression::UseUnicodePropertiesOption);
  constexpr qsizetype kMaxSnippet = 300;

  WebSearchResult result;
  for (QString entry : text.split(entrySplit)) {
    entry = entry.trimmed();
    if (entry.isEmpty()) continue;
    if (entry.startsWith(kBullet)) entry = entry.mid(1).trimmed();

    // The last markdown link of the entry is its source.
    QRegularExpressionMatch link;
    auto links = _mdLinkRegex().globalMatch(entry);
    while (links.hasNext()) link = links.next();
    if (link.hasMatch()) {
      QString snippet = entry.left(link.capturedStart()).trimmed();
      if (snippet.size() > kMaxSnippet) snippet = snippet.left(kMaxSnippet) + QChar(0x2026);
      result.sources.push_back({link.captured(1).trimmed(), link.captured(2).trimmed(), snippet});
      continue;
    }
    const auto source = sourcePart.match(entry);
    if (source.hasMatch()) {
      const QString title = entry.left(source.capturedStart()).trimmed();
      if (title.isEmpty()) continue;
      result.sources.push_back({title, QString(), entry.mid(source.capturedEnd()).trimmed()});
      continue;
    }
    result.sources.push_back({entry, QString(), QString()});
  }

  QString summary;
  for (const auto& s : result.sources) {
    summary += QStringLiteral("• ") + s.title + QLatin1Char('\n');
    if (!s.url.isEmpty()) summary += s.url + QLatin1Char('\n');
    summary += QLatin1Char('\n');
  }
  qsizetype end = summary.size();
  while (end > 0 && summary[end - 1].isSpace()) --end;
  summary.truncate(end);
  result.summary = summary;
  return result;
}

void _processStreamData(const QString& line, const StreamLineHandlers& h) {
  if (line.startsWith(QLatin1Char('['))) {
    if (line.startsWith(QLatin1String("[STREAM_ID]"))) {
      if (h.onStreamId) h.onStreamId(line.mid(11).trimmed());
      return;
    }
    if (line.startsWith(QLatin1String("[ABORTED]"))) {
      if (h.onAborted) h.onAborted();
      return;
    }
    if (line.startsWith(QLatin1String("[DONE]"))) {
      // Only kept here: the end of the body delivers the last record that came.
      const QString rest = line.mid(6).trimmed();
      if (!rest.startsWith(QLatin1Char('{'))) return;
      try {
        AgentResponse record = AgentResponse::fromJson(json::parse(rest.toUtf8()));
        if (h.setPending) h.setPending(std::move(record));
      } catch (const std::exception& e) {
        hvLog("Streaming") << "Error parsing [DONE] JSON: " << e.what();
      }
      return;
    }
    if (line.startsWith(QLatin1String("[THINKING] "))) {
      if (h.onThinkingToken) h.onThinkingToken(_decodeSseNewlines(line.mid(11)));
      return;
    }
    if (line.startsWith(QLatin1String("[STATUS]"))) {
      if (h.onStatus) h.onStatus(line.mid(8).trimmed());
      return;
    }
    if (line == QLatin1String("[RESCUE_DELEGATION]")) {
      if (h.onStatus) h.onStatus(line);
      return;
    }
    if (line.startsWith(QLatin1String("[ERROR]"))) {
      // The exchange goes on: the end of the body still ends it as done.
      const QString rest = line.mid(7).trimmed();
      if (h.onError) {
        if (rest.startsWith(QLatin1String("LLM_PROVIDER_NOT_CONFIGURED")))
          h.onError(ApiException(QStringLiteral("LLM_PROVIDER_NOT_CONFIGURED"), 428, rest));
        else
          h.onError(ApiException(QStringLiteral("PROVIDER_ERROR_AUTHORED"), 502, rest));
      }
      return;
    }
  }

  const qsizetype first = firstNonSpace(line);
  if (first < line.size()) {
    if (line[first] == QLatin1Char('{')) {
      // No U+2028 decoding on this path: the text is handed on exactly as it came.
      if (!classifyJsonLine(line, h) && h.onChunk) h.onChunk(line);
      return;
    }
    if (line[first] == kBullet && _isPlainTextWebSearch(line)) {
      if (h.onWebSearch) h.onWebSearch(_parsePlainTextWebSearch(line));
      return;
    }
  }
  if (h.onChunk) h.onChunk(_decodeSseNewlines(line));
}

}  // namespace ViRoZedi

ChatStreamReader::ChatStreamReader(ChatStreamCallbacks callbacks) : ChatStreamReader(std::move(callbacks), Limits{}) {}

ChatStreamReader::ChatStreamReader(ChatStreamCallbacks callbacks, Limits limits)
    : callbacks_(std::move(callbacks)), limits_(limits) {
  dataHandlers_ = ViRoZedi::StreamLineHandlers{
      .onChunk = callbacks_.onChunk,
      .setPending = [this](AgentResponse record) { pending_ = std::move(record); },
      .onError = callbacks_.onError,
      .onAborted = callbacks_.onAborted,
      .onPlanConfirm = callbacks_.onPlanConfirm,
      .onWebSearch = callbacks_.onWebSearch,
      .onStatus = callbacks_.onStatus,
      .onStreamId = callbacks_.onStreamId,
      .onUiPayload = callbacks_.onUiPayload,
      .onThinkingToken = callbacks_.onThinkingToken,
  };
  plainHandlers_ = dataHandlers_;
  plainHandlers_.onThinkingToken = nullptr;
}

void ChatStreamReader::feed(QByteArrayView piece) {
  if (finished_) return;
  const qint64 room = limits_.maxAnswerBytes - total_;
  const bool overAnswer = piece.size() > room;
  if (overAnswer) piece = piece.first(std::max<qint64>(room, 0));
  total_ += piece.size();
  feedLines(piece);
  if (!finished_ && overAnswer) {
    fail(StreamError::failure(
        QStringLiteral("The answer is longer than %1 and was cut off here").arg(sizeText(limits_.maxAnswerBytes))));
  }
}

void ChatStreamReader::feedLines(QByteArrayView piece) {
  const char* data = piece.data();
  const qsizetype size = piece.size();
  qsizetype pos = 0;
  while (!finished_ && pos < size) {
    const char* start = data + pos;
    const auto* newline = static_cast<const char*>(std::memchr(start, '\n', static_cast<size_t>(size - pos)));
    const qsizetype length = newline ? newline - start : size - pos;
    if (buffer_.size() + length > limits_.maxLineBytes) {
      fail(StreamError::failure(
          QStringLiteral("A line of the answer is longer than %1").arg(sizeText(limits_.maxLineBytes))));
      return;
    }
    if (!newline) {
      buffer_.append(start, size - pos);
      return;
    }
    if (buffer_.isEmpty()) {
      handleLine(QByteArrayView(start, length));
    } else {
      buffer_.append(start, length);
      const QByteArray line = std::exchange(buffer_, QByteArray());
      handleLine(line);
    }
    pos += length + 1;
  }
}

void ChatStreamReader::handleLine(QByteArrayView raw) {
  QByteArray withoutCr;
  if (raw.contains('\r')) {
    withoutCr = raw.toByteArray();
    withoutCr.removeIf([](char c) { return c == '\r'; });
    raw = withoutCr;
  }
  if (raw.isEmpty()) return;
  const bool isData = raw.startsWith("data:");
  if (isData) {
    raw = raw.sliced(5);
    if (raw.startsWith(' ')) raw = raw.sliced(1);
    if (raw.isEmpty()) return;
  }
  if (!raw.isValidUtf8()) {
    fail(StreamError::failure(QStringLiteral("Malformed UTF-8 in the streamed answer")));
    return;
  }
  ViRoZedi::_processStreamData(QString::fromUtf8(raw), isData ? dataHandlers_ : plainHandlers_);
}

void ChatStreamReader::endOfBody() {
  if (finished_) return;
  if (!buffer_.isEmpty()) {
    // The last line may come without its "\n"; it still belongs to the answer.
    const QByteArray last = std::exchange(buffer_, QByteArray());
    handleLine(last);
    if (finished_) return;
  }
  finishWithDone();
}

void ChatStreamReader::fail(const StreamError& error) {
  if (finished_) return;
  finished_ = true;
  buffer_.clear();
  // A closing record already in hand means the answer is complete: a failure after it
  // is only the connection going away.
  if (pending_) {
    if (callbacks_.onDone) callbacks_.onDone(*pending_);
  } else if (callbacks_.onError) {
    callbacks_.onError(error);
  }
}

void ChatStreamReader::abortLocally() {
  if (finished_) return;
  finished_ = true;
  buffer_.clear();
  if (callbacks_.onAborted) callbacks_.onAborted();
  if (callbacks_.onDone) callbacks_.onDone(pending_.value_or(AgentResponse{}));
}

void ChatStreamReader::finishWithDone() {
  finished_ = true;
  if (callbacks_.onDone) callbacks_.onDone(pending_.value_or(AgentResponse{}));
}

}  // namespace hv
