#pragma once

#include "fake_http_server.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hv::dev {

/// What every module of the development service may use.
struct DevContext {
  test::FakeHttpServer& server;
  /// "http://127.0.0.1:<port>"
  QString baseUrl;
};

using ModuleInstaller = std::function<void(DevContext&)>;

/// Registers a module; each routes_*.cpp file calls it from a static initialiser.
bool registerModule(const char* name, ModuleInstaller installer);

/// True when the request carries any bearer token (the service's sign-in is faked).
[[nodiscard]] bool authorised(const test::FakeRequest& request);
/// 401 answer for requests without a bearer token.
[[nodiscard]] test::FakeResponse unauthorised();

/// The projects module's answers to the CEO loop's commands ("retry", "approve", "reject",
/// "setup-env/approve") for a project without a live run, by command; the autopilot module
/// owns those routes and hands such commands on.
inline std::map<std::string, std::function<test::FakeResponse(const test::FakeRequest&)>>& projectCeoCommands() {
  static std::map<std::string, std::function<test::FakeResponse(const test::FakeRequest&)>> handlers;
  return handlers;
}

/// The projects module's answer to an autopilot start of a project without a live run;
/// the autopilot module owns the route and hands such starts on.
inline std::function<test::FakeResponse(const test::FakeRequest&)>& projectAutopilotStart() {
  static std::function<test::FakeResponse(const test::FakeRequest&)> handler;
  return handler;
}

/// The projects module's autopilot snapshot of a project it holds that has no scripted
/// run: its status and progress with nothing logged yet, so an unstarted project reads
/// "idle" and the canvas offers its own Start. None for a project it does not hold.
inline std::function<std::optional<Json>(const std::string& projectId)>& projectAutopilotSnapshot() {
  static std::function<std::optional<Json>(const std::string& projectId)> handler;
  return handler;
}

/// The projects module's update of a milestone (the vision view's ticks and "Mark
/// complete"); the autopilot module owns the route, updates its run's copy of the
/// checklist, and hands every such write on.
inline std::function<test::FakeResponse(const test::FakeRequest&)>& projectMilestoneUpdate() {
  static std::function<test::FakeResponse(const test::FakeRequest&)> handler;
  return handler;
}
/// The projects module's spine freeze (every milestone of the project frozen); the
/// autopilot module owns the route, marks its run frozen, and hands the freeze on.
inline std::function<test::FakeResponse(const test::FakeRequest&)>& projectSpineFreeze() {
  static std::function<test::FakeResponse(const test::FakeRequest&)> handler;
  return handler;
}
/// The autopilot module's regeneration of a plan its run holds (none when the run holds
/// no such plan); the projects module owns the route and asks it before its own plans.
inline std::function<std::optional<test::FakeResponse>(const test::FakeRequest&)>& runPlanRegenerate() {
  static std::function<std::optional<test::FakeResponse>(const test::FakeRequest&)> handler;
  return handler;
}
/// One tagged item a module holds, for the tag cloud and the tag explorer.
struct DevTaggedItem {
  std::string entityType;  ///< "group", "note", "agent", "plan", "meeting", ...
  std::string entityId;
  std::optional<std::string> label;  ///< none: the entry is sent without "entityLabel"
  std::vector<std::string> tags;
};

/// The modules' sources of tagged items, asked on every tags request in this order.
inline std::vector<std::function<std::vector<DevTaggedItem>()>>& tagSources() {
  static std::vector<std::function<std::vector<DevTaggedItem>()>> sources;
  return sources;
}

/// The task-plans module's latest plan of a project (none: the project has none); the
/// projects module owns the route.
inline std::function<std::optional<Json>(const std::string& projectId)>& taskPlanLatest() {
  static std::function<std::optional<Json>(const std::string& projectId)> handler;
  return handler;
}

/// The user every dev sign-in becomes.
inline constexpr const char* kDevUserId = "dev-user";

}  // namespace hv::dev
