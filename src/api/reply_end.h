#pragma once

#include <coroutine>
#include <memory>

class QNetworkReply;
class QObject;

namespace hv::Http {

/// `co_await Http::replyEnd(reply)` waits until `reply` has finished and yields true, or
/// yields false when the reply is destroyed first. A network manager deletes its replies
/// when it goes away, without a "finished"; waiting on that signal alone would then never
/// resume, and the request's caller would hang for ever (and its frames leak).
/// A finish resumes on the next event-loop turn, like QCoro's signal waits; a destruction
/// resumes there too while the application runs, and at once while it shuts down (no
/// later turn comes then).
class ReplyEnd {
 public:
  explicit ReplyEnd(QNetworkReply* reply);
  ReplyEnd(ReplyEnd&&) noexcept = default;
  ReplyEnd& operator=(ReplyEnd&&) = delete;
  ReplyEnd(const ReplyEnd&) = delete;
  ReplyEnd& operator=(const ReplyEnd&) = delete;
  ~ReplyEnd();

  [[nodiscard]] bool await_ready() const noexcept;
  void await_suspend(std::coroutine_handle<> waiting);
  [[nodiscard]] bool await_resume() const noexcept;

 private:
  struct Wait;
  QNetworkReply* reply_;
  std::shared_ptr<Wait> wait_;
};

[[nodiscard]] inline ReplyEnd replyEnd(QNetworkReply* reply) { return ReplyEnd(reply); }

/// Deletes a process-wide network client, or an object that owns one, while the
/// application shuts down (from a post routine, before the application object goes): the
/// client's network thread stops, and the requests still in flight end at once, their
/// waiters resumed on the spot, since no later event-loop turn comes.
void deleteClientAtExit(QObject* client);

}  // namespace hv::Http
