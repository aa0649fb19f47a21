#include "config/env.h"

#include "config/build_config.h"

#include <QHash>

namespace hv {

namespace {
QHash<QString, QString>& overrides() {
  static QHash<QString, QString> map;
  return map;
}

QString setting(const char* name, const char* built) {
  const auto& map = overrides();
  auto it = map.constFind(QLatin1String(name));
  if (it != map.constEnd()) return *it;
  return QString::fromUtf8(built);
}

QString withoutTrailingSlash(QString s) {
  while (s.endsWith(QLatin1Char('/'))) s.chop(1);
  return s;
}
}  // namespace

QString Env::baseUrl() { return withoutTrailingSlash(setting("baseUrl", HV_BUILD_BACKEND_BASE_URL)); }
QString Env::oauthClientId() { return setting("oauthClientId", HV_BUILD_OAUTH_CLIENT_ID); }
QString Env::oauthClientSecret() { return setting("oauthClientSecret", HV_BUILD_OAUTH_CLIENT_SECRET); }
QString Env::firebaseApiKey() { return setting("firebaseApiKey", HV_BUILD_FIREBASE_API_KEY); }
QString Env::oauthAuthBase() { return withoutTrailingSlash(setting("oauthAuthBase", HV_BUILD_OAUTH_AUTH_BASE)); }
QString Env::oauthTokenBase() { return withoutTrailingSlash(setting("oauthTokenBase", HV_BUILD_OAUTH_TOKEN_BASE)); }
QString Env::identityBase() { return withoutTrailingSlash(setting("identityBase", HV_BUILD_IDENTITY_BASE)); }
QString Env::secureTokenBase() { return withoutTrailingSlash(setting("secureTokenBase", HV_BUILD_SECURE_TOKEN_BASE)); }
QString Env::releaseCdnBase() { return withoutTrailingSlash(setting("releaseCdnBase", HV_BUILD_RELEASE_CDN_BASE)); }
QString Env::updateChannel() {
  const QString c = setting("updateChannel", HV_BUILD_UPDATE_CHANNEL);
  return c.isEmpty() ? QStringLiteral("cloud") : c;
}
QString Env::logoUrl() { return setting("logoUrl", HV_BUILD_LOGO_URL); }
QString Env::appId() { return setting("appId", HV_BUILD_APP_ID); }
QStringList Env::geolocationUrls() {
  return setting("geolocationUrls", HV_BUILD_GEO_URLS).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

void Env::overrideForTesting(const QString& name, const QString& value) {
  if (value.isEmpty())
    overrides().remove(name);
  else
    overrides().insert(name, value);
}

QString AppConfig::displayVersion() { return QStringLiteral(HV_BUILD_DISPLAY_VERSION); }

}  // namespace hv
