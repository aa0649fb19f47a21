#include "api/http.h"

#include "platform/tls_gate.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrlQuery>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace hv {

QByteArray HttpResponse::header(const QByteArray& name) const {
  for (const auto& [k, v] : headers)
    if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
  return {};
}

namespace Http {

void applyHeaders(QNetworkRequest& request, const HeaderMap& headers) {
  for (auto it = headers.cbegin(); it != headers.cend(); ++it)
    request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
}

QByteArray formEncode(const QList<QPair<QString, QString>>& fields) {
  QByteArray out;
  for (const auto& [k, v] : fields) {
    if (!out.isEmpty()) out += '&';
    out += QUrl::toPercentEncoding(k) + '=' + QUrl::toPercentEncoding(v);
  }
  return out;
}

QCoro::Task<HttpResponse> send(QNetworkAccessManager& nam, QByteArray method, QUrl url, HeaderMap headers,
                               QByteArray body) {
  co_await TlsGate::before(url);
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  applyHeaders(request, headers);
  std::unique_ptr<QNetworkReply> reply;
  if (method == "GET")
    reply.reset(nam.get(request));
  else if (method == "DELETE" && body.isEmpty())
    reply.reset(nam.deleteResource(request));
  else
    reply.reset(nam.sendCustomRequest(request, method, body));

  co_await qCoro(reply.get()).waitForFinished();

  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) {
    throw TransportError(reply->errorString().toStdString());
  }
  HttpResponse response;
  response.status = status.toInt();
  response.body = reply->readAll();
  response.headers = reply->rawHeaderPairs();
  co_return response;
}

}  // namespace Http
}  // namespace hv
