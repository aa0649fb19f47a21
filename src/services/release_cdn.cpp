#include "services/release_cdn.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace hv {

namespace {
// A stalled transfer (no bytes for this long) is a failure, not a hang.
constexpr int kStallMs = 60'000;
}  // namespace

bool isUpdateUrlAllowed(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) return true;
  if (scheme != QLatin1String("http")) return false;
  const QString host = url.host().toLower();
  if (host == QLatin1String("localhost")) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

void prepareCdnRequest(QNetworkRequest& request) {
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Halvenor"));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setTransferTimeout(kStallMs);
}

void guardCdnRedirects(QNetworkReply* reply, std::shared_ptr<QString> failure) {
  QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, failure](const QUrl& url) {
    if (isUpdateUrlAllowed(url)) {
      emit reply->redirectAllowed();
    } else {
      *failure = QStringLiteral("redirected to an address that is not https");
      reply->abort();
    }
  });
}

CdnGet startCdnGet(QNetworkAccessManager& nam, Clock& clock, const QUrl& url, qint64 answerMs, bool untilHead) {
  QNetworkRequest request(url);
  prepareCdnRequest(request);
  QPointer<QNetworkReply> reply = nam.get(request);
  auto failure = std::make_shared<QString>();
  guardCdnRedirects(reply, failure);
  auto deadline = std::make_shared<TimerHandle>(clock.singleShot(answerMs, reply, [reply, failure] {
    *failure = QStringLiteral("timed out");
    if (reply) reply->abort();
  }));
  if (untilHead) {
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, deadline] {
      const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      if (status != 0 && (status < 300 || status >= 400)) deadline->cancel();  // a redirect is not the answer yet
    });
  }
  return {reply, failure, deadline};
}

QString cdnReplyError(QNetworkReply* reply, const QString& failure) {
  return failure.isEmpty() ? reply->errorString() : failure;
}

}  // namespace hv
