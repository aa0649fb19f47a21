#include "auth/loopback_redirect_server.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace hv {

namespace {
// A socket that is closing with a reply still in flight is deleted after this even
// when the peer never reads it.
constexpr int kLingerMs = 30'000;
}  // namespace

LoopbackRedirectServer::LoopbackRedirectServer(QString callbackPath, Responder responder, Clock& clock,
                                               QObject* parent)
    : QObject(parent), callbackPath_(std::move(callbackPath)), responder_(std::move(responder)), clock_(clock) {}

LoopbackRedirectServer::~LoopbackRedirectServer() {
  // A coroutine still waiting here is never resumed: its owner goes away with us.
  waiter_ = {};
  shutdown();
}

std::optional<QString> LoopbackRedirectServer::listen(quint16 port) {
  auto* v4 = new QTcpServer(this);
  if (!v4->listen(QHostAddress::LocalHost, port)) {
    QString error = v4->errorString();
    delete v4;
    return QStringLiteral("Could not listen on 127.0.0.1:%1: %2").arg(port).arg(error);
  }
  servers_.push_back(v4);
  port_ = v4->serverPort();

  auto* v6 = new QTcpServer(this);
  if (v6->listen(QHostAddress::LocalHostIPv6, port_)) {
    servers_.push_back(v6);
  } else if (v6->serverError() == QAbstractSocket::AddressInUseError) {
    // Someone else holds [::1] at this port: a browser resolving "localhost" to it
    // would hand them the authorization code.
    const QString error = v6->errorString();
    delete v6;
    shutdown();
    return QStringLiteral("Could not listen on [::1]:%1: %2").arg(port_).arg(error);
  } else {
    delete v6;  // no IPv6 loopback on this host
  }

  for (QTcpServer* server : servers_)
    connect(server, &QTcpServer::newConnection, this, [this, server] { accept(server); });
  return std::nullopt;
}

bool LoopbackRedirectServer::isListening() const {
  for (const QTcpServer* server : servers_)
    if (server->isListening()) return true;
  return false;
}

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
  for (QTcpServer* server : servers_) server->close();
  const auto open = connections_;
  connections_.clear();
  for (const auto& connection : open) {
    if (connection->socket) {
      connection->socket->abort();
      connection->socket->deleteLater();
    }
  }
}

void LoopbackRedirectServer::accept(QTcpServer* server) {
  while (QTcpSocket* socket = server->nextPendingConnection()) {
    if (result_) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    auto connection = std::make_shared<Connection>();
    connection->socket = socket;
    connection->idle = clock_.singleShot(kIdleTimeoutMs, socket, [this, socket] { dropConnection(socket); });
    connections_.insert(socket, connection);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      if (connections_.remove(socket)) socket->deleteLater();
    });
  }
}

void LoopbackRedirectServer::onReadyRead(QTcpSocket* socket) {
  const auto it = connections_.find(socket);
  if (it == connections_.end()) return;
  const auto connection = *it;
  connection->buffer += socket->readAll();
  const qsizetype end = connection->buffer.indexOf("\r\n\r\n");
  if (end < 0) {
    if (connection->buffer.size() > kMaxRequestBytes) {
      reply(socket, "431 Request Header Fields Too Large", "text/plain; charset=utf-8", {});
      return;
    }
    connection->idle = clock_.singleShot(kIdleTimeoutMs, socket, [this, socket] { dropConnection(socket); });
    return;
  }
  handleRequest(socket, connection->buffer.left(end));
}

void LoopbackRedirectServer::handleRequest(QTcpSocket* socket, const QByteArray& head) {
  const QByteArray requestLine = head.left(head.indexOf("\r\n") < 0 ? head.size() : head.indexOf("\r\n"));
  const QList<QByteArray> parts = requestLine.split(' ');
  if (parts.size() != 3 || !parts[1].startsWith('/') || !parts[2].startsWith("HTTP/")) {
    reply(socket, "400 Bad Request", "text/plain; charset=utf-8", {});
    return;
  }
  const QByteArray& target = parts[1];
  const qsizetype queryStart = target.indexOf('?');
  const QByteArray path = queryStart < 0 ? target : target.left(queryStart);
  if (!path.startsWith(callbackPath_.toUtf8()) || result_) {
    // The site icon and anything else the browser asks for on the way.
    reply(socket, "404 Not Found", {}, {});
    return;
  }
  const QUrlQuery query(queryStart < 0 ? QString() : QString::fromUtf8(target.mid(queryStart + 1)));
  reply(socket, "200 OK", "text/html; charset=utf-8", responder_ ? responder_(query) : QByteArray());
  // The page is on its way; closing the server drops every other connection.
  shutdown();
  finish({Outcome::Callback, query});
}

void LoopbackRedirectServer::reply(QTcpSocket* socket, const QByteArray& statusLine, const QByteArray& contentType,
                                   const QByteArray& body) {
  connections_.remove(socket);
  QByteArray out = "HTTP/1.1 " + statusLine + "\r\n";
  if (!contentType.isEmpty()) out += "Content-Type: " + contentType + "\r\n";
  out += "Content-Length: " + QByteArray::number(body.size()) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
  out += body;
  // Keep the socket out of our children so that closing the server does not cut the
  // reply short; it deletes itself once the peer has it.
  socket->disconnect(this);
  socket->setParent(nullptr);
  connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  QTimer::singleShot(kLingerMs, socket, &QObject::deleteLater);
  socket->write(out);
  socket->flush();
  socket->disconnectFromHost();
}

void LoopbackRedirectServer::dropConnection(QTcpSocket* socket) {
  if (!connections_.remove(socket)) return;
  socket->abort();
  socket->deleteLater();
}

void LoopbackRedirectServer::finish(Result result) {
  if (result_) return;
  result_ = std::move(result);
  if (auto waiter = std::exchange(waiter_, {})) waiter.resume();
}

}  // namespace hv
