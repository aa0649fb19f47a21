#include "projects/project_link.h"

#include "core/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace hv {

std::optional<Json> ProjectLinker::checkExistingProjectFile(const QString& folderPath) {
  try {
    const QDir hvDir(QDir(folderPath).filePath(QStringLiteral(".hv")));
    if (!hvDir.exists()) return std::nullopt;
    QString path = hvDir.filePath(QStringLiteral("project.local.json"));
    if (!QFileInfo::exists(path)) path = hvDir.filePath(QStringLiteral("project.json"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    std::optional<Json> parsed = json::tryParse(file.readAll());
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return parsed;
  } catch (const std::exception& e) {
    hvLog("ProjectCubit") << "project marker unreadable in " << folderPath << ": " << e.what();
    return std::nullopt;
  }
}

}  // namespace hv
