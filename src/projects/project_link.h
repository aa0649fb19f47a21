#pragma once

#include "core/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hv {

/// The project that is open in the window (the container's loaded project detail).
struct OpenProject {
  QString projectId;
  QString name;
};

/// What the chat composer needs of the project container to turn a dropped folder into
/// a linked project. The project container implements it (or is adapted to it).
class ProjectLinker {
 public:
  virtual ~ProjectLinker() = default;

  /// The JSON object of the folder's project marker: ".hv/project.local.json" when it
  /// exists, else ".hv/project.json"; none when ".hv" or both files are missing, or the
  /// file cannot be read or holds no JSON object. Never throws.
  [[nodiscard]] static std::optional<Json> checkExistingProjectFile(const QString& folderPath);

  /// Links `folderPath` as a project on the service (under `projectId` when given), writes
  /// the marker file and opens the project. A failure is thrown to the caller.
  virtual QCoro::Task<void> linkProject(QString folderPath, QString projectName, std::optional<QString> projectId) = 0;

  /// The open project when the container's state is a loaded project detail, else none.
  [[nodiscard]] virtual std::optional<OpenProject> loadedProject() const = 0;
};

/// What the composer needs of the indexing status container.
class ProjectIndexingTracker {
 public:
  virtual ~ProjectIndexingTracker() = default;
  /// Shows the preparing indexing line of the project and starts polling its status.
  virtual void onProjectLinked(const QString& projectId, const QString& projectName) = 0;
};

}  // namespace hv
