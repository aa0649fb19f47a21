#include "project/autopilot_canvas/autopilot_canvas_api.h"

#include "api/vi_ro_zedi.h"
#include "core/log.h"

namespace hv::AutopilotCanvasApi {

QList<LiveRun> parseLiveRuns(const QByteArray& body) {
  const Json reply = json::parseObject(body);
  QList<LiveRun> runs;
  if (const Json* list = json::optArray(reply, "runs")) {
    for (const Json& element : *list) {
      if (element.is_object()) runs.push_back(LiveRun::fromJson(element));
    }
  }
  return runs;
}

QCoro::Task<std::optional<QList<LiveRun>>> liveRuns() {
  try {
    const HeaderMap headers = co_await ViRoZedi::_headers();
    const HttpResponse response =
        co_await Http::get(ViRoZedi::http(), ViRoZedi::apiUri(QStringLiteral("/projects/live-autopilots")), headers);
    if (response.status != 200) {
      hvLog("AutopilotCanvasApi") << "liveRuns answered " << response.status;
      co_return std::nullopt;
    }
    co_return parseLiveRuns(response.body);
  } catch (const std::exception& e) {
    hvLog("AutopilotCanvasApi") << "liveRuns failed: " << e.what();
    co_return std::nullopt;
  }
}

}  // namespace hv::AutopilotCanvasApi
