#include "auth/loopback_redirect_server.h"

#include "auth/sign_in_callback.h"
#include "services/http/http_server.h"

#include <QHostAddress>

namespace hv {

LoopbackRedirectServer::LoopbackRedirectServer(QString callbackPath, Responder responder, Clock& clock, QObject* parent)
    : QObject(parent), callbackPath_(std::move(callbackPath)), responder_(std::move(responder)), clock_(clock) {}

LoopbackRedirectServer::~LoopbackRedirectServer() {
  // A coroutine still waiting here is never resumed: its owner goes away with us.
  waiter_ = {};
  shutdown();
}

std::optional<QString> LoopbackRedirectServer::listen(quint16 port) {
  http::HttpServer::Handlers handlers;
  handlers.wantsBody = [](const http::Request&) { return false; };
  handlers.onRequest = [this](std::shared_ptr<http::Exchange> exchange) { handle(exchange); };
  handlers.limitAnswer = [](int status) {
    return http::Response{status, http::reasonPhrase(status), {{"Content-Type", "text/plain; charset=utf-8"}}, {}};
  };
  server_ =
      std::make_unique<http::HttpServer>(std::move(handlers),
                                         http::HttpServer::Limits{.maxHeadBytes = kMaxRequestBytes,
                                                                  .maxBodyBytes = 0,
                                                                  .idleTimeoutMs = kIdleTimeoutMs,
                                                                  .headDeadlineMs = 30'000,
                                                                  .keepAlive = false,
                                                                  .commonHeaders = {{"Cache-Control", "no-store"}}},
                                         clock_, "LoopbackRedirect");
  try {
    server_->listen(QHostAddress::LocalHost, port);
  } catch (const http::ListenError& e) {
    server_.reset();
    return QStringLiteral("Could not listen on 127.0.0.1:%1: %2").arg(port).arg(QString::fromUtf8(e.what()));
  }
  port_ = server_->port();
  try {
    server_->listen(QHostAddress::LocalHostIPv6, port_);
  } catch (const http::ListenError& e) {
    if (e.error == QAbstractSocket::AddressInUseError) {
      // Someone else holds [::1] at this port: a browser resolving "localhost" to it
      // would hand them the authorization code.
      shutdown();
      server_.reset();
      return QStringLiteral("Could not listen on [::1]:%1: %2").arg(port_).arg(QString::fromUtf8(e.what()));
    }
    // no IPv6 loopback on this host
  }
  return std::nullopt;
}

bool LoopbackRedirectServer::isListening() const { return server_ && server_->isListening(); }

void LoopbackRedirectServer::startTimeout(qint64 timeoutMs) {
  timeout_ = clock_.singleShot(timeoutMs, this, [this] {
    shutdown();
    finish({Outcome::TimedOut, {}});
  });
}

void LoopbackRedirectServer::close() {
  shutdown();
  finish({Outcome::Closed, {}});
}

void LoopbackRedirectServer::shutdown() {
  timeout_.cancel();
  // A page still on its way is finished; every other connection is dropped.
  if (server_) server_->close();
}

void LoopbackRedirectServer::handle(const std::shared_ptr<http::Exchange>& exchange) {
  const http::Request& request = exchange->request();
  if (!request.path.startsWith(callbackPath_.toUtf8()) || result_) {
    // The site icon and anything else the browser asks for on the way.
    exchange->respond(http::Response{404, "Not Found", {}, {}});
    return;
  }
  const QUrlQuery query = signInCallbackQuery(request.target);
  exchange->respond(http::Response{
      200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, responder_ ? responder_(query) : QByteArray()});
  // The page is on its way; closing the server drops every other connection.
  shutdown();
  finish({Outcome::Callback, query});
}

void LoopbackRedirectServer::finish(Result result) {
  if (result_) return;
  result_ = std::move(result);
  if (auto waiter = std::exchange(waiter_, {})) waiter.resume();
}

}  // namespace hv
