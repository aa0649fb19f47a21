#include "vision/vision_cubit.h"

#include "api/api_exception.h"
#include "api/project_api.h"
#include "core/error_text.h"
#include "core/log.h"
#include "projects/project_change_notifier.h"

#include <QPointer>

namespace hv {

namespace {

// Each read keeps its own failure, so one outage never hides the other parts. Only 404
// means "none yet" (ProjectApi gives none for the three records; the milestone list
// raises, and 404 is an empty list here).
template <typename T>
QCoro::Task<T> visionGuardedRead(QCoro::Task<T> read, std::optional<QString>* failure) {
  try {
    co_return co_await std::move(read);
  } catch (const ApiException& e) {
    if (e.status() != 404) {
      *failure = e.toString();
      hvLog("VisionCubit") << "read failed: " << **failure;
    }
  } catch (...) {
    *failure = errorText(std::current_exception());
    hvLog("VisionCubit") << "read failed: " << **failure;
  }
  co_return T{};
}

QCoro::Task<VisionLoaded> visionFetchAll(QString projectId) {
  VisionLoaded out;
  // Tasks start running when made: the four requests are on the wire together, and the
  // load takes as long as the slowest of them.
  auto vision = visionGuardedRead(ProjectApi::getVision(projectId), &out.failures.vision);
  auto scope = visionGuardedRead(ProjectApi::getScope(projectId), &out.failures.scope);
  auto stack = visionGuardedRead(ProjectApi::getTechStack(projectId), &out.failures.techStack);
  auto milestones = visionGuardedRead(ProjectApi::getMilestones(projectId), &out.failures.milestones);
  out.vision = co_await std::move(vision);
  out.scope = co_await std::move(scope);
  out.techStack = co_await std::move(stack);
  out.milestones = co_await std::move(milestones);
  co_return out;
}

// Built outside the coroutines: GCC 12 rejects some braced JSON inside a coroutine body.
Json visionChecklistBody(const ProjectMilestone& milestone) {
  Json items = Json::array();
  for (const ChecklistItem& item : milestone.checklistItems) items.push_back(item.toJson());
  return Json{{"checklistItems", std::move(items)}};
}

Json visionCompletedBody() { return Json{{"status", "completed"}}; }

}  // namespace

VisionCubit::VisionCubit(QString projectId, Fetch fetch, QObject* parent)
    : Cubit<VisionState>(VisionInitial{}, parent), projectId_(std::move(projectId)), fetch_(std::move(fetch)) {
  if (!fetch_) fetch_ = [](QString id) { return visionFetchAll(std::move(id)); };
  changeSub_ = connect(&ProjectChangeNotifier::instance(), &ProjectChangeNotifier::onChanged, this, [this] {
    if (!isClosed()) load();
  });
}

VisionCubit::~VisionCubit() { close(); }

void VisionCubit::close() {
  disconnect(changeSub_);
  Cubit<VisionState>::close();
}

void VisionCubit::load() { (void)loadAll(); }

QCoro::Task<void> VisionCubit::loadAll() {
  QPointer<VisionCubit> self(this);
  // Loads overlap (an edit's reload and a project-change notice); an older answer that
  // arrives last must not replace the newer one.
  const int generation = ++generation_;
  publish(VisionLoading{});
  std::optional<VisionLoaded> loaded;
  QString failure;
  try {
    auto fetch = fetch_;
    loaded = co_await fetch(projectId_);
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  if (!self || isClosed() || generation != generation_) co_return;
  if (loaded) {
    publish(std::move(*loaded));
  } else {
    hvLog("VisionCubit") << "load failed: " << failure;
    publish(VisionError{tr("Failed to load vision data: %1").arg(failure)});
  }
}

QCoro::Task<void> VisionCubit::toggleChecklist(QString milestoneId, QString itemId, bool done) {
  const auto* loaded = std::get_if<VisionLoaded>(&state());
  if (!loaded) co_return;
  QList<ProjectMilestone> next = loaded->milestones;
  std::optional<ProjectMilestone> changed;
  for (ProjectMilestone& m : next) {
    if (m.milestoneId != milestoneId) continue;
    QList<ChecklistItem> items = m.checklistItems;
    for (ChecklistItem& item : items)
      if (item.id && *item.id == itemId) item = item.copyWithDone(done);
    m = m.copyWith(std::move(items));
    if (!changed) changed = m;
  }
  publish(loaded->copyWith(std::move(next)));
  QPointer<VisionCubit> self(this);
  bool failed = !changed;
  if (changed) {
    const Json body = visionChecklistBody(*changed);
    try {
      (void)co_await ProjectApi::updateMilestone(projectId_, milestoneId, body);
    } catch (...) {
      hvLog("VisionCubit") << "checklist save failed: " << errorText(std::current_exception());
      failed = true;
    }
  }
  // The service's copy replaces the optimistic one.
  if (failed && self && !isClosed()) co_await loadAll();
}

QCoro::Task<void> VisionCubit::completeMilestone(QString milestoneId) {
  QPointer<VisionCubit> self(this);
  try {
    (void)co_await ProjectApi::updateMilestone(projectId_, milestoneId, visionCompletedBody());
  } catch (...) {
    hvLog("VisionCubit") << "complete failed: " << errorText(std::current_exception());
    co_return;
  }
  if (self && !isClosed()) co_await loadAll();
}

}  // namespace hv
