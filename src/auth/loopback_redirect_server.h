#pragma once

#include "platform/clock.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrlQuery>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

namespace hv {

namespace http {
class Exchange;
class HttpServer;
}  // namespace http

/// A one-shot HTTP server on the loopback interface that receives the browser's
/// redirect at the end of a sign-in.
///
/// It listens on 127.0.0.1 and, when the host has that address, on [::1] at the same
/// port, so that "localhost" reaches this process whichever address the browser picks.
/// The first request whose path starts with the callback path is answered with the
/// page the responder writes and ends the wait; other paths get an empty 404 and the
/// wait goes on. Reads are capped and idle connections are dropped.
class LoopbackRedirectServer : public QObject {
  Q_OBJECT
 public:
  enum class Outcome { Callback, TimedOut, Closed };

  /// How the wait ended; `query` holds the callback's query parameters.
  struct Result {
    Outcome outcome = Outcome::Closed;
    QUrlQuery query;
  };

  /// Builds the HTML page answered to the callback request from its query.
  using Responder = std::function<QByteArray(const QUrlQuery& query)>;

  LoopbackRedirectServer(QString callbackPath, Responder responder, Clock& clock, QObject* parent = nullptr);
  ~LoopbackRedirectServer() override;

  /// Listens on `port` (0 lets the system choose one for both addresses). Returns the
  /// bind error's text, or nothing on success. A [::1] that exists but is taken by
  /// someone else is a bind error too: that process would receive the redirect.
  [[nodiscard]] std::optional<QString> listen(quint16 port);
  [[nodiscard]] quint16 port() const { return port_; }
  [[nodiscard]] bool isListening() const;

  /// Arms the time-out of the wait (on the clock given at construction).
  void startTimeout(qint64 timeoutMs);

  /// Stops listening and drops every open connection. A wait still running ends
  /// with Outcome::Closed.
  void close();

  /// Awaits the end of the wait (immediately when it has already ended).
  [[nodiscard]] auto wait() {
    struct Awaiter {
      LoopbackRedirectServer* server;
      bool await_ready() const noexcept { return server->result_.has_value(); }
      void await_suspend(std::coroutine_handle<> h) noexcept { server->waiter_ = h; }
      Result await_resume() const { return *server->result_; }
    };
    return Awaiter{this};
  }

  /// Largest request head read from one connection.
  static constexpr int kMaxRequestBytes = 16 * 1024;
  /// A connection that sends nothing for this long is dropped.
  static constexpr qint64 kIdleTimeoutMs = 10'000;

 private:
  void handle(const std::shared_ptr<http::Exchange>& exchange);
  /// Stops listening and drops the open connections, without ending the wait.
  void shutdown();
  void finish(Result result);

  QString callbackPath_;
  Responder responder_;
  Clock& clock_;
  std::unique_ptr<http::HttpServer> server_;
  quint16 port_ = 0;
  TimerHandle timeout_;
  std::optional<Result> result_;
  std::coroutine_handle<> waiter_;
};

}  // namespace hv
