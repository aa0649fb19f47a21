#pragma once

#include <QString>
#include <QStringList>

namespace hv {

/// Build-time settings of the backend and its peers (cmake/BuildSettings.cmake).
/// No user setting changes them; tests point them at local fake servers through
/// the overrides, which exist for that alone.
struct Env {
  /// Backend base URL: scheme and host, no trailing slash.
  [[nodiscard]] static QString baseUrl();

  [[nodiscard]] static QString oauthClientId();
  [[nodiscard]] static QString oauthClientSecret();
  [[nodiscard]] static QString firebaseApiKey();
  [[nodiscard]] static QString oauthAuthBase();
  [[nodiscard]] static QString oauthTokenBase();
  [[nodiscard]] static QString identityBase();
  [[nodiscard]] static QString secureTokenBase();
  [[nodiscard]] static QString releaseCdnBase();
  /// "cloud" when the build leaves it empty.
  [[nodiscard]] static QString updateChannel();
  [[nodiscard]] static QString logoUrl();
  [[nodiscard]] static QString appId();
  [[nodiscard]] static QStringList geolocationUrls();

  /// Test seam: replaces one setting by name ("baseUrl", "oauthTokenBase", ...) for the
  /// rest of the process; an empty value restores the build's value.
  static void overrideForTesting(const QString& name, const QString& value);
};

/// Facts of this build shown to users.
struct AppConfig {
  /// The version as shown to users and compared by the updater.
  [[nodiscard]] static QString displayVersion();
};

}  // namespace hv
