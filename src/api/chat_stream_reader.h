#pragma once

#include "api/api_exception.h"
#include "core/json.h"
#include "models/agent_response.h"
#include "models/web_search_result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QRegularExpression>
#include <QString>

#include <functional>
#include <optional>

namespace hv {

/// A failure of one chat-stream exchange, as the error callback receives it: an
/// ApiException (a refused request, an error line of the service), or the failure of
/// the transport or of the body's encoding, kept as its text.
class StreamError {
 public:
  StreamError(ApiException error) : api_(std::move(error)) {}  // NOLINT: implicit on purpose
  [[nodiscard]] static StreamError failure(QString text);

  /// The ApiException, or null for a transport or encoding failure.
  [[nodiscard]] const ApiException* apiException() const { return api_ ? &*api_ : nullptr; }
  /// ApiException::toString() ("ApiException: <message> (Status: <status>)"), or the
  /// failure's own text ("Connection refused", ...). Callers match on this text.
  [[nodiscard]] QString toString() const;

 private:
  StreamError() = default;
  std::optional<ApiException> api_;
  QString text_;
};

/// What the caller of the chat stream hears. Any callback may be left empty; it is
/// then skipped.
struct ChatStreamCallbacks {
  /// A piece of the answer's text.
  std::function<void(const QString&)> onChunk;
  /// The end of the answer, with the last closing record (or an empty one).
  std::function<void(const AgentResponse&)> onDone;
  /// A failure: the one that ends the exchange, or an error line on the way.
  std::function<void(const StreamError&)> onError;
  std::function<void(const WebSearchResult&)> onWebSearch;
  /// A progress status, or "[RESCUE_DELEGATION]" (the answer's text starts afresh).
  std::function<void(const QString&)> onStatus;
  /// A server-driven UI payload (an object whose "__type" is "hv_ui").
  std::function<void(const Json&)> onUiPayload;
  /// The stream's id; the caller keeps it to abort the answer on the service.
  std::function<void(const QString&)> onStreamId;
  /// The service confirmed an abort; the stream goes on until the service closes it.
  std::function<void()> onAborted;
  /// A plan proposal (an object whose "__type" is "plan_execution_proposal").
  std::function<void(const Json&)> onPlanConfirm;
  /// Reasoning text of the model.
  std::function<void(const QString&)> onThinkingToken;
};

namespace ViRoZedi {

/// What classifying one line may call; `setPending` keeps a closing record for the end
/// of the exchange in place of the done callback.
struct StreamLineHandlers {
  std::function<void(const QString&)> onChunk;
  std::function<void(AgentResponse)> setPending;
  std::function<void(const StreamError&)> onError;
  std::function<void()> onAborted;
  std::function<void(const Json&)> onPlanConfirm;
  std::function<void(const WebSearchResult&)> onWebSearch;
  std::function<void(const QString&)> onStatus;
  std::function<void(const QString&)> onStreamId;
  std::function<void(const Json&)> onUiPayload;
  std::function<void(const QString&)> onThinkingToken;
};

/// Classifies one line of the answer into one call (see the rules in the .cpp); the
/// first matching rule decides.
void _processStreamData(const QString& line, const StreamLineHandlers& handlers);

/// The service encodes line breaks inside a line as U+2028; this turns them back.
[[nodiscard]] QString _decodeSseNewlines(const QString& text);

/// A web-search block sent as one line of bullets: starts with "•" (after leading white
/// space) and holds "Source:" or a markdown link to an http(s) address.
[[nodiscard]] bool _isPlainTextWebSearch(const QString& text);
[[nodiscard]] WebSearchResult _parsePlainTextWebSearch(const QString& text);

/// "[text](http(s)://target)".
[[nodiscard]] const QRegularExpression& _mdLinkRegex();

}  // namespace ViRoZedi

/// The reading half of one chat-stream exchange: takes the body's bytes as they arrive,
/// cuts them into lines, classifies each line and ends the exchange with exactly one
/// done or error call. It knows nothing of the network, so it is driven by the request
/// (vi_ro_zedi_stream), by tests, by the benchmark and by the fuzzer alike.
///
/// Lines are cut on the raw bytes ("\n" never occurs inside a multi-byte character) and
/// each whole line is decoded as UTF-8, so a piece boundary anywhere (inside a character,
/// between "\r" and "\n") yields the same calls. Malformed UTF-8 fails the stream at the
/// line that holds it.
///
/// Limits: a line longer than `maxLineBytes` or an answer longer than `maxAnswerBytes`
/// ends the exchange with an error; the text before it was already handed on.
class ChatStreamReader {
 public:
  struct Limits {
    /// One line: far above any token, status or closing record the service sends.
    qsizetype maxLineBytes = 1024 * 1024;
    /// The whole answer body: some hundred times the longest answer a model gives.
    qint64 maxAnswerBytes = 16LL * 1024 * 1024;
  };

  explicit ChatStreamReader(ChatStreamCallbacks callbacks);
  ChatStreamReader(ChatStreamCallbacks callbacks, Limits limits);
  ChatStreamReader(const ChatStreamReader&) = delete;
  ChatStreamReader& operator=(const ChatStreamReader&) = delete;

  /// One piece of the body. Each line whose "\n" has arrived is handled now, in order;
  /// the unfinished rest waits for the next piece. Ignored once the exchange finished.
  void feed(QByteArrayView piece);
  /// The body ended: a last line without "\n" is classified too, then the done callback
  /// gets the pending closing record, or an empty one.
  void endOfBody();
  /// Reading failed: done with the pending closing record when one came, else the error.
  void fail(const StreamError& error);
  /// Stopped here before the end: the aborted callback, then done as at the end of the
  /// body (the unfinished line is dropped).
  void abortLocally();

  [[nodiscard]] bool finished() const { return finished_; }
  [[nodiscard]] const std::optional<AgentResponse>& pendingRecord() const { return pending_; }

 private:
  void handleLine(QByteArrayView raw);
  void finishWithDone();
  void feedLines(QByteArrayView piece);

  ChatStreamCallbacks callbacks_;
  Limits limits_;
  qint64 total_ = 0;
  ViRoZedi::StreamLineHandlers dataHandlers_;   // lines after "data:", thinking included
  ViRoZedi::StreamLineHandlers plainHandlers_;  // other lines: thinking lines are dropped
  std::optional<AgentResponse> pending_;
  QByteArray buffer_;
  bool finished_ = false;
};

}  // namespace hv
