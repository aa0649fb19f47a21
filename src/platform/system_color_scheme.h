#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPalette>

#include <optional>

class QDBusVariant;

namespace hv {

/// The desktop's light/dark preference, read from the freedesktop settings portal
/// ("org.freedesktop.appearance" "color-scheme") over the session bus and followed as it
/// changes. Without a portal answer it falls back to the lightness of the platform's own
/// palette as it was before the app installed its theme.
class SystemColorScheme : public QObject {
  Q_OBJECT
 public:
  /// The portal's values of "color-scheme".
  enum class Preference : uint { NoPreference = 0, PreferDark = 1, PreferLight = 2 };

  /// The process-wide reader on the session bus; created on first use.
  static SystemColorScheme& instance();

  /// A reader on `bus` that takes `fallbackIsDark` while the portal says nothing.
  SystemColorScheme(const QDBusConnection& bus, bool fallbackIsDark, QObject* parent = nullptr);

  /// Whether the desktop prefers dark now.
  [[nodiscard]] bool isDark() const;
  /// The portal's last answer; nothing before one arrived or when there is no portal.
  [[nodiscard]] std::optional<Preference> preference() const { return preference_; }

  /// Asks the portal again; `changed` follows when the answer differs.
  void refresh();
  /// Asks the portal and waits at most `timeoutMs` for the answer (used once at start,
  /// so that a dark desktop never shows a light first frame).
  void readNow(int timeoutMs);

  /// Remembers the platform palette's lightness for the fallback, once: called before the
  /// app replaces the palette with its own.
  static void notePlatformPalette(const QPalette& palette);

 signals:
  /// isDark() may have changed.
  void changed();

 private slots:
  void onSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value);

 private:
  void take(const QVariant& value);

  QDBusConnection bus_;
  bool fallbackIsDark_;
  std::optional<Preference> preference_;
};

}  // namespace hv
