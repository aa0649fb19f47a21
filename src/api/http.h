#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <stdexcept>

class QNetworkAccessManager;

namespace hv {

/// The answer of an HTTP call that reached the server (any status).
struct HttpResponse {
  int status = 0;
  QByteArray body;
  QList<QPair<QByteArray, QByteArray>> headers;

  [[nodiscard]] QByteArray header(const QByteArray& name) const;
  [[nodiscard]] QString text() const { return QString::fromUtf8(body); }
};

/// A call that never got an HTTP answer (refused, reset, DNS, TLS, aborted).
class TransportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Request headers as the backend clients build them.
using HeaderMap = QMap<QString, QString>;

/// Small awaitable wrappers over QNetworkAccessManager. They return every answer
/// that has an HTTP status, and throw TransportError otherwise.
namespace Http {

/// One request. `method` is "GET", "POST", "PUT", "PATCH" or "DELETE" (or any verb).
QCoro::Task<HttpResponse> send(QNetworkAccessManager& nam, QByteArray method, QUrl url, HeaderMap headers,
                               QByteArray body = {});

inline QCoro::Task<HttpResponse> get(QNetworkAccessManager& nam, QUrl url, HeaderMap headers = {}) {
  return send(nam, "GET", std::move(url), std::move(headers));
}

/// Applies a header map to a request.
void applyHeaders(QNetworkRequest& request, const HeaderMap& headers);

/// Form-encodes key/value pairs (application/x-www-form-urlencoded).
[[nodiscard]] QByteArray formEncode(const QList<QPair<QString, QString>>& fields);

}  // namespace Http

}  // namespace hv
