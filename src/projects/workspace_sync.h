#pragma once

#include "models/project_context_doc.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hv {

/// Writes a project's context document to disk for tools and local agents outside the
/// app: "project.json" and four short Markdown files in one folder per project. Nothing
/// in the app reads them back.
class LocalWorkspaceSyncStrategy {
 public:
  /// `projectsRoot` holds one folder per project; empty: "projects" in the app's
  /// application-support folder ("~/.local/share/halvenor/projects").
  explicit LocalWorkspaceSyncStrategy(QString projectsRoot = {});

  /// Writes the five files, each whole before the next (a failed write leaves that
  /// file's previous content whole). Throws on a file error. A project id that is not
  /// one safe folder name ("", ".", "..", or holding "/" or "\") is logged and skipped.
  void sync(const QString& projectId, const ProjectContextDoc& doc) const;

  /// The folder of one project's files.
  [[nodiscard]] QString folderFor(const QString& projectId) const;

  // The file contents, exactly as written.
  [[nodiscard]] static QByteArray projectJson(const ProjectContextDoc& doc);
  [[nodiscard]] static QByteArray recentLogsMarkdown(const ProjectContextDoc& doc);
  [[nodiscard]] static QByteArray plansSummaryMarkdown(const ProjectContextDoc& doc);
  [[nodiscard]] static QByteArray openTasksMarkdown(const ProjectContextDoc& doc);
  [[nodiscard]] static QByteArray notesMarkdown(const ProjectContextDoc& doc);

 private:
  QString projectsRoot_;
};

/// Keeps each project's context summary on disk current: fetched from the service on a
/// project switch (quietly) and on the workspace's "sync" action (reporting failures).
class ProjectWorkspaceSyncService {
 public:
  static ProjectWorkspaceSyncService& instance();
  explicit ProjectWorkspaceSyncService(LocalWorkspaceSyncStrategy strategy = LocalWorkspaceSyncStrategy());

  /// Fetches the stored context document and writes it; never fails (failures are
  /// logged). Nothing is written when the service has none.
  QCoro::Task<void> syncOnSelection(QString projectId);
  /// Has the service rebuild the document, writes it and yields it (none when the service
  /// has none). Request and write failures go to the caller.
  QCoro::Task<std::optional<ProjectContextDoc>> refresh(QString projectId);

  [[nodiscard]] const LocalWorkspaceSyncStrategy& strategy() const { return strategy_; }

 private:
  LocalWorkspaceSyncStrategy strategy_;
};

}  // namespace hv
