#pragma once

// A notification centre over a fake live-runs endpoint, a scripted update source, a
// manual clock and in-memory preferences.

#include "async_test.h"
#include "fake_backend.h"
#include "notifications/notifications_cubit.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "services/update_service.h"

#include <QTest>

#include <deque>
#include <memory>

namespace hv::test {

/// An update service stand-in whose status the test sets.
class FakeUpdates : public Cubit<UpdateState> {
 public:
  FakeUpdates() : Cubit<UpdateState>(UpdateState{}) {}
  void set(UpdateStatus status, const QString& version) {
    UpdateState next;
    next.status = status;
    next.info = UpdateInfo{.version = version, .url = {}, .sha256 = {}, .sizeBytes = 0, .fileName = std::nullopt};
    next.progress = status == UpdateStatus::downloading ? std::optional(progress += 0.1) : std::nullopt;
    publish(next);
  }
  double progress = 0;
};

inline Json run(const char* projectId, const char* name, bool needsYou, const char* status = "", int iteration = 0) {
  return Json{{"projectId", projectId},
              {"projectName", name},
              {"status", status},
              {"needsYou", needsYou},
              {"iterationNumber", iteration}};
}

/// The service side: what GET live-autopilots answers next (the last answer repeats).
struct LiveRunsEndpoint {
  FakeBackend backend{QStringLiteral("token")};
  std::deque<FakeResponse> answers{FakeResponse::json(200, Json{{"runs", Json::array()}})};
  /// Deferred answers, in the order the polls arrived, when `hold` is set.
  std::vector<std::shared_ptr<DeferredReply>> held;
  bool hold = false;

  LiveRunsEndpoint() {
    backend.route("GET", QStringLiteral("/api/v1/projects/live-autopilots"), [this](const FakeRequest&) {
      if (hold) return FakeResponse::deferred([this](std::shared_ptr<DeferredReply> reply) { held.push_back(reply); });
      FakeResponse next = answers.front();
      if (answers.size() > 1) answers.pop_front();
      return next;
    });
  }
  void answerRuns(Json runs) { answers = {FakeResponse::json(200, Json{{"runs", std::move(runs)}})}; }
  void fail() { answers = {FakeResponse::json(500, Json{{"message", "down"}})}; }
  [[nodiscard]] int polls() const {
    return static_cast<int>(backend.requestsTo(QStringLiteral("/api/v1/projects/live-autopilots")).size());
  }
};

struct Centre {
  LiveRunsEndpoint endpoint;
  ManualClock clock;
  MemoryPreferences prefs;
  FakeUpdates updates;
  std::unique_ptr<NotificationsCubit> cubit;

  void start() {
    cubit = std::make_unique<NotificationsCubit>(NotificationsDeps{.liveRuns = {},
                                                                   .updates = &updates,
                                                                   .clock = &clock,
                                                                   .preferences = &prefs,
                                                                   .currentVersion = QStringLiteral("0.7.32")});
  }
  /// Starts and polls once more, so a poll's answer is applied (the first poll's own
  /// answer, arriving later, is older and dropped).
  void startAndSettle() {
    start();
    await(cubit->refresh());
  }
  [[nodiscard]] const NotificationsState& state() const { return cubit->state(); }
  AppNotification event(const QString& id, NotificationType type = NotificationType::done,
                        NotificationAction action = NotificationAction::none) {
    return {.id = id,
            .type = type,
            .title = QStringLiteral("Discussion ") + id,
            .subtitle = std::nullopt,
            .createdAt = clock.now(),
            .action = action,
            .projectId = std::nullopt,
            .isLive = false};
  }
};

}  // namespace hv::test
