#include "fake_http_server.h"

#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace hv::test {

namespace {

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 204:
      return "No Content";
    case 206:
      return "Partial Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 409:
      return "Conflict";
    case 413:
      return "Payload Too Large";
    case 422:
      return "Unprocessable Entity";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

bool hasHeader(const HeaderList& headers, const QByteArray& name) {
  for (const auto& h : headers)
    if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

QByteArray head(int status, const HeaderList& headers) {
  QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
  for (const auto& [k, v] : headers) out += k + ": " + v + "\r\n";
  out += "\r\n";
  return out;
}

}  // namespace

struct FakeHttpServer::Connection {
  QByteArray buffer;
  bool busy = false;  // a response is in progress; further requests wait
};

QByteArray FakeRequest::header(const QByteArray& name) const {
  for (const auto& [k, v] : headers)
    if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
  return {};
}

// ---- StreamWriter ----

StreamWriter::StreamWriter(QTcpSocket* socket, bool chunked) : socket_(socket), chunked_(chunked) {
  connect(socket, &QTcpSocket::disconnected, this, &StreamWriter::clientGone);
}

void StreamWriter::write(const QByteArray& bytes) {
  if (!isOpen() || bytes.isEmpty()) return;
  if (chunked_)
    socket_->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
  else
    socket_->write(bytes);
  socket_->flush();
}

void StreamWriter::finish() {
  if (!isOpen()) return;
  done_ = true;
  if (chunked_) {
    socket_->write("0\r\n\r\n");
    socket_->flush();
    socket_->setProperty("hv_busy", false);
    emit socket_->readyRead();  // serve a pipelined next request, if any
  } else {
    socket_->disconnectFromHost();
  }
}

void StreamWriter::abort() {
  if (!socket_) return;
  done_ = true;
  // A reset, not an orderly close: after an orderly close a body without a length reads as
  // complete, and the client cannot tell the drop from the end (now and then, on a loaded
  // machine, the close was orderly).
  if (const qintptr fd = socket_->socketDescriptor(); fd >= 0) {
    const linger hard{.l_onoff = 1, .l_linger = 0};
    ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  }
  socket_->abort();
}

bool StreamWriter::isOpen() const { return socket_ && !done_ && socket_->state() == QAbstractSocket::ConnectedState; }

// ---- FakeResponse ----

FakeResponse FakeResponse::json(int status, const Json& value) {
  return text(status, json::dump(value), "application/json");
}

FakeResponse FakeResponse::text(int status, const QByteArray& body, const QByteArray& contentType) {
  FakeResponse r;
  r.status = status;
  r.body = body;
  if (!contentType.isEmpty()) r.headers.append({"Content-Type", contentType});
  return r;
}

FakeResponse FakeResponse::scripted(int status, std::vector<StreamChunk> chunks, const QByteArray& contentType) {
  FakeResponse r;
  r.kind = Kind::Scripted;
  r.status = status;
  r.chunks = std::move(chunks);
  r.headers.append({"Content-Type", contentType});
  return r;
}

FakeResponse FakeResponse::manual(int status, std::function<void(std::shared_ptr<StreamWriter>)> onStream,
                                  const QByteArray& contentType) {
  FakeResponse r;
  r.kind = Kind::Manual;
  r.status = status;
  r.onStream = std::move(onStream);
  r.headers.append({"Content-Type", contentType});
  return r;
}

FakeResponse FakeResponse::deferred(std::function<void(std::shared_ptr<DeferredReply>)> onDeferred) {
  FakeResponse r;
  r.kind = Kind::Deferred;
  r.onDeferred = std::move(onDeferred);
  return r;
}

FakeResponse FakeResponse::drop() {
  FakeResponse r;
  r.kind = Kind::Drop;
  return r;
}

FakeResponse FakeResponse::raw(const QByteArray& bytes) {
  FakeResponse r;
  r.kind = Kind::Raw;
  r.body = bytes;
  return r;
}

// ---- DeferredReply ----

void DeferredReply::send(const FakeResponse& response) {
  if (server_ && socket_) server_->sendResponse(socket_, response);
}

bool DeferredReply::isOpen() const { return socket_ && socket_->state() == QAbstractSocket::ConnectedState; }

// ---- FakeHttpServer ----

FakeHttpServer::FakeHttpServer(QObject* parent) : QObject(parent) {
  connect(&server_, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
  fallback_ = [](const FakeRequest& r) {
    return FakeResponse::json(404,
                              Json{{"message", "no route for " + r.method.toStdString() + " " + r.path.toStdString()}});
  };
}

FakeHttpServer::~FakeHttpServer() { closeAllConnections(); }

bool FakeHttpServer::listen(quint16 port, const QHostAddress& address) { return server_.listen(address, port); }

quint16 FakeHttpServer::port() const { return server_.serverPort(); }

QString FakeHttpServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

void FakeHttpServer::route(const QByteArray& method, const QString& pattern, Handler handler) {
  Route r;
  r.method = method.toUpper();
  QString p = pattern;
  r.wildcard = p.endsWith(QLatin1Char('*'));
  if (r.wildcard) p.chop(1);
  r.segments = p.split(QLatin1Char('/'));
  if (r.wildcard && !r.segments.isEmpty() && r.segments.last().isEmpty()) r.segments.removeLast();
  r.handler = std::move(handler);
  // Later routes win, so a test can override a default answer.
  routes_.insert(routes_.begin(), std::move(r));
}

void FakeHttpServer::canned(const QByteArray& method, const QString& pattern, const FakeResponse& response) {
  route(method, pattern, [response](const FakeRequest&) { return response; });
}

QList<FakeRequest> FakeHttpServer::requestsTo(const QString& path) const {
  QList<FakeRequest> out;
  for (const auto& r : requests_)
    if (r.path == path) out.append(r);
  return out;
}

void FakeHttpServer::closeAllConnections() {
  const auto sockets = connections_.keys();
  for (QTcpSocket* s : sockets) s->abort();
  connections_.clear();
}

void FakeHttpServer::close() {
  server_.close();
  closeAllConnections();
}

void FakeHttpServer::onNewConnection() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    connections_.insert(socket, std::make_shared<Connection>());
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      connections_.remove(socket);
      socket->deleteLater();
    });
  }
}

void FakeHttpServer::onReadyRead(QTcpSocket* socket) {
  auto it = connections_.find(socket);
  if (it == connections_.end()) return;
  auto conn = *it;
  conn->buffer += socket->readAll();
  for (;;) {
    if (socket->property("hv_busy").toBool()) return;
    const int headEnd = conn->buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) return;
    const QByteArray headText = conn->buffer.left(headEnd);
    const QList<QByteArray> lines = headText.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() < 3) {
      socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      socket->disconnectFromHost();
      return;
    }
    FakeRequest req;
    req.method = requestLine[0];
    req.target = requestLine[1];
    for (int i = 1; i < lines.size(); ++i) {
      const QByteArray line = lines[i].trimmed();
      const int colon = line.indexOf(':');
      if (colon <= 0) continue;
      req.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    qsizetype consumed = headEnd + 4;
    if (req.header("Transfer-Encoding").toLower().contains("chunked")) {
      QByteArray body;
      qsizetype pos = consumed;
      bool complete = false;
      for (;;) {
        const qsizetype lineEnd = conn->buffer.indexOf("\r\n", pos);
        if (lineEnd < 0) break;
        bool ok = false;
        const qsizetype size = conn->buffer.mid(pos, lineEnd - pos).split(';').value(0).trimmed().toLongLong(&ok, 16);
        if (!ok) break;
        if (size == 0) {
          const qsizetype trailerEnd = conn->buffer.indexOf("\r\n", lineEnd + 2);
          if (trailerEnd < 0) break;
          pos = trailerEnd + 2;
          complete = true;
          break;
        }
        if (conn->buffer.size() < lineEnd + 2 + size + 2) break;
        body += conn->buffer.mid(lineEnd + 2, size);
        pos = lineEnd + 2 + size + 2;
      }
      if (!complete) return;
      req.body = body;
      consumed = pos;
    } else {
      const qsizetype length = req.header("Content-Length").toLongLong();
      if (conn->buffer.size() < consumed + length) return;
      req.body = conn->buffer.mid(consumed, length);
      consumed += length;
    }
    conn->buffer.remove(0, consumed);

    const int q = req.target.indexOf('?');
    req.rawPath = q >= 0 ? req.target.left(q) : req.target;
    req.path = QUrl::fromPercentEncoding(req.rawPath);
    if (q >= 0) req.query = QUrlQuery(QString::fromUtf8(req.target.mid(q + 1)));
    dispatch(socket, std::move(req));
  }
}

bool FakeHttpServer::match(const Route& route, FakeRequest& request) const {
  if (route.method != "*" && route.method != request.method.toUpper()) return false;
  // Match on raw segments so that an encoded "/" inside an id stays one segment.
  const QList<QByteArray> raw = request.rawPath.split('/');
  if (route.wildcard ? raw.size() < route.segments.size() : raw.size() != route.segments.size()) return false;
  QHash<QString, QString> params;
  for (int i = 0; i < route.segments.size(); ++i) {
    const QString& pat = route.segments[i];
    const QString seg = QUrl::fromPercentEncoding(raw[i]);
    if (pat.startsWith(QLatin1Char('{')) && pat.endsWith(QLatin1Char('}'))) {
      if (seg.isEmpty()) return false;
      params.insert(pat.mid(1, pat.size() - 2), seg);
    } else if (pat != seg) {
      return false;
    }
  }
  request.params = params;
  return true;
}

void FakeHttpServer::dispatch(QTcpSocket* socket, FakeRequest request) {
  Handler handler = fallback_;
  for (const auto& r : routes_) {
    if (match(r, request)) {
      handler = r.handler;
      break;
    }
  }
  requests_.append(request);
  emit requestReceived(request);
  const FakeResponse response = handler(request);
  sendResponse(socket, response);
}

void FakeHttpServer::sendResponse(QTcpSocket* socket, const FakeResponse& response) {
  if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
  using Kind = FakeResponse::Kind;
  switch (response.kind) {
    case Kind::Drop:
      socket->abort();
      return;
    case Kind::Raw:
      socket->write(response.body);
      socket->flush();
      socket->disconnectFromHost();
      return;
    case Kind::Deferred: {
      socket->setProperty("hv_busy", true);
      auto handle = std::make_shared<DeferredReply>(this, socket);
      if (response.onDeferred) response.onDeferred(handle);
      return;
    }
    case Kind::Full: {
      HeaderList headers = response.headers;
      if (!hasHeader(headers, "Content-Length"))
        headers.append({"Content-Length", QByteArray::number(response.body.size())});
      socket->write(head(response.status, headers) + response.body);
      socket->flush();
      socket->setProperty("hv_busy", false);
      return;
    }
    case Kind::Scripted:
    case Kind::Manual: {
      socket->setProperty("hv_busy", true);
      HeaderList headers = response.headers;
      if (response.chunked)
        headers.append(qMakePair(QByteArray("Transfer-Encoding"), QByteArray("chunked")));
      else
        headers.append(qMakePair(QByteArray("Connection"), QByteArray("close")));
      socket->write(head(response.status, headers));
      socket->flush();
      auto writer = std::make_shared<StreamWriter>(socket, response.chunked);
      if (response.kind == Kind::Manual) {
        if (response.onStream) response.onStream(writer);
        return;
      }
      // Scripted: send each chunk, waiting its pause before the next.
      auto chunks = std::make_shared<std::vector<StreamChunk>>(response.chunks);
      auto index = std::make_shared<size_t>(0);
      auto step = std::make_shared<std::function<void()>>();
      *step = [writer, chunks, index, step]() {
        while (*index < chunks->size()) {
          const StreamChunk& c = (*chunks)[(*index)++];
          writer->write(c.bytes);
          if (c.pauseMs > 0) {
            QTimer::singleShot(c.pauseMs, writer.get(), [step] { (*step)(); });
            return;
          }
        }
        writer->finish();
        *step = nullptr;  // break the self-reference
      };
      (*step)();
      return;
    }
  }
}

}  // namespace hv::test
