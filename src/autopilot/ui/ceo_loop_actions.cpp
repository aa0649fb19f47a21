#include "autopilot/ui/ceo_loop_actions.h"

#include "api/api_exception.h"
#include "autopilot/ui/ceo_loop_start_banner.h"
#include "core/error_text.h"
#include "core/log.h"
#include "projects/project_cubit.h"

#include <stdexcept>

namespace hv {

namespace {

constexpr const char* kCeoLoopActionsTag = "AutopilotPanel";

/// The guard an action holds: decisions share one, the loop's restarts another.
int ceoActionGuard(CeoAction action) {
  switch (action) {
    case CeoAction::approve:
    case CeoAction::reject:
      return 1;
    case CeoAction::start:
    case CeoAction::retry:
    case CeoAction::forceRetry:
    case CeoAction::approveSetup:
      return 2;
    case CeoAction::refresh:
      return 3;
    case CeoAction::approveArchitecture:
      return 4;
  }
  return 0;
}

QString ceoFailureLead(CeoAction action) {
  switch (action) {
    case CeoAction::start:
      return QObject::tr("Failed to start Autopilot: %1");
    case CeoAction::retry:
    case CeoAction::forceRetry:
      return QObject::tr("Failed to retry Autopilot: %1");
    case CeoAction::approve:
      return QObject::tr("Failed to approve iteration: %1");
    case CeoAction::reject:
      return QObject::tr("Failed to reject iteration: %1");
    case CeoAction::approveArchitecture:
      return QObject::tr("Failed to approve architecture: %1");
    case CeoAction::approveSetup:
      return QObject::tr("Could not start setup: %1");
    case CeoAction::refresh:
      return QObject::tr("Failed to refresh Autopilot: %1");
  }
  return QStringLiteral("%1");
}

QCoro::Task<void> ceoCall(ProjectCubit* projects, CeoAction action, const QString& id, const QString& notes) {
  switch (action) {
    case CeoAction::start:
      return projects->startAutopilot(id);
    case CeoAction::retry:
    case CeoAction::forceRetry:
      return projects->retryAutopilot(id);
    case CeoAction::refresh:
      return projects->refreshDetailSilent(id);
    case CeoAction::approve:
      return projects->approveAutopilotIteration(id);
    case CeoAction::reject:
      return projects->rejectAutopilotIteration(id, notes);
    case CeoAction::approveArchitecture:
      return projects->approveArchitecture(id);
    case CeoAction::approveSetup:
      return projects->approveEnvSetup(id);
  }
  return projects->refreshDetailSilent(id);
}

}  // namespace

CeoLoopActions::CeoLoopActions(QString projectId, ProjectCubit* projects, QObject* parent)
    : QObject(parent), projectId_(std::move(projectId)), projects_(projects) {}

bool CeoLoopActions::isBusy(CeoAction action) const {
  const int guard = ceoActionGuard(action);
  for (int running : running_)
    if (ceoActionGuard(static_cast<CeoAction>(running)) == guard) return true;
  return false;
}

bool CeoLoopActions::run(CeoAction action, const QString& notes) {
  if (isBusy(action)) return false;
  [[maybe_unused]] auto task = perform(action, notes);
  return true;
}

QCoro::Task<void> CeoLoopActions::perform(CeoAction action, QString notes) {
  // The guard, not a disabled button, decides: a second click queued before the repaint
  // must not post a second request.
  if (isBusy(action)) co_return;
  QPointer<CeoLoopActions> self(this);
  QPointer<ProjectCubit> projects = projects_;
  const QString projectId = projectId_;
  running_.insert(static_cast<int>(action));
  emit busyChanged();
  std::optional<QString> failure;
  std::optional<QStringList> notReadyList;
  try {
    if (!projects) throw std::runtime_error("no project container");
    co_await ceoCall(projects, action, projectId, notes);
  } catch (const ApiException& e) {
    hvLog(kCeoLoopActionsTag) << "action failed: " << e.toString();
    // Any refusal of a start is shown as the project not being ready, with the reasons
    // the reply lists (none when it lists none).
    if (action == CeoAction::start)
      notReadyList = notReadyIssues(e.body()).value_or(QStringList());
    else
      failure = e.toString();
  } catch (...) {
    failure = errorText(std::current_exception());
    hvLog(kCeoLoopActionsTag) << "action failed: " << *failure;
  }
  if (!self) co_return;  // the panel went away while the request ran
  running_.remove(static_cast<int>(action));
  emit busyChanged();
  if (notReadyList) {
    emit notReady(*notReadyList);
  } else if (failure) {
    emit message(ceoFailureLead(action).arg(*failure), true);
  } else if (action == CeoAction::approveSetup) {
    emit message(tr("Installing toolchain — autopilot will resume when it's done."), false);
  }
}

}  // namespace hv
