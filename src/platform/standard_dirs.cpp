#include "platform/standard_dirs.h"

#include <QDir>
#include <QStandardPaths>

namespace hv::StandardDirs {

namespace {
QString envDir(const char* name, const QString& fallbackUnderHome) {
  const QString v = qEnvironmentVariable(name);
  if (!v.isEmpty() && QDir::isAbsolutePath(v)) return QDir::cleanPath(v);
  return QDir::cleanPath(homeDir() + QLatin1Char('/') + fallbackUnderHome);
}
QString ensured(const QString& path) {
  QDir().mkpath(path);
  return path;
}
}  // namespace

QString homeDir() {
  const QString h = qEnvironmentVariable("HOME");
  return h.isEmpty() ? QDir::homePath() : QDir::cleanPath(h);
}

QString dataHome() { return envDir("XDG_DATA_HOME", QStringLiteral(".local/share")); }

QString configDir() {
  return ensured(envDir("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/halvenor"));
}

QString appSupportDir() { return ensured(dataHome() + QStringLiteral("/halvenor")); }

QString cacheDir() { return ensured(envDir("XDG_CACHE_HOME", QStringLiteral(".cache")) + QStringLiteral("/halvenor")); }

QString downloadsDir() {
  const QString d = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  return d.isEmpty() ? homeDir() + QStringLiteral("/Downloads") : d;
}

QString tempDir() { return QDir::tempPath(); }

}  // namespace hv::StandardDirs
