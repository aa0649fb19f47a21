#include "chat/canvas_cubit.h"

namespace hv {

void CanvasCubit::push(const Json& payload) {
  CanvasState next;
  next.entries.reserve(kMaxEntries);
  next.entries.push_back(CanvasEntry{std::make_shared<const Json>(payload), QDateTime::currentMSecsSinceEpoch()});
  for (const auto& e : state().entries) {
    if (static_cast<int>(next.entries.size()) >= kMaxEntries) break;
    next.entries.push_back(e);
  }
  publish(std::move(next));
}

}  // namespace hv
