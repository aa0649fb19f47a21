#include "projects/host_folder_policy.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace hv::host_folders {

namespace {

/// `path` cleaned, with the nearest existing folder on its way resolved through its links.
QString resolvedHostPath(const QString& path) {
  QString existing = QDir::cleanPath(path);
  QString rest;
  while (!QFileInfo::exists(existing) && existing != QStringLiteral("/")) {
    const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
    rest.prepend(existing.mid(slash));
    existing = slash <= 0 ? QStringLiteral("/") : existing.left(slash);
  }
  const QString canonical = QFileInfo(existing).canonicalFilePath();
  return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

bool isAtOrUnder(const QString& path, const QString& root) {
  if (root.isEmpty()) return false;
  if (root == QStringLiteral("/")) return true;
  return path == root || path.startsWith(root + QLatin1Char('/'));
}

QString xdgOr(const char* variable, const QString& home, const QString& fallback) {
  const QString value = qEnvironmentVariable(variable);
  return value.isEmpty() ? home + fallback : value;
}

}  // namespace

bool allowed(const QString& path, Use use) { return allowed(path, use, QDir::homePath()); }

bool allowed(const QString& path, Use use, const QString& homePath) {
  if (path.isEmpty() || !QDir::isAbsolutePath(path)) return false;
  const QString target = resolvedHostPath(path);
  const QString home = homePath.isEmpty() ? QString() : resolvedHostPath(homePath);
  if (target == QStringLiteral("/")) return false;
  // Folders of the system: what they hold belongs to the machine, not to a project.
  static const QStringList kSystem = {
      QStringLiteral("/bin"),  QStringLiteral("/boot"),  QStringLiteral("/dev"),   QStringLiteral("/etc"),
      QStringLiteral("/lib"),  QStringLiteral("/lib32"), QStringLiteral("/lib64"), QStringLiteral("/libx32"),
      QStringLiteral("/proc"), QStringLiteral("/root"),  QStringLiteral("/run"),   QStringLiteral("/sbin"),
      QStringLiteral("/sys"),  QStringLiteral("/usr"),   QStringLiteral("/var"),   QStringLiteral("/snap")};
  for (const QString& system : kSystem)
    if (isAtOrUnder(target, system)) return false;
  // The home folder itself and anything above it hold far more than one project.
  if (use == Use::Create && !home.isEmpty() && isAtOrUnder(home, target)) return false;
  // The app's own folders and the home folder's dot-folders (keys, settings, caches).
  const QString own[] = {xdgOr("XDG_CONFIG_HOME", homePath, QStringLiteral("/.config")),
                         xdgOr("XDG_DATA_HOME", homePath, QStringLiteral("/.local/share")),
                         xdgOr("XDG_CACHE_HOME", homePath, QStringLiteral("/.cache"))};
  for (const QString& folder : own)
    if (isAtOrUnder(target, resolvedHostPath(folder) + QStringLiteral("/halvenor"))) return false;
  const bool inHome = !home.isEmpty() && isAtOrUnder(target, home);
  if (inHome) {
    const QStringList pieces = target.mid(home.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& piece : pieces)
      if (piece.startsWith(QLatin1Char('.'))) return false;
  }
  return use == Use::Browse || inHome;
}

}  // namespace hv::host_folders
