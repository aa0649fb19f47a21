#include "services/http/http_server.h"

#include "core/log.h"

#include <QTcpSocket>

#include <stdexcept>

namespace hv::http {

// ---- Exchange ----

Exchange::Exchange(QTcpSocket* socket, Request request) : socket_(socket), request_(std::move(request)) {
  connect(socket, &QTcpSocket::disconnected, this, [this] {
    if (!done_) {
      done_ = true;
      emit peerClosed();
    }
  });
}

bool Exchange::isOpen() const { return !done_ && socket_ && socket_->state() == QAbstractSocket::ConnectedState; }

void Exchange::respond(const Response& response) {
  if (!isOpen()) return;
  socket_->write(response.serialize());
  close();
}

void Exchange::startStream(int status, const QByteArray& reason, const HeaderList& headers) {
  if (!isOpen()) return;
  QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
  for (const auto& [k, v] : headers) head += k + ": " + v + "\r\n";
  head += "Connection: close\r\n\r\n";
  socket_->write(head);
  socket_->flush();
}

void Exchange::write(const QByteArray& bytes) {
  if (!isOpen()) return;
  socket_->write(bytes);
  socket_->flush();
}

void Exchange::close() {
  if (done_) return;
  done_ = true;
  if (!socket_) return;
  socket_->flush();
  socket_->disconnectFromHost();
}

// ---- HttpServer ----

struct HttpServer::Connection {
  QByteArray buffer;
  std::optional<Request> head;
  TimerHandle idle;
};

HttpServer::HttpServer(Handlers handlers, Limits limits, Clock& clock, QByteArray logTag, QObject* parent)
    : QObject(parent), handlers_(std::move(handlers)), limits_(limits), clock_(clock), logTag_(std::move(logTag)) {
  if (!handlers_.limitAnswer) {
    handlers_.limitAnswer = [](int status) {
      return Response::json(status, status == 413 ? "Payload Too Large" : "Request Header Fields Too Large",
                            Json{{"error", status == 413 ? "Request body too large" : "Request head too large"}});
    };
  }
  connect(&server_, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
  connect(&server_, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
    hvLog(logTag_.constData()) << "error: " << server_.errorString();
  });
}

HttpServer::~HttpServer() {
  close();
  // Sockets still being answered die with the listener; they must not call back here.
  for (QTcpSocket* socket : server_.findChildren<QTcpSocket*>()) socket->disconnect(this);
}

void HttpServer::listen(const QHostAddress& address, quint16 port) {
  if (!server_.listen(address, port)) throw std::runtime_error(server_.errorString().toStdString());
}

void HttpServer::close() {
  server_.close();
  auto reading = std::move(reading_);
  reading_.clear();
  for (auto& [socket, c] : reading) socket->abort();
}

void HttpServer::onNewConnection() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    auto& c = *reading_.emplace(socket, std::make_unique<Connection>()).first->second;
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      // A peer that closes before its request is complete gets no answer.
      reading_.erase(socket);
      socket->deleteLater();
    });
    armIdle(socket, c);
    if (socket->bytesAvailable() > 0) onReadyRead(socket);
  }
}

void HttpServer::armIdle(QTcpSocket* socket, Connection& c) {
  c.idle = TimerHandle();
  if (limits_.idleTimeoutMs <= 0) return;
  QPointer<QTcpSocket> guard(socket);
  c.idle = clock_.singleShot(limits_.idleTimeoutMs, this, [this, guard] {
    if (!guard || !reading_.contains(guard.data())) return;
    reading_.erase(guard.data());
    guard->abort();
  });
}

void HttpServer::onReadyRead(QTcpSocket* socket) {
  auto it = reading_.find(socket);
  if (it == reading_.end()) {
    socket->readAll();  // the request is complete; extra bytes are ignored
    return;
  }
  Connection& c = *it->second;
  c.buffer += socket->readAll();
  armIdle(socket, c);

  if (!c.head) {
    const qsizetype end = c.buffer.indexOf("\r\n\r\n");
    if (end < 0 ? c.buffer.size() > limits_.maxHeadBytes : end > limits_.maxHeadBytes) {
      finishRead(socket, handlers_.limitAnswer(431));
      return;
    }
    if (end < 0) return;
    c.head = parseRequestHead(c.buffer.left(end));
    c.buffer.remove(0, end + 4);
    if (handlers_.onHead) {
      if (auto answer = handlers_.onHead(*c.head)) {
        finishRead(socket, std::move(answer));
        return;
      }
    }
    const bool wantsBody = !handlers_.wantsBody || handlers_.wantsBody(*c.head);
    if (!wantsBody) {
      c.head->contentLength = 0;
      finishRead(socket, std::nullopt);
      return;
    }
    if (c.head->contentLength < 0) {
      drop(socket, QStringLiteral("negative body length"));
      return;
    }
    if (c.head->contentLength > limits_.maxBodyBytes) {
      finishRead(socket, handlers_.limitAnswer(413));
      return;
    }
  }
  if (c.buffer.size() < c.head->contentLength) return;
  c.head->body = c.buffer.left(c.head->contentLength);  // bytes beyond the declared length are ignored
  finishRead(socket, std::nullopt);
}

void HttpServer::finishRead(QTcpSocket* socket, std::optional<Response> answer) {
  auto node = reading_.extract(socket);
  if (node.empty()) return;
  Request request = node.mapped()->head.value_or(Request{});
  auto exchange = std::make_shared<Exchange>(socket, std::move(request));
  if (answer) {
    exchange->respond(*answer);
    return;
  }
  if (handlers_.onRequest)
    handlers_.onRequest(exchange);
  else
    exchange->close();
}

void HttpServer::drop(QTcpSocket* socket, const QString& error) {
  hvLog(logTag_.constData()) << "connection error: " << error;
  reading_.erase(socket);
  socket->abort();
}

}  // namespace hv::http
