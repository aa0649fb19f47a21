#pragma once

#include "core/json.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace hv {

/// Where the updater stands. `development` is never set by the updater itself; the
/// updates section shows it for a development build.
enum class UpdateStatus {
  idle,
  checking,
  upToDate,
  available,
  downloading,
  downloaded,
  installing,
  installed,
  failed,
  development,
};

/// One release as the manifest ("app-manifest.json") describes it.
struct UpdateInfo {
  QString version;
  QString url;
  QString sha256;  ///< lower-case hexadecimal
  std::int64_t sizeBytes = 0;
  std::optional<QString> fileName;

  /// Reads a manifest object. Nothing when "version", "url" or "sha256" is missing or
  /// fails its rule, or when the version cannot name a folder. A key of the wrong JSON
  /// type throws JsonFormatError (the caller reports the server as unreachable).
  [[nodiscard]] static std::optional<UpdateInfo> tryParse(const Json& map);

  bool operator==(const UpdateInfo&) const = default;
};

}  // namespace hv
