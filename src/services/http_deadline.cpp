#include "services/http_deadline.h"

#include "platform/tls_gate.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace hv {

QCoro::Task<HttpResponse> sendWithDeadline(QNetworkAccessManager& nam, Clock& clock, DeadlineRequest request) {
  co_await TlsGate::before(request.url);
  QNetworkRequest req(request.url);
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  Http::applyHeaders(req, request.headers);
  std::unique_ptr<QNetworkReply> reply;
  if (request.method == "GET")
    reply.reset(nam.get(req));
  else
    reply.reset(nam.sendCustomRequest(req, request.method, request.body));

  bool finished = false;
  bool timedOut = false;
  QByteArray body;
  QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(), [&finished] { finished = true; });
  if (request.onBodyProgress) {
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&body, &request, r = reply.get()] {
      body += r->readAll();
      bool ok = false;
      const qint64 total = r->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
      request.onBodyProgress(body.size(), ok ? total : -1);
    });
  }

  TimerHandle deadline;
  if (request.deadlineMs > 0) {
    deadline = clock.singleShot(request.deadlineMs, reply.get(), [&timedOut, r = reply.get()] {
      timedOut = true;
      r->abort();
    });
    if (request.headersOnlyDeadline) {
      QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&deadline, r = reply.get()] {
        if (r->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) deadline.cancel();
      });
    }
  }

  if (!finished) co_await qCoro(reply.get(), &QNetworkReply::finished);
  deadline.cancel();

  if (timedOut) throw TransportError("request timed out");
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Errors below 100 are transport failures (also a body cut off half-way); the
  // others only mirror the HTTP status, which the caller judges.
  const int error = static_cast<int>(reply->error());
  if (!status.isValid() || (error > 0 && error < 100)) throw TransportError(reply->errorString().toStdString());
  HttpResponse response;
  response.status = status.toInt();
  body += reply->readAll();
  response.body = body;
  response.headers = reply->rawHeaderPairs();
  co_return response;
}

}  // namespace hv
