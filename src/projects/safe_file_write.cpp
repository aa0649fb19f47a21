#include "projects/safe_file_write.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace hv {

void writeFileReplacing(const QString& path, const QByteArray& bytes) {
  if (QFileInfo(path).isSymLink())
    throw FileWriteError(QStringLiteral("%1 is a symbolic link; not writing through it").arg(path).toStdString());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    throw FileWriteError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
  if (file.write(bytes) != bytes.size() || !file.commit())
    throw FileWriteError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

void ensureRealFolder(const QString& folderPath) {
  const QFileInfo info(folderPath);
  if (info.isSymLink())
    throw FileWriteError(QStringLiteral("%1 is a symbolic link; not writing through it").arg(folderPath).toStdString());
  if (info.exists() && !info.isDir())
    throw FileWriteError(QStringLiteral("%1 exists and is not a folder").arg(folderPath).toStdString());
  if (!QDir().mkpath(folderPath))
    throw FileWriteError(QStringLiteral("cannot create the folder %1").arg(folderPath).toStdString());
}

}  // namespace hv
