#pragma once

#include "platform/clock.h"
#include "services/http/http_message.h"

#include <QAbstractSocket>
#include <QByteArrayView>
#include <QHostAddress>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QIODevice;
class QTcpServer;

namespace hv::http {

class Connection;

/// One request being answered. The handler answers with respond(), streams a body of
/// known length from a device with respondStream(), or keeps the connection for an
/// open-ended answer (startStream(), write(), close()). A request body that was not
/// read before the handler ran reaches `onBodyData` and then `onBodyEnd` as it
/// arrives, when the handler sets them before it returns; otherwise it is skipped.
class Exchange : public QObject {
  Q_OBJECT
 public:
  [[nodiscard]] const Request& request() const { return request_; }
  /// False once the answer is complete or the peer went away.
  [[nodiscard]] bool isOpen() const;
  /// True once the status line has gone out.
  [[nodiscard]] bool headSent() const { return headSent_; }

  /// Writes the whole answer (without its body for HEAD). Later calls do nothing.
  void respond(const Response& response);
  /// Streams `length` bytes of `device` (open for reading) as the body, as fast as the
  /// peer takes them; the device is closed and deleted at the end.
  void respondStream(int status, const HeaderList& headers, std::unique_ptr<QIODevice> device, qint64 length);
  /// Starts an open-ended answer: the status line and `headers` (and "Connection:
  /// close") now, the body piece by piece with write(), ended by close().
  void startStream(int status, const QByteArray& reason, const HeaderList& headers);
  void write(const QByteArray& bytes);
  /// Ends the answer (after what was written) and the connection.
  void close();
  /// Drops the connection at once.
  void abort();

  std::function<void(QByteArrayView)> onBodyData;
  std::function<void()> onBodyEnd;

 signals:
  /// The peer went away, or the server stopped, before the answer was complete.
  void peerClosed();

 private:
  friend class Connection;
  Exchange(Connection* connection, Request request);
  QPointer<Connection> connection_;
  Request request_;
  bool headSent_ = false;
  bool done_ = false;
};

/// Binding a listener failed; `error` tells why (e.g. the address is in use).
class ListenError : public std::runtime_error {
 public:
  ListenError(const QString& text, QAbstractSocket::SocketError error)
      : std::runtime_error(text.toStdString()), error(error) {}
  QAbstractSocket::SocketError error;
};

/// The one HTTP/1.1 server of the client's local listeners (the callback server, the
/// LAN share, the sign-in redirect and the stand-in bridge); handlers decide what each
/// request means. It is written for hostile peers: every connection's head, body and
/// time are capped, and it reads no further than the request being answered needs, so
/// a peer that floods while an answer is written fills its own socket, not our memory.
class HttpServer : public QObject {
  Q_OBJECT
 public:
  /// Caps on what one connection may send. A head (request line and header lines)
  /// longer than maxHeadBytes is answered 431, counted on the bytes read, blank line or
  /// not; a head that is not complete headDeadlineMs after the connection opened (or
  /// after the previous answer) is dropped however slowly it trickles in; a declared
  /// body over maxBodyBytes is answered 413 without being read when the handler wants
  /// the body read for it; a connection that sends nothing for idleTimeoutMs while a
  /// request is incomplete, or takes nothing of a streamed answer for that long, is
  /// closed. These keep a stuck or hostile peer from holding memory or sockets.
  struct Limits {
    qint64 maxHeadBytes = 16 * 1024;
    qint64 maxBodyBytes = 1024 * 1024;
    qint64 idleTimeoutMs = 10'000;
    qint64 headDeadlineMs = 30'000;
    /// Serve further requests on the connection after an answer (else close).
    bool keepAlive = false;
    /// Header lines added to every answer.
    HeaderList commonHeaders;
  };

  struct Handlers {
    /// Runs when the head is in. An answer returned here is sent at once and no body
    /// is read (a failed credential check). Optional.
    std::function<std::optional<Response>(const Request&)> onHead;
    /// Whether the body (Content-Length bytes, at most maxBodyBytes) is read into the
    /// request before onRequest. Default: yes. Otherwise it streams to the exchange.
    std::function<bool(const Request&)> wantsBody;
    /// Handles the request; must eventually answer or close.
    std::function<void(std::shared_ptr<Exchange>)> onRequest;
    /// The answer to a request refused before any handler saw it: 400 (no valid
    /// request line), 411 (a chunked body), 413 or 431. Default: JSON {"error": ...}.
    std::function<Response(int status)> limitAnswer;
  };

  HttpServer(Handlers handlers, Limits limits, Clock& clock, QByteArray logTag, QObject* parent = nullptr);
  ~HttpServer() override;

  /// Binds to `address`:`port` (0: the system chooses; later calls may add listeners
  /// on other addresses). Throws ListenError when the bind fails.
  void listen(const QHostAddress& address, quint16 port = 0);
  [[nodiscard]] bool isListening() const;
  /// The port of the first listener.
  [[nodiscard]] quint16 port() const;
  /// Stops listening and drops every connection, except those only flushing a
  /// complete final answer.
  void close();

  [[nodiscard]] int connectionCount() const;
  /// Request bytes held for all connections (ours and the sockets' read buffers) plus
  /// answer bytes waiting to be sent: what hostile peers can make us hold.
  [[nodiscard]] qint64 bufferedBytes() const;
  [[nodiscard]] const Limits& limits() const { return limits_; }

 private:
  friend class Connection;
  void onNewConnection(QTcpServer* listener);

  Handlers handlers_;
  Limits limits_;
  Clock& clock_;
  QByteArray logTag_;
  std::vector<QTcpServer*> listeners_;
  std::vector<QPointer<Connection>> connections_;
};

}  // namespace hv::http
