#pragma once

#include "project/autopilot_canvas/live_run.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hv {

/// The backend client of the autopilot canvas. So far: the poll of live runs that the
/// notification centre makes.
namespace AutopilotCanvasApi {

/// GET /api/v1/projects/live-autopilots: the runs under "runs" (absent: none running);
/// elements that are not objects are skipped. Nothing when the status is not 200 or the
/// call or the body fails (logged).
QCoro::Task<std::optional<QList<LiveRun>>> liveRuns();

/// Reads the body of a 200 answer; throws on JSON that is not an object or on a run of
/// the wrong types.
[[nodiscard]] QList<LiveRun> parseLiveRuns(const QByteArray& body);

}  // namespace AutopilotCanvasApi

}  // namespace hv
