#include "services/http_deadline.h"

#include "api/reply_end.h"
#include "platform/tls_gate.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <QPointer>
#include <QScopeGuard>

namespace hv {

QCoro::Task<HttpResponse> sendWithDeadline(QNetworkAccessManager& nam, Clock& clock, DeadlineRequest request) {
  co_await TlsGate::before(request.url);
  QNetworkRequest req(request.url);
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  Http::applyHeaders(req, request.headers);
  // The manager deletes the reply itself if it goes away first.
  QPointer<QNetworkReply> reply;
  if (request.method == "GET")
    reply = nam.get(req);
  else
    reply = nam.sendCustomRequest(req, request.method, request.body);
  const auto dropReply = qScopeGuard([&reply] { delete reply.data(); });

  bool finished = false;
  bool timedOut = false;
  QByteArray body;
  QObject::connect(reply.data(), &QNetworkReply::finished, reply.data(), [&finished] { finished = true; });
  if (request.onBodyProgress) {
    QObject::connect(reply.data(), &QNetworkReply::readyRead, reply.data(), [&body, &request, r = reply.data()] {
      body += r->readAll();
      bool ok = false;
      const qint64 total = r->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
      request.onBodyProgress(body.size(), ok ? total : -1);
    });
  }

  TimerHandle deadline;
  if (request.deadlineMs > 0) {
    deadline = clock.singleShot(request.deadlineMs, reply.data(), [&timedOut, r = reply.data()] {
      timedOut = true;
      r->abort();
    });
    if (request.headersOnlyDeadline) {
      QObject::connect(reply.data(), &QNetworkReply::metaDataChanged, reply.data(), [&deadline, r = reply.data()] {
        if (r->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) deadline.cancel();
      });
    }
  }

  bool ended = finished;
  if (!ended) ended = co_await Http::replyEnd(reply.data());
  if (!ended) {
    // The reply went with its manager, and the deadline with it (the reply was its
    // context). Whoever owned the manager may have taken the clock along too, so the
    // clock is not touched again.
    deadline.release();
    throw TransportError("request cancelled: its network client was closed");
  }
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
