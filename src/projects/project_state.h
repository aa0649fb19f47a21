#pragma once

#include "models/project_models.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace hv {

// The states of the project container. They have no equality on purpose: every state
// the container emits is published, even when it equals the last one, so views that
// read the cached list rebuild on a re-emitted copy.

/// Nothing loaded yet; also the state after a quiet refresh finds the open project gone.
struct ProjectsInitial {};

/// Start-up or a list load is running.
struct ProjectsLoading {};

/// The project list is shown.
struct ProjectsLoaded {
  QList<Project> projects;
  /// True while a link or an AI creation started from the list runs.
  bool isProcessing = false;

  [[nodiscard]] ProjectsLoaded copyWith(std::optional<QList<Project>> nextProjects,
                                        std::optional<bool> nextIsProcessing = std::nullopt) const;
};

/// Start-up or the list load failed; `message` is the error's text.
struct ProjectsError {
  QString message;
};

/// A project is being opened.
struct ProjectDetailLoading {
  QString projectId;
};

/// What a detail copy replaces; an absent field keeps the current value.
struct ProjectDetailChanges {
  std::optional<Project> project;
  std::optional<QList<ProjectPlan>> plans;
  std::optional<QList<ProgressLog>> logs;
  std::optional<bool> isProcessing;
  std::optional<AutopilotState> autopilotStatus;
};

/// The open project.
struct ProjectDetailLoaded {
  Project project;
  QList<ProjectPlan> plans;
  QList<ProgressLog> logs;
  bool isProcessing = false;
  /// None when the project has no CEO loop or its status was not readable.
  std::optional<AutopilotState> autopilotStatus;
  /// The status request has completed (true in every detail this container emits).
  bool autopilotStatusLoaded = true;

  /// An absent status never clears a known one; the copy has the status loaded.
  [[nodiscard]] ProjectDetailLoaded copyWith(ProjectDetailChanges changes = {}) const;
};

/// Opening the project failed.
struct ProjectDetailError {
  QString projectId;
  QString message;
};

using ProjectState = std::variant<ProjectsInitial, ProjectsLoading, ProjectsLoaded, ProjectsError, ProjectDetailLoading,
                                  ProjectDetailLoaded, ProjectDetailError>;

}  // namespace hv
