#include "project/autopilot_canvas/live_run.h"

#include <algorithm>
#include <cmath>

namespace hv {

LiveRun LiveRun::fromJson(const Json& obj) {
  LiveRun run;
  run.projectId = json::text(obj, "projectId");
  run.projectName = json::text(obj, "projectName", QStringLiteral("project"));
  run.status = json::text(obj, "status");
  // Only the boolean true counts; any other value (text, number, null) means no.
  const auto needs = obj.find("needsYou");
  run.needsYou = needs != obj.end() && needs->is_boolean() && needs->get<bool>();
  if (const auto n = json::optNumber(obj, "iterationNumber"); n && std::isfinite(*n)) {
    run.iterationNumber = static_cast<int>(std::clamp(std::trunc(*n), -2.0e9, 2.0e9));
  }
  return run;
}

}  // namespace hv
