#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

namespace hv {

/// The app's key/value preferences ("selected_model", "theme_mode", ...).
/// Values are text, booleans, integers or lists of text, as the keys' owners store them.
class PreferencesStore {
 public:
  virtual ~PreferencesStore() = default;

  [[nodiscard]] virtual std::optional<QVariant> value(const QString& key) const = 0;
  virtual void setValue(const QString& key, const QVariant& value) = 0;
  virtual void remove(const QString& key) = 0;
  [[nodiscard]] virtual bool contains(const QString& key) const = 0;

  [[nodiscard]] std::optional<QString> getString(const QString& key) const;
  [[nodiscard]] std::optional<bool> getBool(const QString& key) const;
  [[nodiscard]] std::optional<qint64> getInt(const QString& key) const;
  [[nodiscard]] std::optional<QStringList> getStringList(const QString& key) const;
  void setString(const QString& key, const QString& v) { setValue(key, v); }
  void setBool(const QString& key, bool v) { setValue(key, v); }
  void setInt(const QString& key, qint64 v) { setValue(key, v); }
  void setStringList(const QString& key, const QStringList& v) { setValue(key, v); }

  /// The process-wide store: QSettings under the XDG config dir, unless a test set another.
  static PreferencesStore& instance();
  /// Replaces the process-wide store (tests); pass nullptr to restore the default.
  static void setInstance(PreferencesStore* store);
};

/// QSettings-backed store ("$XDG_CONFIG_HOME/halvenor/halvenor.conf").
class QSettingsPreferences final : public PreferencesStore {
 public:
  QSettingsPreferences();
  explicit QSettingsPreferences(const QString& filePath);
  ~QSettingsPreferences() override;
  [[nodiscard]] std::optional<QVariant> value(const QString& key) const override;
  void setValue(const QString& key, const QVariant& value) override;
  void remove(const QString& key) override;
  [[nodiscard]] bool contains(const QString& key) const override;
  void sync();

 private:
  std::unique_ptr<QSettings> settings_;
};

/// In-memory store for unit tests.
class MemoryPreferences final : public PreferencesStore {
 public:
  [[nodiscard]] std::optional<QVariant> value(const QString& key) const override;
  void setValue(const QString& key, const QVariant& value) override { values_[key] = value; }
  void remove(const QString& key) override { values_.remove(key); }
  [[nodiscard]] bool contains(const QString& key) const override { return values_.contains(key); }
  [[nodiscard]] const QMap<QString, QVariant>& all() const { return values_; }

 private:
  QMap<QString, QVariant> values_;
};

}  // namespace hv
