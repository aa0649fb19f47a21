#pragma once

#include "platform/clock.h"
#include "services/http/http_message.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

class QTcpSocket;

namespace hv::http {

/// One request being answered. A handler answers with respond(), or keeps the
/// connection for a streamed answer (startStream() then write()); either way the
/// connection is closed at the end: one request per connection.
class Exchange : public QObject {
  Q_OBJECT
 public:
  Exchange(QTcpSocket* socket, Request request);

  [[nodiscard]] const Request& request() const { return request_; }
  /// False once the answer is complete or the peer went away.
  [[nodiscard]] bool isOpen() const;

  /// Writes the whole answer, flushes and closes. Later calls do nothing.
  void respond(const Response& response);
  /// Starts a streamed answer: the status line and `headers` (and "Connection: close")
  /// now, the body piece by piece with write(), ended by close().
  void startStream(int status, const QByteArray& reason, const HeaderList& headers);
  void write(const QByteArray& bytes);
  /// Ends the connection (after what was written).
  void close();

 signals:
  /// The peer closed the connection before the answer was complete.
  void peerClosed();

 private:
  QPointer<QTcpSocket> socket_;
  Request request_;
  bool done_ = false;
};

/// A small HTTP/1.1 server on a TCP listener: one request per connection, the head
/// and the body read with caps, idle connections closed. Used by the loopback
/// callback server and the LAN share; the handlers decide what each request means.
class HttpServer : public QObject {
  Q_OBJECT
 public:
  /// Caps on what one connection may send. A head that does not end within
  /// maxHeadBytes is answered 431; a declared body over maxBodyBytes is answered 413
  /// without being read; a connection that sends nothing for idleTimeoutMs while its
  /// request is incomplete is closed. These keep a stuck or hostile peer from
  /// holding memory or sockets for ever.
  struct Limits {
    qint64 maxHeadBytes = 16 * 1024;
    qint64 maxBodyBytes = 1024 * 1024;
    qint64 idleTimeoutMs = 10'000;
  };

  struct Handlers {
    /// Runs when the head is in. An answer returned here is sent at once and no body
    /// is read (a failed credential check). Optional.
    std::function<std::optional<Response>(const Request&)> onHead;
    /// Whether the body (Content-Length bytes) is read before onRequest. Default: yes.
    std::function<bool(const Request&)> wantsBody;
    /// Handles the complete request; must eventually respond or close.
    std::function<void(std::shared_ptr<Exchange>)> onRequest;
    /// The answer for a broken limit (413 or 431). Default: a JSON {"error": ...}.
    std::function<Response(int status)> limitAnswer;
  };

  HttpServer(Handlers handlers, Limits limits, Clock& clock, QByteArray logTag, QObject* parent = nullptr);
  ~HttpServer() override;

  /// Binds to `address`:`port` (0: the system chooses). Throws std::runtime_error
  /// with the listener's error text when the bind fails.
  void listen(const QHostAddress& address, quint16 port = 0);
  [[nodiscard]] bool isListening() const { return server_.isListening(); }
  [[nodiscard]] quint16 port() const { return server_.serverPort(); }
  /// Stops listening and drops the connections still being read.
  void close();

 private:
  struct Connection;
  void onNewConnection();
  void onReadyRead(QTcpSocket* socket);
  void armIdle(QTcpSocket* socket, Connection& c);
  void finishRead(QTcpSocket* socket, std::optional<Response> answer);
  void drop(QTcpSocket* socket, const QString& error);

  Handlers handlers_;
  Limits limits_;
  Clock& clock_;
  QByteArray logTag_;
  QTcpServer server_;
  std::unordered_map<QTcpSocket*, std::unique_ptr<Connection>> reading_;
};

}  // namespace hv::http
