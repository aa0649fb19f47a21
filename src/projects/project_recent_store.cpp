#include "projects/project_recent_store.h"

#include "core/json.h"
#include "core/log.h"
#include "platform/preferences.h"

#include <QDateTime>

#include <cmath>

namespace hv {

namespace {
std::int64_t systemNow() { return QDateTime::currentMSecsSinceEpoch(); }
}  // namespace

ProjectRecentStore::ProjectRecentStore(PreferencesStore* prefs, std::int64_t (*now)())
    : prefs_(prefs), now_(now ? now : &systemNow) {}

ProjectRecentStore& ProjectRecentStore::instance() {
  static ProjectRecentStore store;
  return store;
}

PreferencesStore& ProjectRecentStore::prefs() const { return prefs_ ? *prefs_ : PreferencesStore::instance(); }

const ProjectRecentStore::Map& ProjectRecentStore::_ensureLoaded() {
  if (map_) return *map_;
  Map map;
  try {
    const auto text = prefs().getString(QString::fromLatin1(kPreferenceKey));
    if (text && !text->isEmpty()) {
      const auto decoded = json::tryParse(text->toUtf8());
      if (decoded && decoded->is_object()) {
        for (const auto& [id, value] : decoded->items()) {
          if (value.is_number_integer() || value.is_number_unsigned())
            map.insert(json::toQ(id), value.get<std::int64_t>());
          else if (value.is_number_float() && std::isfinite(value.get<double>()))
            map.insert(json::toQ(id), static_cast<std::int64_t>(std::trunc(value.get<double>())));
        }
      } else {
        hvLog("ProjectRecentStore") << "ignoring an unreadable " << kPreferenceKey;
      }
    }
  } catch (const std::exception& e) {
    hvLog("ProjectRecentStore") << "could not read " << kPreferenceKey << ": " << e.what();
  }
  map_ = std::move(map);
  return *map_;
}

void ProjectRecentStore::markOpened(const QString& projectId) {
  _ensureLoaded();
  map_->insert(projectId, now_());
  Json out = Json::object();
  for (auto it = map_->cbegin(); it != map_->cend(); ++it) out[json::toStd(it.key())] = it.value();
  prefs().setString(QString::fromLatin1(kPreferenceKey), QString::fromUtf8(json::dump(out)));
}

std::int64_t ProjectRecentStore::lastOpened(const QString& projectId) const {
  if (!map_) return 0;
  return map_->value(projectId, 0);
}

}  // namespace hv
