#include "services/sandbox_file_ticket.h"

#include "api/vi_ro_zedi.h"
#include "config/env.h"
#include "core/json.h"
#include "services/http_deadline.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include <qcoro/qcorosignal.h>

#include <cmath>

namespace hv {

SandboxFileTicket::SandboxFileTicket(Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock), nam_(new QNetworkAccessManager(this)) {}

SandboxFileTicket& SandboxFileTicket::instance() {
  static QPointer<SandboxFileTicket> ticket;
  if (!ticket) ticket = new SandboxFileTicket(Clock::system(), QCoreApplication::instance());
  return *ticket;
}

QString SandboxFileTicket::signUrl(const QString& url) {
  const auto ticket = current();
  if (!ticket) return url;
  const QChar joiner = url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
  return url + joiner + QStringLiteral("t=") + QString::fromLatin1(QUrl::toPercentEncoding(*ticket));
}

std::optional<QString> SandboxFileTicket::current() {
  const qint64 now = clock_.nowMs() / 1000;
  if (!inFlight_ && (!ticket_ || expiry_ - now < kRenewWithinSeconds)) {
    // Started and left to run; it ends on its own and swallows every failure.
    [[maybe_unused]] auto detached = refresh();
  }
  if (ticket_ && now < expiry_) return ticket_;
  return std::nullopt;
}

QCoro::Task<void> SandboxFileTicket::refresh() {
  if (inFlight_) {
    co_await qCoro(this, &SandboxFileTicket::fetchEnded);
    co_return;
  }
  if (clock_.nowMs() - lastAttemptMs_ < kMinRetryMs) co_return;
  lastAttemptMs_ = clock_.nowMs();
  inFlight_ = true;
  QPointer<SandboxFileTicket> self(this);
  co_await _fetch();
  if (!self) co_return;
  inFlight_ = false;
  emit fetchEnded();
}

QCoro::Task<void> SandboxFileTicket::_fetch() {
  QPointer<SandboxFileTicket> self(this);
  try {
    const HeaderMap headers = co_await ViRoZedi::_headers();
    if (!self) co_return;
    DeadlineRequest request{.url = QUrl(Env::baseUrl() + QStringLiteral("/api/v1/chat/files-ticket")),
                            .headers = headers,
                            .deadlineMs = kFetchTimeoutMs};
    const HttpResponse response = co_await sendWithDeadline(*nam_, clock_, std::move(request));
    if (!self || response.status != 200) co_return;
    const Json body = json::parseObject(response.body);
    const QString ticket = json::text(body, "ticket");
    if (ticket.isEmpty()) co_return;
    const auto expires = json::optNumber(body, "expiresAt");
    ticket_ = ticket;
    expiry_ = expires && std::isfinite(*expires) ? static_cast<qint64>(std::trunc(*expires)) : 0;
  } catch (...) {
    // Unsigned URLs are used meanwhile; a later use retries. Nothing is logged: the
    // answer may carry the ticket.
  }
}

QString sandboxRelativePath(const QString& path) {
  static const QRegularExpression schemeAndHost(QStringLiteral("^https?://[^/]*"),
                                                QRegularExpression::CaseInsensitiveOption);
  QString p = path;
  p.remove(schemeAndHost);
  if (p.startsWith(QLatin1String("/halvenor-files/")))
    p = p.mid(16);
  else if (p.startsWith(QLatin1String("/files/")))
    p = p.mid(7);
  else
    while (p.startsWith(QLatin1Char('/'))) p.remove(0, 1);
  QStringList kept;
  for (const QString& segment : p.split(QLatin1Char('/'))) {
    if (segment == QLatin1String(".") || segment == QLatin1String("..")) continue;
    kept << segment;
  }
  QString joined = kept.join(QLatin1Char('/'));
  while (joined.startsWith(QLatin1Char('/'))) joined.remove(0, 1);
  return joined;
}

namespace {
// Reserved characters stay as they are, except "?" and "#", which would cut the path
// short of a file name that contains them.
QString encodePath(const QString& path) { return QString::fromLatin1(QUrl::toPercentEncoding(path, "!$&'()*+,;=:@/")); }
}  // namespace

QString sandboxFileUrl(const QString& path, const QString& sandboxMode, int localPort,
                       const std::function<QString(const QString&)>& sign) {
  const QString encoded = encodePath(sandboxRelativePath(path));
  if (sandboxMode == QLatin1String("local"))
    return QStringLiteral("http://localhost:%1/files/").arg(localPort) + encoded;
  const QString url = Env::baseUrl() + QStringLiteral("/api/v1/chat/files/") + encoded;
  return sign ? sign(url) : url;
}

}  // namespace hv
