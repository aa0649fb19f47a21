#include "services/install_root.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace hv {

namespace {
QString parentOf(const QString& path) { return QFileInfo(path).path(); }
}  // namespace

QString installRootFor(const QString& executablePath) {
  const QString exe = QDir::cleanPath(executablePath);
  const QString d = parentOf(parentOf(exe));
  const QString above = parentOf(d);
  if (QFileInfo(above).fileName().toLower() == QLatin1String("versions")) return parentOf(above);
  return d;
}

QString installRoot() {
  const QString exe = QCoreApplication::applicationFilePath();
  const QString resolved = QFileInfo(exe).canonicalFilePath();
  return installRootFor(resolved.isEmpty() ? exe : resolved);
}

}  // namespace hv
