#pragma once

#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>

namespace hv {

class PreferencesStore;

/// When the user last opened each project, so the project switcher can list the most
/// recently used first. Kept under the preference "project_last_opened_v1" as compact
/// JSON text {"<projectId>": <epoch ms>, ...}; the whole map is rewritten on each change
/// and entries are never removed.
class ProjectRecentStore {
 public:
  using Map = QMap<QString, std::int64_t>;

  /// Over `prefs` (the process-wide preferences when none); `now` gives epoch ms.
  explicit ProjectRecentStore(PreferencesStore* prefs = nullptr, std::int64_t (*now)() = nullptr);

  /// The process-wide store, created on first use.
  static ProjectRecentStore& instance();

  /// The map, read from the preferences on the first call and kept from then on.
  /// Numbers are truncated to integers; members of other types are skipped; stored text
  /// that is not a JSON object gives an empty map. Never throws.
  const Map& _ensureLoaded();

  /// Records the current time for `projectId` and writes the whole map back. Errors of
  /// the preferences store propagate.
  void markOpened(const QString& projectId);

  /// The stored time, or 0 when the id has none or the map is not loaded yet.
  [[nodiscard]] std::int64_t lastOpened(const QString& projectId) const;

  static constexpr const char* kPreferenceKey = "project_last_opened_v1";

 private:
  PreferencesStore& prefs() const;

  PreferencesStore* prefs_;
  std::int64_t (*now_)();
  std::optional<Map> map_;
};

}  // namespace hv
