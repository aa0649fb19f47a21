// The bridge stand-in: serves MCP tools to the service's agents the way the shipped
// bridge does, for development and tests.
//
//   HalvenorBridge <port> [--read] [--write] [--exec] [--no-sandbox] [--connect <ws-url>]
//
// Environment: HV_WATCH_STDIN=1 (exit when standard input closes), HV_UI_PORT and
// HV_UI_SECRET (the client's callback server), HV_LSP_CLIENT (accepted, unused).
// Routes: GET /health; GET /sse (MCP over server-sent events) with
// POST /messages?sessionId=...; with --connect it also serves MCP over the web socket
// it dials. It listens on 127.0.0.1 only and answers only requests whose "Host" names
// this machine (or HV_BRIDGE_ADVERTISE_HOST). In reverse mode the MCP routes also want
// "Authorization: Bearer <token>", the token the client's callback server hands out on
// GET /bridge-token: the backend reaches the tools over the web socket, and nothing on
// this machine needs the port, so no other local process may drive them.

#include "bridge_tools.h"
#include "platform/clock.h"
#include "reverse_link.h"
#include "services/http/http_server.h"

#include <QCoreApplication>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSocketNotifier>
#include <QUuid>

#include <unistd.h>

#include <cstdio>
#include <memory>

using namespace hv;
using namespace hv::bridge;

namespace {

struct Options {
  int port = 0;
  Capabilities caps;
  QString connectUrl;
};

bool parse(const QStringList& args, Options& out) {
  if (args.size() < 2) return false;
  bool ok = false;
  out.port = args[1].toInt(&ok);
  if (!ok || out.port <= 0 || out.port > 65535) return false;
  for (int i = 2; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--read"))
      out.caps.read = true;
    else if (a == QLatin1String("--write"))
      out.caps.write = true;
    else if (a == QLatin1String("--exec"))
      out.caps.exec = true;
    else if (a == QLatin1String("--no-sandbox"))
      out.caps.sandbox = false;
    else if (a == QLatin1String("--connect") && i + 1 < args.size())
      out.connectUrl = args[++i];
    else
      return false;
  }
  return true;
}

/// The open server-sent-event streams, by session id.
class SseSessions {
 public:
  QString open(std::shared_ptr<http::Exchange> exchange) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    exchange->startStream(200, "OK", {{"Content-Type", "text/event-stream"}, {"Cache-Control", "no-cache"}});
    exchange->write("event: endpoint\ndata: /messages?sessionId=" + id.toUtf8() + "\n\n");
    QObject::connect(exchange.get(), &http::Exchange::peerClosed, [this, id] { streams_.remove(id); });
    streams_.insert(id, std::move(exchange));
    return id;
  }
  bool send(const QString& id, const Json& message) {
    auto it = streams_.find(id);
    if (it == streams_.end() || !(*it)->isOpen()) return false;
    (*it)->write("event: message\ndata: " + json::dump(message) + "\n\n");
    return true;
  }
  [[nodiscard]] bool contains(const QString& id) const { return streams_.contains(id); }

 private:
  QHash<QString, std::shared_ptr<http::Exchange>> streams_;
};

/// Checks a caller's bearer token against the one the client's callback server hands
/// out (GET /bridge-token with the launch secret), asked afresh for each request since
/// it changes as the sign-in refreshes. Without a callback server nothing passes.
class TokenGate {
 public:
  void check(const QByteArray& authorization, std::function<void(bool)> done) {
    const QByteArray port = qgetenv("HV_UI_PORT");
    if (!authorization.startsWith("Bearer ") || port.isEmpty() || port == "0") {
      done(false);
      return;
    }
    const QByteArray presented = authorization.mid(7).trimmed();
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/bridge-token").arg(QString::fromLatin1(port))));
    request.setRawHeader("Authorization", "Bearer " + qgetenv("HV_UI_SECRET"));
    request.setTransferTimeout(10'000);
    QNetworkReply* reply = http_.get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, presented, done = std::move(done)] {
      reply->deleteLater();
      const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      const auto body = status == 200 ? json::tryParse(reply->read(64 * 1024)) : std::nullopt;
      const auto field = body && body->is_object() ? body->find("token") : Json::const_iterator();
      const std::string token =
          body && body->is_object() && field != body->end() && field->is_string() ? field->get<std::string>() : "";
      done(!token.empty() && http::constantTimeEquals(presented, QByteArray::fromStdString(token)));
    });
  }

 private:
  QNetworkAccessManager http_;
};

http::Response jsonAnswer(int status, QByteArray reason, const Json& body) {
  return http::Response::json(status, std::move(reason), body);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Options options;
  if (!parse(app.arguments(), options)) {
    std::fprintf(stderr,
                 "usage: HalvenorBridge <port> [--read] [--write] [--exec] [--no-sandbox] [--connect <ws-url>]\n");
    return 2;
  }

  // With HV_WATCH_STDIN the bridge lives only as long as its parent keeps our
  // standard input open: when the client dies the pipe closes and we end too.
  std::unique_ptr<QSocketNotifier> stdinWatch;
  if (qgetenv("HV_WATCH_STDIN") == "1") {
    stdinWatch = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(stdinWatch.get(), &QSocketNotifier::activated, &app, [&] {
      char buf[256];
      const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
      if (n <= 0) {
        std::fprintf(stdout, "standard input closed — exiting\n");
        std::fflush(stdout);
        QCoreApplication::exit(0);
      }
    });
  }

  const BridgeTools tools(options.caps);
  SseSessions sessions;

  // Set when the user fixed the address the backend is told to use.
  const QString advertisedHost = qEnvironmentVariable("HV_BRIDGE_ADVERTISE_HOST");
  http::HttpServer::Handlers handlers;
  handlers.onHead = [advertisedHost](const http::Request& r) -> std::optional<http::Response> {
    if (isLocalHostHeader(r.header("host").value_or(QByteArray()), advertisedHost)) return std::nullopt;
    return jsonAnswer(403, "Forbidden", Json{{"error", "Host not allowed"}});
  };
  handlers.wantsBody = [](const http::Request& r) { return r.method == "POST"; };
  const bool reverse = !options.connectUrl.isEmpty();
  TokenGate gate;
  const auto serve = [&](const std::shared_ptr<http::Exchange>& exchange) {
    const http::Request& r = exchange->request();
    if (r.method == "GET" && r.path == "/sse") {
      sessions.open(exchange);
      return;
    }
    if (r.method == "POST" && r.path == "/messages") {
      const QString id = r.queryValue(QStringLiteral("sessionId"));
      if (!sessions.contains(id)) {
        exchange->respond(jsonAnswer(404, "Not Found", Json{{"error", "Unknown session"}}));
        return;
      }
      const auto message = json::tryParse(r.body);
      if (!message) {
        exchange->respond(jsonAnswer(400, "Bad Request", Json{{"error", "Body is not JSON"}}));
        return;
      }
      exchange->respond(http::Response{202, "Accepted", {{"Content-Type", "text/plain"}}, "Accepted"});
      if (auto reply = tools.handle(*message)) sessions.send(id, *reply);
      return;
    }
    exchange->respond(jsonAnswer(404, "Not Found", Json{{"error", "Not found"}}));
  };
  handlers.onRequest = [&](std::shared_ptr<http::Exchange> exchange) {
    const http::Request& r = exchange->request();
    if (r.method == "GET" && r.path == "/health") {
      exchange->respond(jsonAnswer(200, "OK",
                                   Json{{"status", "ok"},
                                        {"read", options.caps.read},
                                        {"write", options.caps.write},
                                        {"exec", options.caps.exec},
                                        {"sandbox", options.caps.sandbox},
                                        {"reverse", reverse}}));
      return;
    }
    if (!reverse) {
      serve(exchange);
      return;
    }
    gate.check(r.header("authorization").value_or(QByteArray()), [exchange, &serve](bool allowed) {
      if (!exchange->isOpen()) return;
      if (allowed)
        serve(exchange);
      else
        exchange->respond(jsonAnswer(401, "Unauthorized", Json{{"error", "Unauthorized"}}));
    });
  };
  http::HttpServer server(std::move(handlers), http::HttpServer::Limits{}, Clock::system(), "bridge");
  // Loopback only, in both modes: in direct mode the file and command tools answer
  // whoever reaches the port, with no credential, so nobody on the network may.
  try {
    server.listen(QHostAddress(QHostAddress::LocalHost), static_cast<quint16>(options.port));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot listen on port %d: %s\n", options.port, e.what());
    return 1;
  }
  std::fprintf(stdout, "bridge listening on port %d (read=%d write=%d exec=%d sandbox=%d)\n", options.port,
               options.caps.read, options.caps.write, options.caps.exec, options.caps.sandbox);
  std::fflush(stdout);

  std::unique_ptr<ReverseLink> link;
  if (reverse) {
    link = std::make_unique<ReverseLink>(QUrl(options.connectUrl), tools);
    link->open();
  }
  return app.exec();
}
