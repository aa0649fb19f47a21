#include "services/http/http_server.h"

#include "core/log.h"

#include <QIODevice>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

#include <sys/socket.h>

namespace hv::http {

namespace {
// What Qt may pull from the kernel for one connection before it waits for us. When we
// stop reading (an answer is being written), the peer's further bytes wait in the
// kernel, whose buffers are bounded, and TCP flow control stops the peer.
constexpr qint64 kSocketReadBuffer = 256 * 1024;
// A streamed answer is read from its device only while less than this waits unsent.
constexpr qint64 kWriteHighWater = 1024 * 1024;
constexpr qint64 kStreamPiece = 256 * 1024;
// A streamed request body is handed over in pieces of at most this.
constexpr qint64 kBodyPiece = 256 * 1024;
// A connection still flushing its last answer when its server goes away is given this
// long to finish.
constexpr int kLingerMs = 30'000;
}  // namespace

/// One client connection: reads one request at a time, hands it to the handlers and
/// writes the answer; with keep-alive, then the next request.
class Connection : public QObject {
 public:
  Connection(HttpServer* server, QTcpSocket* socket)
      : server_(server), socket_(socket), limits_(server->limits_), clock_(server->clock_), tag_(server->logTag_) {
    setParent(server);
    socket_->setParent(this);
    socket_->setReadBufferSize(kSocketReadBuffer);
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket_, &QTcpSocket::readyRead, this, [this] { process(); });
    connect(socket_, &QTcpSocket::bytesWritten, this, [this] { onBytesWritten(); });
    connect(socket_, &QTcpSocket::disconnected, this, [this] { drop(); });
    startHead();
  }

  ~Connection() override { endExchange(); }

  [[nodiscard]] bool connected() const { return !dropped_ && socket_->state() == QAbstractSocket::ConnectedState; }
  [[nodiscard]] bool flushingLastAnswer() const { return closing_ && !dropped_; }
  [[nodiscard]] qint64 bufferedBytes() const {
    return dropped_ ? 0 : buffer_.size() + pending_.body.size() + socket_->bytesAvailable() + socket_->bytesToWrite();
  }

  /// Ends the connection at once; the exchange, if any, hears peerClosed.
  void drop() {
    if (dropped_) return;
    dropped_ = true;
    timer_.cancel();
    endExchange();
    socket_->abort();
    deleteLater();
  }

  /// The server is going away: a connection only flushing its final answer finishes
  /// on its own; any other is dropped.
  void detach() {
    server_ = nullptr;
    timer_.cancel();
    if (!flushingLastAnswer()) {
      drop();
      return;
    }
    setParent(nullptr);
    QTimer::singleShot(kLingerMs, this, [this] { drop(); });
  }

  /// Reads what the current phase needs, and no more.
  void process() {
    if (closing_ && !dropped_) {
      discardInput();
      return;
    }
    QPointer<Connection> self(this);
    while (self && !dropped_ && !closing_ && server_) {
      switch (phase_) {
        case Phase::Head:
          if (!readHead()) return;
          break;
        case Phase::BufferedBody:
          if (!readBufferedBody()) return;
          break;
        case Phase::StreamedBody:
          if (!readStreamedBody()) return;
          break;
        case Phase::Answering:
          return;  // the next request waits until this answer is complete
      }
    }
  }

  // ---- answers (through Exchange) ----

  void respond(Exchange* ex, const Response& r) {
    sendHead(r.status, r.reason, r.headers, r.body.size(), true);
    if (!isHead()) socket_->write(r.body);
    finishExchange(ex);
  }

  void respondStream(Exchange* ex, int status, const HeaderList& headers, std::unique_ptr<QIODevice> device,
                     qint64 length) {
    sendHead(status, reasonPhrase(status), headers, length, true);
    if (isHead() || length <= 0) {
      finishExchange(ex);
      return;
    }
    stream_ = std::move(device);
    streamLeft_ = length;
    armTimer();
    pumpStream();
  }

  void startStream(int status, const QByteArray& reason, const HeaderList& headers) {
    closeAfter_ = true;
    sendHead(status, reason, headers, -1, false);
    socket_->flush();
    if (isHead() && exchange_) finishExchange(exchange_.get());
  }

  void write(const QByteArray& bytes) {
    socket_->write(bytes);
    socket_->flush();
  }

  void finishExchange(Exchange* ex) {
    if (ex->done_) return;
    ex->done_ = true;
    stream_.reset();
    if (exchange_.get() != ex) return;
    // The exchange stays alive while a handler holds it; we are done with it.
    auto keep = std::move(exchange_);
    if (closeAfter_ || !limits_.keepAlive) {
      closeGracefully();
      return;
    }
    startHead();
    // The next request may already wait in our buffer or the socket's.
    QMetaObject::invokeMethod(
        this, [this] { process(); }, Qt::QueuedConnection);
  }

 private:
  enum class Phase { Head, BufferedBody, StreamedBody, Answering };

  [[nodiscard]] bool isHead() const { return requestMethod_ == "HEAD"; }

  void startHead() {
    phase_ = Phase::Head;
    headStartMs_ = clock_.nowMs();
    closeAfter_ = false;
    armTimer();
  }

  /// One timer per connection: the idle limit, and while a head is being read, the
  /// head's deadline, whichever comes first.
  void armTimer() {
    if (dropped_ || closing_) return;
    qint64 due = limits_.idleTimeoutMs > 0 ? limits_.idleTimeoutMs : -1;
    if (phase_ == Phase::Head && limits_.headDeadlineMs > 0) {
      const qint64 left = std::max<qint64>(0, headStartMs_ + limits_.headDeadlineMs - clock_.nowMs());
      due = due < 0 ? left : std::min(due, left);
    }
    if (due < 0) {
      timer_.cancel();
      return;
    }
    timer_ = clock_.singleShot(due, this, [this] {
      if (phase_ == Phase::Head && !buffer_.isEmpty()) hvLog(tag_.constData()) << "request head too slow — dropped";
      drop();
    });
  }

  void sendHead(int status, const QByteArray& reason, const HeaderList& headers, qint64 length, bool framed) {
    if (!limits_.keepAlive || bodyLeft_ > 0) closeAfter_ = true;  // an unread body cannot be skipped safely
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + (reason.isEmpty() ? reasonPhrase(status) : reason) + "\r\n";
    for (const auto& [k, v] : limits_.commonHeaders) head += k + ": " + v + "\r\n";
    for (const auto& [k, v] : headers) head += k + ": " + v + "\r\n";
    // Browsers must take every answer for the type it declares, never guess a script.
    head += "X-Content-Type-Options: nosniff\r\n";
    if (framed) head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    if (closeAfter_) head += "Connection: close\r\n";
    head += "\r\n";
    socket_->write(head);
  }

  void pumpStream() {
    while (stream_ && streamLeft_ > 0 && socket_->bytesToWrite() < kWriteHighWater) {
      const QByteArray piece = stream_->read(std::min(kStreamPiece, streamLeft_));
      if (piece.isEmpty()) {  // the file shrank under us: the length we sent is a lie now
        drop();
        return;
      }
      socket_->write(piece);
      streamLeft_ -= piece.size();
    }
    if (stream_ && streamLeft_ == 0 && exchange_) finishExchange(exchange_.get());
  }

  void onBytesWritten() {
    if (dropped_) return;
    if (closing_) {
      shutWriteWhenFlushed();
      return;
    }
    if (stream_) {
      armTimer();  // the peer is taking the answer
      pumpStream();
    }
  }

  /// Ends the connection after the answer: once the answer is out, our side is shut
  /// for writing and whatever the peer still sends is read and thrown away until it
  /// closes. Closing with unread bytes would reset the connection, and the peer could
  /// lose the answer. A peer that never takes the answer or never closes is cut off
  /// after the idle limit.
  void closeGracefully() {
    closing_ = true;
    phase_ = Phase::Answering;
    timer_ =
        limits_.idleTimeoutMs > 0 ? clock_.singleShot(limits_.idleTimeoutMs, this, [this] { drop(); }) : TimerHandle();
    socket_->flush();
    shutWriteWhenFlushed();
    discardInput();
  }

  void shutWriteWhenFlushed() {
    if (!closing_ || writeShut_ || dropped_ || socket_->bytesToWrite() > 0) return;
    writeShut_ = true;
    ::shutdown(static_cast<int>(socket_->socketDescriptor()), SHUT_WR);
  }

  void discardInput() {
    while (socket_->bytesAvailable() > 0) socket_->skip(socket_->bytesAvailable());
  }

  void endExchange() {
    stream_.reset();
    if (!exchange_) return;
    auto ex = std::move(exchange_);
    if (!ex->done_) {
      ex->done_ = true;
      emit ex->peerClosed();
    }
  }

  Response limitAnswer(int status) const {
    if (server_ && server_->handlers_.limitAnswer) return server_->handlers_.limitAnswer(status);
    return Response{
        status, reasonPhrase(status), {{"Content-Type", "text/plain; charset=utf-8"}}, reasonPhrase(status)};
  }

  /// Answers a request the handlers never see, then closes.
  void refuse(int status) {
    closeAfter_ = true;
    const Response r = limitAnswer(status);
    sendHead(r.status, r.reason, r.headers, r.body.size(), true);
    if (!isHead()) socket_->write(r.body);
    closeGracefully();
  }

  void fail(const QString& error) {
    hvLog(tag_.constData()) << "connection error: " << error;
    drop();
  }

  /// Whether to go on in process().
  bool readHead() {
    const qint64 cap = limits_.maxHeadBytes + 4;  // the head and its blank line
    if (buffer_.size() < cap && socket_->bytesAvailable() > 0) {
      buffer_ += socket_->read(cap - buffer_.size());
      armTimer();
    }
    const qsizetype end = buffer_.indexOf("\r\n\r\n");
    if (end < 0 ? buffer_.size() >= cap : end > limits_.maxHeadBytes) {
      requestMethod_.clear();
      refuse(431);
      return false;
    }
    if (end < 0) return false;
    Request request = parseRequestHead(buffer_.left(end));
    buffer_.remove(0, end + 4);
    requestMethod_ = request.method;
    if (!hasValidRequestLine(request)) {
      refuse(400);
      return false;
    }
    if (request.header("transfer-encoding")) {
      refuse(411);
      return false;
    }
    if (request.contentLength < 0) {
      // A length that cannot be read leaves no safe way to find the next request.
      hvLog(tag_.constData()) << "malformed body length: refused";
      refuse(400);
      return false;
    }
    bodyLeft_ = request.contentLength;
    phase_ = Phase::Answering;
    const HttpServer::Handlers& handlers = server_->handlers_;
    QPointer<Connection> self(this);
    if (handlers.onHead) {
      std::optional<Response> answer = std::function(handlers.onHead)(request);
      if (!self || dropped_ || !server_) return false;
      if (answer) {
        startExchange(std::move(request))->respond(*answer);
        return false;
      }
    }
    const bool wantsBody = !handlers.wantsBody || handlers.wantsBody(request);
    if (!self || dropped_ || !server_) return false;
    if (wantsBody) {
      if (request.contentLength > limits_.maxBodyBytes) {
        refuse(413);
        return false;
      }
      pending_ = std::move(request);
      pending_.body.reserve(static_cast<qsizetype>(pending_.contentLength));
      phase_ = Phase::BufferedBody;
      timer_.cancel();
      armTimer();
      return true;
    }
    auto exchange = startExchange(std::move(request));
    phase_ = Phase::StreamedBody;
    runHandler(exchange);
    return self && !dropped_;
  }

  static bool hasValidRequestLine(const Request& request) {
    return !request.method.isEmpty() && request.target.startsWith('/') && request.version.startsWith("HTTP/1.");
  }

  void runHandler(const std::shared_ptr<Exchange>& exchange) {
    // A copy: the handler may end its server (and so the handler) before it returns.
    const auto onRequest = server_->handlers_.onRequest;
    if (onRequest)
      onRequest(exchange);
    else
      exchange->close();
  }

  std::shared_ptr<Exchange> startExchange(Request request) {
    exchange_ = std::shared_ptr<Exchange>(new Exchange(this, std::move(request)));
    return exchange_;
  }

  /// Bytes of the body that are already here: first our buffer, then the socket.
  QByteArray takeBody(qint64 most) {
    most = std::min(most, bodyLeft_);
    QByteArray piece;
    if (!buffer_.isEmpty()) {
      piece = buffer_.left(most);
      buffer_.remove(0, piece.size());
    } else if (socket_->bytesAvailable() > 0) {
      piece = socket_->read(most);
    }
    bodyLeft_ -= piece.size();
    if (!piece.isEmpty()) armTimer();
    return piece;
  }

  bool readBufferedBody() {
    while (bodyLeft_ > 0) {
      const QByteArray piece = takeBody(bodyLeft_);
      if (piece.isEmpty()) return false;
      pending_.body += piece;
    }
    phase_ = Phase::Answering;
    timer_.cancel();  // the handler may take its time (a backend call)
    auto exchange = startExchange(std::exchange(pending_, Request{}));
    QPointer<Connection> self(this);
    runHandler(exchange);
    return self && !dropped_;
  }

  bool readStreamedBody() {
    QPointer<Connection> self(this);
    while (bodyLeft_ > 0) {
      const QByteArray piece = takeBody(kBodyPiece);
      if (piece.isEmpty()) return false;
      if (exchange_ && exchange_->onBodyData && !exchange_->done_) {
        auto ex = exchange_;
        ex->onBodyData(QByteArrayView(piece));
        if (!self || dropped_ || closing_) return false;
      }
    }
    if (exchange_ && !exchange_->done_) {
      phase_ = Phase::Answering;
      timer_.cancel();
      if (auto ex = exchange_; ex->onBodyEnd) ex->onBodyEnd();
      return self && !dropped_ && phase_ != Phase::Answering;
    }
    // Answered before the body ended: the body is skipped, then the next request.
    startHead();
    return true;
  }

  QPointer<HttpServer> server_;
  QTcpSocket* socket_;
  const HttpServer::Limits limits_;
  Clock& clock_;
  QByteArray tag_;
  Phase phase_ = Phase::Head;
  QByteArray buffer_;
  Request pending_;
  QByteArray requestMethod_;
  std::shared_ptr<Exchange> exchange_;
  qint64 bodyLeft_ = 0;
  qint64 headStartMs_ = 0;
  TimerHandle timer_;
  bool closeAfter_ = false;
  bool closing_ = false;
  bool writeShut_ = false;
  bool dropped_ = false;
  std::unique_ptr<QIODevice> stream_;
  qint64 streamLeft_ = 0;
};

// ---- Exchange ----

Exchange::Exchange(Connection* connection, Request request) : connection_(connection), request_(std::move(request)) {}

bool Exchange::isOpen() const { return !done_ && connection_ && connection_->connected(); }

void Exchange::respond(const Response& response) {
  if (headSent_ || !isOpen()) return;
  headSent_ = true;
  connection_->respond(this, response);
}

void Exchange::respondStream(int status, const HeaderList& headers, std::unique_ptr<QIODevice> device, qint64 length) {
  if (headSent_ || !isOpen()) return;
  headSent_ = true;
  connection_->respondStream(this, status, headers, std::move(device), length);
}

void Exchange::startStream(int status, const QByteArray& reason, const HeaderList& headers) {
  if (headSent_ || !isOpen()) return;
  headSent_ = true;
  connection_->startStream(status, reason, headers);
}

void Exchange::write(const QByteArray& bytes) {
  if (!headSent_ || !isOpen()) return;
  connection_->write(bytes);
}

void Exchange::close() {
  if (done_) return;
  if (!connection_) {
    done_ = true;
    return;
  }
  if (!headSent_) {
    // Nothing was answered: end the connection without an answer.
    done_ = true;
    connection_->drop();
    return;
  }
  connection_->finishExchange(this);
}

void Exchange::abort() {
  if (connection_) connection_->drop();
}

// ---- HttpServer ----

HttpServer::HttpServer(Handlers handlers, Limits limits, Clock& clock, QByteArray logTag, QObject* parent)
    : QObject(parent),
      handlers_(std::move(handlers)),
      limits_(std::move(limits)),
      clock_(clock),
      logTag_(std::move(logTag)) {
  if (!handlers_.limitAnswer) {
    handlers_.limitAnswer = [](int status) {
      const char* text = status == 413   ? "Request body too large"
                         : status == 431 ? "Request head too large"
                         : status == 411 ? "Length required"
                                         : "Bad request";
      return Response::json(status, reasonPhrase(status), Json{{"error", text}});
    };
  }
}

HttpServer::~HttpServer() {
  for (QTcpServer* listener : listeners_) listener->close();
  for (const QPointer<Connection>& c : std::exchange(connections_, {}))
    if (c) c->detach();
}

void HttpServer::listen(const QHostAddress& address, quint16 port) {
  auto* listener = new QTcpServer(this);
  if (!listener->listen(address, port)) {
    ListenError error(listener->errorString(), listener->serverError());
    delete listener;
    throw error;
  }
  connect(listener, &QTcpServer::newConnection, this, [this, listener] { onNewConnection(listener); });
  connect(listener, &QTcpServer::acceptError, this, [this, listener](QAbstractSocket::SocketError) {
    hvLog(logTag_.constData()) << "error: " << listener->errorString();
  });
  listeners_.push_back(listener);
}

bool HttpServer::isListening() const {
  return std::any_of(listeners_.begin(), listeners_.end(), [](const QTcpServer* l) { return l->isListening(); });
}

quint16 HttpServer::port() const { return listeners_.empty() ? 0 : listeners_.front()->serverPort(); }

void HttpServer::close() {
  for (QTcpServer* listener : listeners_) listener->close();
  for (const QPointer<Connection>& c : connections_)
    if (c && !c->flushingLastAnswer()) c->drop();
}

int HttpServer::connectionCount() const {
  return static_cast<int>(std::count_if(connections_.begin(), connections_.end(),
                                        [](const QPointer<Connection>& c) { return !c.isNull(); }));
}

qint64 HttpServer::bufferedBytes() const {
  qint64 total = 0;
  for (const QPointer<Connection>& c : connections_)
    if (c) total += c->bufferedBytes();
  return total;
}

void HttpServer::onNewConnection(QTcpServer* listener) {
  while (QTcpSocket* socket = listener->nextPendingConnection()) {
    connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                      [](const QPointer<Connection>& c) { return c.isNull(); }),
                       connections_.end());
    auto* connection = new Connection(this, socket);
    connections_.emplace_back(connection);
    // Bytes that came with the connection raise no readyRead of their own.
    QMetaObject::invokeMethod(connection, &Connection::process, Qt::QueuedConnection);
  }
}

}  // namespace hv::http
