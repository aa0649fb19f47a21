#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <vector>

#include <QTcpSocket>

namespace hv::test {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

/// One request as the fake server received it.
struct FakeRequest {
  QByteArray method;
  QByteArray target;   ///< raw request target, e.g. "/api/v1/x?a=b"
  QString path;        ///< decoded path without the query
  QByteArray rawPath;  ///< path exactly as sent (still percent-encoded)
  QUrlQuery query;
  HeaderList headers;
  QByteArray body;
  QHash<QString, QString> params;  ///< values of "{name}" segments of the matched route

  [[nodiscard]] QByteArray header(const QByteArray& name) const;
  [[nodiscard]] Json json() const { return json::parse(body); }
  [[nodiscard]] QString queryValue(const QString& key) const { return query.queryItemValue(key, QUrl::FullyDecoded); }
};

/// Writes a streamed body piece by piece, as the test chooses.
class StreamWriter : public QObject {
  Q_OBJECT
 public:
  StreamWriter(QTcpSocket* socket, bool chunked);
  /// Sends one piece (one HTTP chunk when chunked); flushed at once.
  void write(const QByteArray& bytes);
  /// Ends the body (last chunk, or closing the connection when not chunked).
  void finish();
  /// Drops the connection mid-body: a transport failure for the client.
  void abort();
  [[nodiscard]] bool isOpen() const;

 signals:
  /// The client went away.
  void clientGone();

 private:
  QPointer<QTcpSocket> socket_;
  bool chunked_;
  bool done_ = false;
};

/// A piece of a scripted stream: bytes, then an optional pause before the next one.
struct StreamChunk {
  QByteArray bytes;
  int pauseMs = 0;
};

class DeferredReply;

/// What a route answers.
struct FakeResponse {
  enum class Kind { Full, Scripted, Manual, Deferred, Drop, Raw };
  Kind kind = Kind::Full;
  int status = 200;
  HeaderList headers;
  QByteArray body;
  std::vector<StreamChunk> chunks;
  bool chunked = true;
  std::function<void(std::shared_ptr<StreamWriter>)> onStream;
  std::function<void(std::shared_ptr<DeferredReply>)> onDeferred;

  static FakeResponse json(int status, const Json& value);
  static FakeResponse text(int status, const QByteArray& body,
                           const QByteArray& contentType = "text/plain; charset=utf-8");
  static FakeResponse empty(int status) { return text(status, {}); }
  /// A streamed body sent piece by piece with the given pauses.
  static FakeResponse scripted(int status, std::vector<StreamChunk> chunks,
                               const QByteArray& contentType = "text/plain; charset=utf-8");
  /// Sends the head, then hands the test a writer for the body.
  static FakeResponse manual(int status, std::function<void(std::shared_ptr<StreamWriter>)> onStream,
                             const QByteArray& contentType = "text/plain; charset=utf-8");
  /// Answers later (or never): the test gets a handle to send the answer.
  static FakeResponse deferred(std::function<void(std::shared_ptr<DeferredReply>)> onDeferred);
  /// Closes the connection without an answer.
  static FakeResponse drop();
  /// Writes these exact bytes and closes.
  static FakeResponse raw(const QByteArray& bytes);

  FakeResponse& withHeader(const QByteArray& name, const QByteArray& value) {
    headers.append({name, value});
    return *this;
  }
};

/// A handle to answer a request later.
class DeferredReply : public QObject {
  Q_OBJECT
 public:
  DeferredReply(class FakeHttpServer* server, QTcpSocket* socket) : server_(server), socket_(socket) {}
  void send(const FakeResponse& response);
  [[nodiscard]] bool isOpen() const;

 private:
  QPointer<FakeHttpServer> server_;
  QPointer<QTcpSocket> socket_;
};

/// A small HTTP/1.1 server on 127.0.0.1 for tests (and the local development service).
///
/// Routes are method + path pattern; a pattern segment "{name}" matches one segment and
/// captures it, a trailing "*" matches the rest. Every request is recorded. Keep-alive
/// connections are served; request bodies may use Content-Length or chunked encoding.
class FakeHttpServer : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<FakeResponse(const FakeRequest&)>;

  explicit FakeHttpServer(QObject* parent = nullptr);
  ~FakeHttpServer() override;

  /// Listens on `address`:`port` (0 chooses a free port). False when the bind fails.
  bool listen(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
  [[nodiscard]] quint16 port() const;
  /// "http://127.0.0.1:<port>".
  [[nodiscard]] QString baseUrl() const;

  void route(const QByteArray& method, const QString& pattern, Handler handler);
  /// A fixed answer.
  void canned(const QByteArray& method, const QString& pattern, const FakeResponse& response);
  /// Answer of unmatched requests (404 JSON by default).
  void setFallback(Handler handler) { fallback_ = std::move(handler); }

  [[nodiscard]] const QList<FakeRequest>& requests() const { return requests_; }
  [[nodiscard]] QList<FakeRequest> requestsTo(const QString& path) const;
  void clearRequests() { requests_.clear(); }

  /// Closes every open connection (a server crash, for the client).
  void closeAllConnections();
  /// Stops listening and closes every open connection: from now on the port refuses.
  void close();

  /// Sends `response` on `socket` (used by deferred replies).
  void sendResponse(QTcpSocket* socket, const FakeResponse& response);

 signals:
  void requestReceived(const hv::test::FakeRequest& request);

 private:
  struct Route {
    QByteArray method;
    QStringList segments;
    bool wildcard;
    Handler handler;
  };
  struct Connection;
  void onNewConnection();
  void onReadyRead(QTcpSocket* socket);
  void dispatch(QTcpSocket* socket, FakeRequest request);
  bool match(const Route& route, FakeRequest& request) const;

  QTcpServer server_;
  std::vector<Route> routes_;
  Handler fallback_;
  QList<FakeRequest> requests_;
  QHash<QTcpSocket*, std::shared_ptr<Connection>> connections_;
};

}  // namespace hv::test
