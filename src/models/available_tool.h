#pragma once

#include "core/json.h"

#include <QString>

namespace hv {

/// A tool that a user agent may be given.
struct AvailableTool {
  QString key;
  QString displayName;
  QString description;
  QString category;
  bool available = false;

  /// Absent keys take empty values (and false); wrong JSON types fail.
  [[nodiscard]] static AvailableTool fromJson(const Json& map);

  bool operator==(const AvailableTool&) const = default;
};

}  // namespace hv
