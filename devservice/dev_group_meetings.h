#pragma once

// Board meetings of agent groups, held by the groups area. The autopilot area serves
// the same board-meeting routes for its runs (it is installed last, so its routes win)
// and hands every meeting that is not a run's to these.

#include "core/json.h"
#include "fake_http_server.h"

#include <optional>
#include <string>

namespace hv::dev::group_meetings {

/// The project's group meetings, newest first.
[[nodiscard]] Json list(const std::string& projectId);
/// The answer to a control ("pause", "resume", "stop", "finalize-now") of a group
/// meeting; none when the id is not one.
[[nodiscard]] std::optional<test::FakeResponse> control(const std::string& projectId, const std::string& meetingId,
                                                        const std::string& action);

}  // namespace hv::dev::group_meetings
