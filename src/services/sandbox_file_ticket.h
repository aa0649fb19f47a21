#pragma once

#include "platform/clock.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace hv {

/// Keeps a short-lived ticket from the backend with which cloud sandbox file URLs are
/// signed, so that images and downloads in answers load without the bearer header.
///
/// Renewal is lazy: every use within 600 s of the expiry starts a fetch; overlapping
/// refreshes share the one in flight, and a fetch is started at most once per 30 s so
/// that a render loop cannot hammer the endpoint while it fails. The ticket is a
/// credential: it never appears in a log line.
class SandboxFileTicket : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kRenewWithinSeconds = 600;
  static constexpr qint64 kMinRetryMs = 30'000;
  static constexpr qint64 kFetchTimeoutMs = 15'000;

  explicit SandboxFileTicket(Clock& clock = Clock::system(), QObject* parent = nullptr);

  /// The process-wide ticket holder (starts empty at each launch).
  static SandboxFileTicket& instance();

  /// `url` with "t=<ticket>" appended ("&" when it already has a query), or unchanged
  /// when no valid ticket is held. Starts a renewal when one is due.
  [[nodiscard]] static QString sign(const QString& url) { return instance().signUrl(url); }

  [[nodiscard]] QString signUrl(const QString& url);
  /// The ticket while it is valid; starts a refresh (without waiting) when there is
  /// none or fewer than 600 s remain.
  [[nodiscard]] std::optional<QString> current();
  /// Joins the fetch in flight, or starts one unless the last began less than 30 s ago.
  QCoro::Task<void> refresh();

  /// A fetch is under way.
  [[nodiscard]] bool isRefreshing() const { return inFlight_; }
  /// Expiry of the held ticket in seconds since the epoch (0 when none).
  [[nodiscard]] qint64 expiry() const { return expiry_; }

 signals:
  /// A fetch ended (whatever its outcome).
  void fetchEnded();

 private:
  QCoro::Task<void> _fetch();

  Clock& clock_;
  QNetworkAccessManager* nam_;
  std::optional<QString> ticket_;
  qint64 expiry_ = 0;
  bool inFlight_ = false;
  qint64 lastAttemptMs_ = 0;
};

/// Turns a sandbox file path named in an answer into the URL that serves it.
/// Scheme and host are stripped, then a leading "/halvenor-files/", else "/files/",
/// else every leading "/"; "." and ".." segments are dropped so a path can never climb.
/// Mode "local": "http://localhost:<port>/files/<path>"; any other mode: the backend's
/// "/api/v1/chat/files/<path>" passed through `sign`.
[[nodiscard]] QString sandboxFileUrl(const QString& path, const QString& sandboxMode, int localPort,
                                     const std::function<QString(const QString&)>& sign = &SandboxFileTicket::sign);

/// The relative sandbox path of `path` (steps above without the URL).
[[nodiscard]] QString sandboxRelativePath(const QString& path);

}  // namespace hv
