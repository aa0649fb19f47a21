#include "chat/folder_drop.h"

#include "chat/attachment_intake.h"
#include "core/log.h"

#include <stdexcept>

namespace hv {

QCoro::Task<void> linkDroppedFolder(QString path, FolderDropTargets targets) {
  if (targets.projects == nullptr) throw std::runtime_error("no project container");
  const std::optional<Json> marker = ProjectLinker::checkExistingProjectFile(path);
  const QString folderName = lastPathPiece(path, QStringLiteral("Dropped Project"));

  // A marker written by hand may hold wrong types: such keys count as absent.
  const auto textOf = [&marker](std::string_view key) -> std::optional<QString> {
    try {
      return json::optText(*marker, key);
    } catch (const JsonFormatError&) {
      return std::nullopt;
    }
  };
  QString name = folderName;
  std::optional<QString> projectId;
  if (marker) {
    const auto id = textOf("projectId");
    if (id && !id->isEmpty()) {
      projectId = *id;
      name = textOf("name").value_or(folderName);
    }
  }
  auto link = targets.projects->linkProject(path, name, projectId);
  co_await std::move(link);

  if (targets.pin) targets.pin(path);
  if (targets.indexing != nullptr && (!targets.stillShown || targets.stillShown())) {
    if (const auto open = targets.projects->loadedProject()) {
      targets.indexing->onProjectLinked(open->projectId, open->name);
    }
  }
}

}  // namespace hv
