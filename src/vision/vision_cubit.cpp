#include "vision/vision_cubit.h"

#include "api/project_api.h"
#include "core/error_text.h"
#include "core/log.h"

#include <QPointer>

namespace hv {

namespace {

QCoro::Task<VisionLoaded> fetchAll(QString projectId) {
  VisionLoaded out;
  out.vision = co_await ProjectApi::getVision(projectId);
  out.scope = co_await ProjectApi::getScope(projectId);
  out.techStack = co_await ProjectApi::getTechStack(projectId);
  out.milestones = co_await ProjectApi::getMilestones(projectId);
  co_return out;
}

}  // namespace

VisionCubit::VisionCubit(QString projectId, Fetch fetch, QObject* parent)
    : Cubit<VisionState>(VisionInitial{}, parent), projectId_(std::move(projectId)), fetch_(std::move(fetch)) {
  if (!fetch_) fetch_ = [](QString id) { return fetchAll(std::move(id)); };
}

VisionCubit::~VisionCubit() { close(); }

void VisionCubit::load() { (void)loadAll(); }

QCoro::Task<void> VisionCubit::loadAll() {
  QPointer<VisionCubit> self(this);
  const int generation = ++generation_;
  // A quiet re-read keeps what is shown until the answer is in.
  if (!std::holds_alternative<VisionLoaded>(state())) publish(VisionLoading{});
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
    publish(VisionError{failure});
  }
}

}  // namespace hv
