#include "projects/project_state.h"

namespace hv {

ProjectsLoaded ProjectsLoaded::copyWith(std::optional<QList<Project>> nextProjects,
                                        std::optional<bool> nextIsProcessing) const {
  return ProjectsLoaded{nextProjects ? std::move(*nextProjects) : projects, nextIsProcessing.value_or(isProcessing)};
}

ProjectDetailLoaded ProjectDetailLoaded::copyWith(ProjectDetailChanges changes) const {
  ProjectDetailLoaded next = *this;
  if (changes.project) next.project = std::move(*changes.project);
  if (changes.plans) next.plans = std::move(*changes.plans);
  if (changes.logs) next.logs = std::move(*changes.logs);
  if (changes.isProcessing) next.isProcessing = *changes.isProcessing;
  if (changes.autopilotStatus) next.autopilotStatus = std::move(changes.autopilotStatus);
  next.autopilotStatusLoaded = true;
  return next;
}

}  // namespace hv
