#include "api/http.h"

#include "api/reply_end.h"
#include "platform/tls_gate.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QUrlQuery>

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

namespace {
// Set while a process-wide client is deleted at exit (deleteClientAtExit).
bool deletingClientAtExit = false;
}  // namespace

void deleteClientAtExit(QObject* client) {
  deletingClientAtExit = true;
  delete client;
  deletingClientAtExit = false;
}

struct ReplyEnd::Wait {
  QPointer<QNetworkReply> reply;
  std::coroutine_handle<> waiting;
  QMetaObject::Connection finished;
  QMetaObject::Connection destroyed;
  bool resumed = false;

  void disconnect() {
    QObject::disconnect(finished);
    QObject::disconnect(destroyed);
  }
};

ReplyEnd::ReplyEnd(QNetworkReply* reply) : reply_(reply), wait_(std::make_shared<Wait>()) { wait_->reply = reply; }

ReplyEnd::~ReplyEnd() {
  if (wait_) wait_->disconnect();
}

bool ReplyEnd::await_ready() const noexcept { return !wait_->reply || wait_->reply->isFinished(); }

void ReplyEnd::await_suspend(std::coroutine_handle<> waiting) {
  wait_->waiting = waiting;
  // The handlers hold the state weakly: once the waiting frame has resumed and ended, the
  // awaiter (and with it the state) is gone, and a late signal finds nothing to resume.
  std::weak_ptr<Wait> weak = wait_;
  wait_->finished = QObject::connect(
      reply_, &QNetworkReply::finished, reply_,
      [weak] {
        const auto wait = weak.lock();
        if (!wait || wait->resumed) return;
        wait->resumed = true;
        wait->disconnect();
        wait->waiting.resume();
      },
      Qt::QueuedConnection);
  wait_->destroyed = QObject::connect(reply_, &QObject::destroyed, [weak] {
    const auto wait = weak.lock();
    if (!wait || wait->resumed) return;
    wait->resumed = true;
    wait->disconnect();
    auto* app = QCoreApplication::instance();
    if (app && !QCoreApplication::closingDown() && !deletingClientAtExit) {
      QMetaObject::invokeMethod(
          app,
          [weak] {
            if (const auto alive = weak.lock()) alive->waiting.resume();
          },
          Qt::QueuedConnection);
    } else {
      wait->waiting.resume();
    }
  });
}

bool ReplyEnd::await_resume() const noexcept { return wait_->reply && wait_->reply->isFinished(); }

QCoro::Task<HttpResponse> send(QNetworkAccessManager& nam, QByteArray method, QUrl url, HeaderMap headers,
                               QByteArray body) {
  co_await TlsGate::before(url);
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  applyHeaders(request, headers);
  // The manager deletes the reply itself if it goes away first.
  QPointer<QNetworkReply> reply;
  if (method == "GET")
    reply = nam.get(request);
  else if (method == "DELETE" && body.isEmpty())
    reply = nam.deleteResource(request);
  else
    reply = nam.sendCustomRequest(request, method, body);
  const auto dropReply = qScopeGuard([&reply] { delete reply.data(); });

  if (!co_await replyEnd(reply.data())) throw TransportError("request cancelled: its network client was closed");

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
