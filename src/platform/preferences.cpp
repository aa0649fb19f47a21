#include "platform/preferences.h"

#include "platform/standard_dirs.h"

#include <QSettings>

namespace hv {

namespace {
PreferencesStore* g_preferencesOverride = nullptr;
}

std::optional<QString> PreferencesStore::getString(const QString& key) const {
  auto v = value(key);
  if (!v || !v->canConvert<QString>()) return std::nullopt;
  return v->toString();
}

std::optional<bool> PreferencesStore::getBool(const QString& key) const {
  auto v = value(key);
  if (!v) return std::nullopt;
  // QSettings' INI format reads booleans back as "true"/"false" text.
  if (v->typeId() == QMetaType::QString) {
    const QString s = v->toString();
    if (s == QLatin1String("true")) return true;
    if (s == QLatin1String("false")) return false;
    return std::nullopt;
  }
  if (v->typeId() == QMetaType::Bool) return v->toBool();
  return std::nullopt;
}

std::optional<qint64> PreferencesStore::getInt(const QString& key) const {
  auto v = value(key);
  if (!v) return std::nullopt;
  bool ok = false;
  const qint64 n = v->toLongLong(&ok);
  if (!ok) return std::nullopt;
  return n;
}

std::optional<QStringList> PreferencesStore::getStringList(const QString& key) const {
  auto v = value(key);
  if (!v) return std::nullopt;
  if (v->typeId() == QMetaType::QStringList) return v->toStringList();
  if (v->typeId() == QMetaType::QString) return QStringList{v->toString()};
  if (v->typeId() == QMetaType::QVariantList) return v->toStringList();
  return std::nullopt;
}

PreferencesStore& PreferencesStore::instance() {
  if (g_preferencesOverride) return *g_preferencesOverride;
  static QSettingsPreferences store;
  return store;
}

void PreferencesStore::setInstance(PreferencesStore* store) { g_preferencesOverride = store; }

QSettingsPreferences::QSettingsPreferences()
    : QSettingsPreferences(StandardDirs::configDir() + QStringLiteral("/halvenor.conf")) {}

QSettingsPreferences::QSettingsPreferences(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

QSettingsPreferences::~QSettingsPreferences() = default;

std::optional<QVariant> QSettingsPreferences::value(const QString& key) const {
  if (!settings_->contains(key)) return std::nullopt;
  return settings_->value(key);
}

void QSettingsPreferences::setValue(const QString& key, const QVariant& value) { settings_->setValue(key, value); }
void QSettingsPreferences::remove(const QString& key) { settings_->remove(key); }
bool QSettingsPreferences::contains(const QString& key) const { return settings_->contains(key); }
void QSettingsPreferences::sync() { settings_->sync(); }

std::optional<QVariant> MemoryPreferences::value(const QString& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return *it;
}

}  // namespace hv
