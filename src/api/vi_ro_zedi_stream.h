#pragma once

#include "api/chat_stream_reader.h"
#include "core/json.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace hv {

/// What one streamed chat message sends.
struct ChatStreamRequest {
  /// The agent to answer; none or empty lets the service choose.
  std::optional<QString> agentName;
  /// The client context's JSON object (facts about this machine and session); a 400
  /// answer to a request that carries it is retried once without it.
  std::optional<Json> clientContext;
  QString message;
  /// The session to continue; sent whenever given, the empty text too.
  std::optional<QString> sessionId;
  /// The id token sent as bearer token; the caller refreshes it just before.
  QString token;
  /// Attachments as the composer encodes them; sent only when not empty.
  QList<Json> attachments;
  /// Project context references (ProjectContextRef::toJson); sent only when not empty.
  QList<Json> contextRefs;
  QString projectId;
  QString modelName;
  QString provider;
};

/// Stops one streamed answer here, without asking the service: the connection is
/// dropped and the exchange ends as an abort does (the aborted callback, then done with
/// the closing record held so far, or an empty one). Useful while the service has not
/// yet announced the stream's id, so it cannot be aborted on the service.
class ChatStreamAbortHandle {
 public:
  /// Does nothing once the exchange has ended; may be called from inside a callback.
  void abort();
  [[nodiscard]] bool isAborted() const { return aborted_; }

  /// Set by the running request (internal).
  void bind(std::function<void()> abortNow) { abortNow_ = std::move(abortNow); }

 private:
  bool aborted_ = false;
  std::function<void()> abortNow_;
};

/// A started chat-stream request: its abort handle, and the task that completes when
/// the exchange is over (keep it, or await it).
struct ChatStreamCall {
  std::shared_ptr<ChatStreamAbortHandle> abortHandle;
  QCoro::Task<void> finished;
};

namespace ViRoZedi {

/// Sends one user message to POST "/api/v1/chat/stream" and turns the streamed answer
/// into callbacks, ending with exactly one done or error call:
/// - 401: error "Token expired" (status 401), nothing read, nothing retried;
/// - 400 with a client context: the same request once more without it;
/// - other non-200 statuses: error "Stream failed" with the status and the body;
/// - no answer at all: error with the transport's failure;
/// - 200: each line of the body is classified as it arrives (see ChatStreamReader); the
///   end of the body ends as done; a failure of the body ends as done when a closing
///   record came, else as that error.
/// Each call uses an HTTP client of its own; nothing times out.
[[nodiscard]] ChatStreamCall sendMessageStream(ChatStreamRequest request, ChatStreamCallbacks callbacks);

/// The JSON body of a request, keys in wire order (only those whose condition holds).
[[nodiscard]] Json _streamRequestBody(const ChatStreamRequest& request);

}  // namespace ViRoZedi
}  // namespace hv
