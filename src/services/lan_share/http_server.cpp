#include "services/lan_share/http_server.h"

#include <QIODevice>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace hv::lan {

namespace {
// How much of a streamed answer may wait in the socket before we stop reading the file.
constexpr qint64 kWriteHighWater = 1024 * 1024;
constexpr qint64 kStreamPiece = 256 * 1024;
// Bytes taken from the socket per read; the kernel holds the rest (flow control).
constexpr qint64 kReadBuffer = 1024 * 1024;
}  // namespace

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 507: return "Insufficient Storage";
    default: return "Status";
  }
}

QByteArray HttpRequest::header(const QByteArray& name) const {
  for (const auto& [k, v] : headers)
    if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
  return {};
}

QString HttpRequest::queryValue(const QString& key) const { return query.queryItemValue(key, QUrl::FullyDecoded); }

/// One client connection: reads request heads, hands bodies over as they arrive and
/// writes answers, one exchange at a time.
class HttpConnection : public QObject {
 public:
  HttpConnection(HttpServer* server, QTcpSocket* socket) : QObject(server), server_(server), socket_(socket) {
    socket_->setParent(this);
    socket_->setReadBufferSize(kReadBuffer);
    idle_ = new QTimer(this);
    idle_->setSingleShot(true);
    idle_->setInterval(server->limits().idleTimeoutMs);
    connect(idle_, &QTimer::timeout, this, [this] { drop(); });
    connect(socket_, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
    connect(socket_, &QTcpSocket::bytesWritten, this, [this] {
      idle_->start();
      pump();
    });
    connect(socket_, &QTcpSocket::disconnected, this, [this] { drop(); });
    idle_->start();
  }

  ~HttpConnection() override { abortExchange(); }

  void drop() {
    if (dropped_) return;
    dropped_ = true;
    abortExchange();
    socket_->abort();
    deleteLater();
  }

  [[nodiscard]] bool connected() const { return !dropped_ && socket_->state() == QAbstractSocket::ConnectedState; }

  void sendHead(int status, const HeaderList& headers, qint64 length) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto& [k, v] : server_->limits().commonHeaders) head += k + ": " + v + "\r\n";
    for (const auto& [k, v] : headers) head += k + ": " + v + "\r\n";
    head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    // A body still on its way cannot be skipped safely: close after this answer.
    if (bodyLeft_ > 0 || !keepAlive_) {
      closeAfter_ = true;
      head += "Connection: close\r\n";
    }
    head += "\r\n";
    socket_->write(head);
  }

  void respond(HttpExchange* ex, int status, const HeaderList& headers, const QByteArray& body) {
    sendHead(status, headers, body.size());
    socket_->write(body);
    finishExchange(ex);
  }

  void respondStream(HttpExchange* ex, int status, const HeaderList& headers, std::unique_ptr<QIODevice> device, qint64 length) {
    sendHead(status, headers, length);
    stream_ = std::move(device);
    streamLeft_ = length;
    pump();
  }

  void pump() {
    if (!stream_ || dropped_) return;
    while (streamLeft_ > 0 && socket_->bytesToWrite() < kWriteHighWater) {
      const QByteArray piece = stream_->read(std::min(kStreamPiece, streamLeft_));
      if (piece.isEmpty()) {  // the file shrank under us: the length we sent is a lie now
        drop();
        return;
      }
      socket_->write(piece);
      streamLeft_ -= piece.size();
    }
    if (streamLeft_ == 0) {
      stream_.reset();
      if (exchange_) finishExchange(exchange_);
    }
  }

 private:
  friend class HttpExchange;

  void finishExchange(HttpExchange* ex) {
    ex->done_ = true;
    if (exchange_ == ex) exchange_ = nullptr;
    ex->deleteLater();
    if (closeAfter_) {
      ignoreInput_ = true;
      socket_->disconnectFromHost();
      return;
    }
    // Keep-alive: the next request may already be waiting in the buffer.
    QTimer::singleShot(0, this, [this] { onReadyRead(); });
  }

  void abortExchange() {
    stream_.reset();
    if (exchange_) {
      HttpExchange* ex = exchange_;
      exchange_ = nullptr;
      if (!ex->done_) {
        ex->done_ = true;
        emit ex->aborted();
      }
      ex->deleteLater();
    }
  }

  void fail(int status, const QByteArray& text) {
    keepAlive_ = false;
    sendHead(status, {{"Content-Type", "text/plain; charset=utf-8"}}, text.size());
    socket_->write(text);
    ignoreInput_ = true;
    socket_->disconnectFromHost();
  }

  void onReadyRead() {
    if (dropped_ || ignoreInput_) {
      if (ignoreInput_) socket_->readAll();
      return;
    }
    idle_->start();
    buffer_ += socket_->readAll();
    for (;;) {
      if (exchange_) {
        deliverBody();
        return;  // the next request waits until this answer is complete
      }
      if (buffer_.isEmpty()) return;
      const qsizetype headEnd = buffer_.indexOf("\r\n\r\n");
      if (headEnd < 0) {
        if (buffer_.size() > server_->limits().maxHeadBytes) fail(431, "Request headers too large");
        return;
      }
      if (headEnd > server_->limits().maxHeadBytes) {
        fail(431, "Request headers too large");
        return;
      }
      if (!startExchange(headEnd)) return;
    }
  }

  bool startExchange(qsizetype headEnd) {
    const QList<QByteArray> lines = buffer_.left(headEnd).split('\n');
    buffer_.remove(0, headEnd + 4);
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
      fail(400, "Bad request");
      return false;
    }
    HttpRequest req;
    req.method = requestLine[0];
    req.target = requestLine[1];
    for (int i = 1; i < lines.size(); ++i) {
      const QByteArray line = lines[i].trimmed();
      const qsizetype colon = line.indexOf(':');
      if (colon <= 0) continue;
      req.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    if (!req.header("Transfer-Encoding").isEmpty()) {
      fail(411, "Length required");
      return false;
    }
    const QByteArray lengthText = req.header("Content-Length");
    bool ok = true;
    req.contentLength = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
    if (!ok || req.contentLength < 0) {
      fail(400, "Bad request");
      return false;
    }
    const QByteArray connection = req.header("Connection").toLower();
    keepAlive_ = requestLine[2] == "HTTP/1.1" ? !connection.contains("close") : connection.contains("keep-alive");
    closeAfter_ = false;
    const qsizetype q = req.target.indexOf('?');
    const QByteArray rawPath = q >= 0 ? req.target.left(q) : req.target;
    req.path = QUrl::fromPercentEncoding(rawPath);
    if (q >= 0) req.query = QUrlQuery(QString::fromUtf8(req.target.mid(q + 1)));

    bodyLeft_ = req.contentLength;
    bodyEnded_ = false;
    auto* ex = new HttpExchange(this, std::move(req));
    ex->setParent(this);
    exchange_ = ex;
    server_->handler_(ex);
    if (exchange_ == ex) deliverBody();
    return !dropped_ && !ignoreInput_;
  }

  void deliverBody() {
    HttpExchange* ex = exchange_;
    while (ex && bodyLeft_ > 0 && !buffer_.isEmpty()) {
      const qsizetype n = static_cast<qsizetype>(std::min<qint64>(bodyLeft_, buffer_.size()));
      bodyLeft_ -= n;
      if (ex->onBodyData && !ex->done_) {
        if (n == buffer_.size()) {
          const QByteArray piece = std::exchange(buffer_, {});
          ex->onBodyData(QByteArrayView(piece));
        } else {
          const QByteArray piece = buffer_.left(n);
          buffer_.remove(0, n);
          ex->onBodyData(QByteArrayView(piece));
        }
      } else {
        buffer_.remove(0, n);
      }
      if (exchange_ != ex || dropped_) return;  // answered (and maybe closed) meanwhile
    }
    if (ex && bodyLeft_ == 0 && !bodyEnded_) {
      bodyEnded_ = true;
      if (ex->onBodyEnd && !ex->done_) ex->onBodyEnd();
    }
  }

  HttpServer* server_;
  QTcpSocket* socket_;
  QTimer* idle_;
  QByteArray buffer_;
  HttpExchange* exchange_ = nullptr;
  qint64 bodyLeft_ = 0;
  bool bodyEnded_ = false;
  bool keepAlive_ = true;
  bool closeAfter_ = false;
  bool ignoreInput_ = false;
  bool dropped_ = false;
  std::unique_ptr<QIODevice> stream_;
  qint64 streamLeft_ = 0;
};

// ---- HttpExchange ----

HttpExchange::HttpExchange(HttpConnection* connection, HttpRequest request)
    : connection_(connection), request_(std::move(request)) {}

bool HttpExchange::isOpen() const { return !done_ && connection_ && connection_->connected(); }

void HttpExchange::respond(int status, const QByteArray& contentType, const QByteArray& body, HeaderList extra) {
  if (headSent_ || done_ || !connection_) return;
  headSent_ = true;
  if (!contentType.isEmpty()) extra.prepend({"Content-Type", contentType});
  connection_->respond(this, status, extra, body);
}

void HttpExchange::respondStream(int status, HeaderList headers, std::unique_ptr<QIODevice> device, qint64 length) {
  if (headSent_ || done_ || !connection_) return;
  headSent_ = true;
  connection_->respondStream(this, status, headers, std::move(device), length);
}

void HttpExchange::abort() {
  if (connection_) connection_->drop();
}

// ---- HttpServer ----

HttpServer::HttpServer(Handler handler, HttpLimits limits, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), limits_(std::move(limits)), server_(new QTcpServer(this)) {
  connect(server_, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
  connect(server_, &QTcpServer::acceptError, this, [this] { emit acceptError(server_->errorString()); });
}

HttpServer::~HttpServer() { close(); }

bool HttpServer::listen(const QHostAddress& address, quint16 port) { return server_->listen(address, port); }

quint16 HttpServer::port() const { return server_->serverPort(); }

QString HttpServer::errorString() const { return server_->errorString(); }

void HttpServer::close() {
  server_->close();
  const auto connections = std::exchange(connections_, {});
  for (const QPointer<QObject>& c : connections) {
    if (!c) continue;
    c->setParent(nullptr);  // it deletes itself once dropped
    static_cast<HttpConnection*>(c.data())->drop();
  }
}

int HttpServer::connectionCount() const {
  return static_cast<int>(std::count_if(connections_.begin(), connections_.end(), [](const QPointer<QObject>& c) { return !c.isNull(); }));
}

void HttpServer::onNewConnection() {
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    connections_.removeIf([](const QPointer<QObject>& c) { return c.isNull(); });
    connections_.append(new HttpConnection(this, socket));
  }
}

}  // namespace hv::lan
