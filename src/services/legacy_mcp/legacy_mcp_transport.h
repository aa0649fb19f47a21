#pragma once

#include "core/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <stdexcept>

class QNetworkAccessManager;

namespace hv {

class Clock;

/// The failure of one call to a tool server, with the text the pages show.
class LegacyMcpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  [[nodiscard]] QString text() const { return QString::fromUtf8(what()); }
};

/// One JSON-RPC call over a tool server's event-stream transport.
struct LegacyMcpCallOptions {
  /// The server's event-stream URL.
  QString sseUrl;
  QString method;
  /// The request's "params" (an object).
  Json params = Json::object();
  /// How long the reply may take once the stream has answered.
  qint64 boundMs = 0;
  /// The failure text when the bound passes.
  QString timeoutMessage;
  /// Time-outs and the request id (the time of the call's start) come from here.
  Clock* clock = nullptr;
  /// The "Authorization" value sent with the stream and the request (a server that wants
  /// a bearer token of local callers); none when empty.
  QByteArray authorization;
};

/// How long the stream may take to answer at all.
inline constexpr qint64 kLegacyMcpConnectMs = 10'000;

/// Opens the event stream, waits for the server to name its request endpoint, posts the
/// request there once and waits on the stream for the reply with the request's id; the
/// stream is closed however the call ends. Returns the reply's "result" object; throws
/// LegacyMcpError with the server's "error" message, a transport failure, the end of the
/// stream or the time-out. An endpoint on another scheme, host or port than the stream's
/// is refused: the request carries tool arguments and goes nowhere else.
QCoro::Task<Json> legacyMcpCall(LegacyMcpCallOptions options);

/// Any HTTP answer of `url` within `deadlineMs`: nothing on success, whatever the status;
/// throws LegacyMcpError on a transport failure or when the deadline passes first.
QCoro::Task<void> legacyMcpProbe(QString url, qint64 deadlineMs, Clock* clock);

}  // namespace hv
