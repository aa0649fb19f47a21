#include "services/update_info.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hv {

namespace {
bool usableAsFolderName(const QString& v) {
  return !v.contains(QLatin1Char('/')) && !v.contains(QLatin1Char('\\')) && v != QLatin1String(".") &&
         v != QLatin1String("..");
}
}  // namespace

std::optional<UpdateInfo> UpdateInfo::tryParse(const Json& map) {
  json::requireObject(map, "update manifest");
  // Read every key first so that a wrong type fails the whole manifest.
  const QString version = json::text(map, "version").trimmed();
  const QString url = json::text(map, "url").trimmed();
  const QString sha256 = json::text(map, "sha256").trimmed().toLower();
  const std::optional<double> size = json::optNumber(map, "sizeBytes");
  const std::optional<QString> fileName = json::optText(map, "fileName");
  (void)json::optText(map, "published");

  if (version.isEmpty() || url.isEmpty() || sha256.size() != 64) return std::nullopt;
  if (!usableAsFolderName(version)) return std::nullopt;

  UpdateInfo info;
  info.version = version;
  info.url = url;
  info.sha256 = sha256;
  if (size && std::isfinite(*size)) {
    const double t = std::trunc(*size);
    constexpr double kMax = static_cast<double>(std::numeric_limits<std::int64_t>::max() / 2);
    info.sizeBytes = static_cast<std::int64_t>(std::clamp(t, -kMax, kMax));
  }
  info.fileName = fileName;
  return info;
}

}  // namespace hv
