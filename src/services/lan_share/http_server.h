#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <memory>

class QIODevice;
class QTcpServer;
class QTcpSocket;
class QTimer;

namespace hv::lan {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

/// One request head as it arrived; the body follows through the exchange.
struct HttpRequest {
  QByteArray method;
  QByteArray target;  ///< raw request target ("/list?t=...")
  QString path;       ///< decoded path, without the query
  QUrlQuery query;
  HeaderList headers;
  qint64 contentLength = 0;

  [[nodiscard]] QByteArray header(const QByteArray& name) const;
  /// A query value fully decoded; empty when absent.
  [[nodiscard]] QString queryValue(const QString& key) const;
  [[nodiscard]] bool hasQueryItem(const QString& key) const { return query.hasQueryItem(key); }
};

/// One request and its answer on a connection of HttpServer.
///
/// The handler answers with respond() or respondStream(). A request body is handed
/// over piece by piece as it arrives, to `onBodyData` and then `onBodyEnd`, when the
/// handler sets them before it returns; otherwise the body is read and dropped.
/// Answering before the body has been read closes the connection afterwards.
class HttpExchange : public QObject {
  Q_OBJECT
 public:
  [[nodiscard]] const HttpRequest& request() const { return request_; }
  /// True once the status line has gone out.
  [[nodiscard]] bool headSent() const { return headSent_; }
  /// True while the client is connected and the answer is not complete.
  [[nodiscard]] bool isOpen() const;

  /// A whole answer with a body held in memory (small answers only).
  void respond(int status, const QByteArray& contentType, const QByteArray& body, HeaderList extra = {});
  /// Streams `length` bytes from `device` (opened for reading) as the body, as fast as
  /// the client takes them; the device is closed and deleted at the end.
  void respondStream(int status, HeaderList headers, std::unique_ptr<QIODevice> device, qint64 length);
  /// Drops the connection at once.
  void abort();

  std::function<void(QByteArrayView)> onBodyData;
  std::function<void()> onBodyEnd;

 signals:
  /// The client went away, or the server stopped, before the answer was complete.
  void aborted();

 private:
  friend class HttpConnection;
  HttpExchange(class HttpConnection* connection, HttpRequest request);
  QPointer<class HttpConnection> connection_;
  HttpRequest request_;
  bool headSent_ = false;
  bool done_ = false;
};

/// Limits of one connection.
struct HttpLimits {
  /// Request line and headers together.
  qint64 maxHeadBytes = 16 * 1024;
  /// A connection with no traffic for this long is closed.
  int idleTimeoutMs = 120'000;
  /// Headers added to every answer.
  HeaderList commonHeaders;
};

/// A small HTTP/1.1 server that streams both ways: request bodies reach the handler as
/// they arrive, answers may stream from a file. Content-Length bodies only (a chunked
/// request gets 411); keep-alive between requests.
class HttpServer : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<void(HttpExchange*)>;

  explicit HttpServer(Handler handler, HttpLimits limits = {}, QObject* parent = nullptr);
  ~HttpServer() override;

  /// Binds; false with errorString() set when it fails.
  bool listen(const QHostAddress& address, quint16 port);
  [[nodiscard]] quint16 port() const;
  [[nodiscard]] QString errorString() const;
  /// Stops listening and drops every open connection.
  void close();
  [[nodiscard]] int connectionCount() const;

  [[nodiscard]] const HttpLimits& limits() const { return limits_; }

 signals:
  /// Accepting a connection failed.
  void acceptError(const QString& error);

 private:
  friend class HttpConnection;
  void onNewConnection();
  Handler handler_;
  HttpLimits limits_;
  QTcpServer* server_;
  QList<QPointer<QObject>> connections_;
};

/// Status text of the answers this server sends.
[[nodiscard]] QByteArray reasonPhrase(int status);

}  // namespace hv::lan
