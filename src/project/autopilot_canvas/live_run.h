#pragma once

#include "core/json.h"

#include <QString>

namespace hv {

/// One running autopilot as the live-runs poll reports it.
struct LiveRun {
  QString projectId;
  QString projectName = QStringLiteral("project");
  QString status;
  bool needsYou = false;
  int iterationNumber = 0;

  bool operator==(const LiveRun&) const = default;

  /// Reads a run; absent or null keys take their defaults, a key of the wrong type
  /// throws. "needsYou" counts only as the boolean true (any other value is false); a
  /// fractional "iterationNumber" is cut. "active" and "stage" are not kept.
  [[nodiscard]] static LiveRun fromJson(const Json& obj);
};

}  // namespace hv
