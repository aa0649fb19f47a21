// Live autopilot runs for the notification bell: one run that waits for the user and
// one that is running. HV_DEV_LIVE_RUNS_FAIL=1 starts with the poll failing (503), and
// POST /dev/live-autopilots with {"fail": true|false} switches it while the app runs,
// so the bell's "couldn't check" notice can be tried by hand.

#include "dev_service.h"

namespace hv::dev {
namespace {

using test::FakeRequest;
using test::FakeResponse;

bool& failing() {
  static bool fail = qEnvironmentVariableIntValue("HV_DEV_LIVE_RUNS_FAIL") == 1;
  return fail;
}

Json liveRuns() {
  return Json{{"runs", Json::array({Json{{"projectId", "proj-atlas"},
                                         {"projectName", "Atlas CRM"},
                                         {"status", "awaiting_approval"},
                                         {"needsYou", true},
                                         {"iterationNumber", 3},
                                         {"active", true},
                                         {"stage", "plan"}},
                                    Json{{"projectId", "proj-harbor"},
                                         {"projectName", "Harbor Docs"},
                                         {"status", "BUILDING"},
                                         {"needsYou", false},
                                         {"iterationNumber", 7},
                                         {"active", true},
                                         {"stage", "build"}}})}};
}

void install(DevContext& ctx) {
  ctx.server.route("GET", "/api/v1/projects/live-autopilots", [](const FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    if (failing()) return FakeResponse::json(503, Json{{"message", "Autopilot status is unavailable"}});
    return FakeResponse::json(200, liveRuns());
  });
  ctx.server.route("POST", "/dev/live-autopilots", [](const FakeRequest& r) {
    const auto body = json::tryParse(r.body);
    if (!body || !body->is_object() || !body->contains("fail") || !(*body)["fail"].is_boolean())
      return FakeResponse::json(400, Json{{"error", "fail (boolean) required"}});
    failing() = (*body)["fail"].get<bool>();
    return FakeResponse::json(200, Json{{"fail", failing()}});
  });
}

const bool registered = registerModule("autopilot", install);

}  // namespace
}  // namespace hv::dev
