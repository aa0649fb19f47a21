#pragma once

#include "core/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace hv {

class Clock;

/// The client of the sandbox's tool server (and of any server of the event-stream
/// transport whose tools are called by hand): a reachability probe and "tools/call".
/// It holds nothing but the server's URL.
class SandboxTestClient {
 public:
  /// How long one call may wait for its reply: the longest sandbox command runs 120 s.
  static constexpr qint64 kBoundMs = 130'000;
  /// How long the health probe may take.
  static constexpr qint64 kHealthMs = 5'000;

  explicit SandboxTestClient(QString sseUrl, Clock* clock = nullptr, qint64 boundMs = kBoundMs);

  [[nodiscard]] const QString& url() const { return url_; }
  /// Sends "Authorization: <value>" with every call (a bridge that wants its token).
  void setAuthorization(QByteArray value) { authorization_ = std::move(value); }
  /// The probe's URL: the stream's URL with each "/sse" turned into "/health".
  [[nodiscard]] static QString healthUrlOf(const QString& sseUrl);

  /// Any HTTP answer of the health URL is success; a transport failure throws
  /// LegacyMcpError.
  QCoro::Task<void> connect() const;
  /// Calls one tool; the reply's result object as the server sent it.
  QCoro::Task<Json> callTool(QString name, Json arguments) const;

 private:
  QString url_;
  Clock* clock_;
  qint64 boundMs_;
  QByteArray authorization_;
};

}  // namespace hv
