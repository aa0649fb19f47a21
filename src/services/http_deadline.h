#pragma once

#include "api/http.h"
#include "platform/clock.h"

#include <QNetworkAccessManager>

#include <qcoro/qcorotask.h>

#include <functional>

namespace hv {

/// A request with a deadline measured on a Clock (ManualClock in tests).
struct DeadlineRequest {
  QByteArray method = "GET";
  QUrl url;
  HeaderMap headers;
  QByteArray body;
  /// Time until the whole answer has arrived (or, with `headersOnlyDeadline`, until
  /// the status line has); 0 means none.
  qint64 deadlineMs = 0;
  bool headersOnlyDeadline = false;
  /// Called after each piece of the body with (received, total); total is -1 when
  /// the answer states no length.
  std::function<void(qint64, qint64)> onBodyProgress;
};

/// Sends `request` and returns the answer with its status (any status). Throws
/// TransportError when there is no answer, also when the deadline strikes first.
QCoro::Task<HttpResponse> sendWithDeadline(QNetworkAccessManager& nam, Clock& clock, DeadlineRequest request);

}  // namespace hv
