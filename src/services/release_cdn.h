#pragma once

#include "platform/clock.h"

#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace hv {

// What every request to the release CDN shares (the updater's manifest and archives,
// the code-intelligence manifest and client).

/// True for https addresses, and for http ones to this machine's loopback interface.
[[nodiscard]] bool isUpdateUrlAllowed(const QUrl& url);

/// Readies a request to the release CDN: the user agent "Halvenor", redirects left to
/// guardCdnRedirects(), and a transfer that stalls for a minute fails instead of hanging.
void prepareCdnRequest(QNetworkRequest& request);

/// Follows a redirect of `reply` only to an address isUpdateUrlAllowed() accepts; any
/// other aborts the reply with the reason in `failure`.
void guardCdnRedirects(QNetworkReply* reply, std::shared_ptr<QString> failure);

/// A GET to the release CDN under the policies above, and what the caller needs to judge
/// its end.
struct CdnGet {
  QPointer<QNetworkReply> reply;
  /// Why the request was cut short (a refused redirect, no answer in time).
  std::shared_ptr<QString> failure;
  /// Aborts the reply when it fires; cancelled by the caller, or when the answer's head
  /// (not a redirect's) arrives and `untilHead` was asked for.
  std::shared_ptr<TimerHandle> deadline;
};

/// Starts a GET of `url` that is aborted after `answerMs` on `clock`. With `untilHead`, the
/// deadline covers only the wait for the answer's head; the body may then take its time.
[[nodiscard]] CdnGet startCdnGet(QNetworkAccessManager& nam, Clock& clock, const QUrl& url, qint64 answerMs,
                                 bool untilHead = true);

/// The reason a reply failed: `failure` when one was noted, else the reply's own error.
[[nodiscard]] QString cdnReplyError(QNetworkReply* reply, const QString& failure);

}  // namespace hv
