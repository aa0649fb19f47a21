#pragma once

#include <QString>
#include <QUrl>

#include <memory>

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

/// The reason a reply failed: `failure` when one was noted, else the reply's own error.
[[nodiscard]] QString cdnReplyError(QNetworkReply* reply, const QString& failure);

}  // namespace hv
