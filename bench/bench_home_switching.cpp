// The signed-in window moving home → A → B → home over a fake service on loopback: the
// wall time of one round (each step waits until the window shows the project) and the
// backend calls it makes, reported per round as the counter "calls" and per route.
//
// BM_SwitchRound: one round; "calls" is the requests per round.
#include "bench_support.h"

#include "async_test.h"
#include "fake_backend.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "projects/project_cubit.h"
#include "projects/project_recent_store.h"
#include "services/project_ui_callback_server.h"
#include "window/ui/desktop_home_layout.h"
#include "window/ui/home_widget.h"

#include "agents/agents_cubit.h"
#include "chat/canvas_cubit.h"
#include "chat/chat_bridge.h"
#include "chat/chat_cubit.h"
#include "chat_history/chat_history_cubit.h"
#include "projects/home_cubit.h"
#include "services/mcp_server_control.h"
#include "settings/settings_cubit.h"
#include "theme/theme_cubit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using hv::Json;
using hv::test::FakeRequest;
using hv::test::FakeResponse;

QCoro::Task<QString> token() { co_return QStringLiteral("tok"); }

class NullControl final : public hv::McpServerControl {
 public:
  QCoro::Task<void> setSandboxMode(const QString&) override { co_return; }
  QCoro::Task<void> setDesktopCapabilities(bool, bool, bool) override { co_return; }
};

class NullBridge final : public hv::ChatBridge {
 public:
  bool isBridgeReachable() const override { return false; }
  bool isReverseMode() const override { return false; }
  QString sseUrl() const override { return {}; }
  bool read() const override { return false; }
  bool write() const override { return false; }
  bool exec() const override { return false; }
  void setUserId(const QString&) override {}
  hv::Notifier& changes() override { return notifier; }
  hv::Notifier notifier;
};

Json projectJson(const std::string& id, const std::string& name, const std::string& host = {}) {
  Json p = {{"projectId", id}, {"name", name}, {"status", "active"}};
  if (id == "__default__") p["isDefault"] = true;
  if (!host.empty()) p["hostProjectPath"] = host;
  return p;
}

struct Rig {
  hv::test::FakeBackend server{QStringLiteral("tok")};
  hv::MemoryPreferences prefs;
  NullControl control;
  NullBridge bridge;
  hv::ManualClock clock;
  QTemporaryDir folderA;
  std::unique_ptr<hv::SettingsCubit> settings;
  hv::CanvasCubit canvas;
  hv::HomeCubit home{std::make_shared<hv::HomeRepository>()};
  std::unique_ptr<hv::ChatCubit> chat;
  hv::AgentsCubit agents{&token};
  std::unique_ptr<hv::ChatHistoryCubit> history;
  hv::MemoryPreferences themePrefs;
  hv::ThemeCubit theme{themePrefs};
  hv::ProjectRecentStore recent{&prefs};
  hv::ProjectUiCallbackServer callbackServer{hv::ProjectUiCallbackServer::Services{}};
  std::unique_ptr<hv::HomeWidget> widget;

  Rig() {
    hv::ViRoZedi::setToken(QStringLiteral("tok"));
    const Json list =
        Json::array({projectJson("__default__", "Home"), projectJson("pa", "Atlas", folderA.path().toStdString()),
                     projectJson("pb", "Harbor")});
    server.route("GET", "/api/v1/project", [list](const FakeRequest&) { return FakeResponse::json(200, list); });
    server.route("POST", "/api/v1/project/ensure-default",
                 [list](const FakeRequest&) { return FakeResponse::json(200, list[0]); });
    server.route("GET", "/api/v1/project/{id}", [list](const FakeRequest& r) {
      for (const Json& p : list)
        if (p["projectId"] == r.params.value("id").toStdString()) return FakeResponse::json(200, p);
      return FakeResponse::json(404, Json{{"message", "gone"}});
    });
    for (const char* path : {"/api/v1/project/{id}/plans", "/api/v1/project/{id}/logs"})
      server.route("GET", path, [](const FakeRequest&) { return FakeResponse::json(200, Json::array()); });
    server.route("GET", "/api/v1/projects/{id}/ceo/status",
                 [](const FakeRequest&) { return FakeResponse::json(404, Json::object()); });
    server.route("GET", "/api/v1/project/{id}/index-status", [](const FakeRequest&) {
      return FakeResponse::json(200, Json{{"status", "READY"}});
    });
    server.route("GET", "/api/v1/project/{id}/context", [](const FakeRequest& r) {
      return FakeResponse::json(200, Json{{"projectId", r.params.value("id").toStdString()}, {"name", "x"}});
    });
    server.route("GET", "/api/v1/note", [](const FakeRequest&) { return FakeResponse::json(200, Json::array()); });

    settings = std::make_unique<hv::SettingsCubit>(prefs, control, [](bool) -> QCoro::Task<void> { co_return; });
    hv::ChatCubit::Collaborators c;
    c.settings = settings.get();
    c.canvas = &canvas;
    c.home = &home;
    c.bridge = &bridge;
    c.preferences = &prefs;
    c.clock = &clock;
    c.getIdToken = []() -> QCoro::Task<QString> { co_return QStringLiteral("tok"); };
    c.userId = [] { return std::optional<QString>(QStringLiteral("u1")); };
    c.selectedAgentName = [] { return std::optional<QString>(); };
    c.refreshAgents = [](std::optional<QString>) {};
    c.sandboxHealthy = [] { return false; };
    c.notifyOpenProject = [](const QString&) {};
    c.notifyOpenPlanner = [] {};
    c.notifyProjectChanged = [] {};
    chat = std::make_unique<hv::ChatCubit>(std::make_shared<hv::ChatRepository>(), std::move(c));
    history = std::make_unique<hv::ChatHistoryCubit>(
        home, hv::ChatHistoryBackend{
                  .idToken = &token,
                  .getChatSessions = [](int page, QString) -> QCoro::Task<hv::PaginatedResponse<hv::ChatSession>> {
                    hv::PaginatedResponse<hv::ChatSession> r;
                    r.last = true;
                    r.page = page;
                    co_return r;
                  }});
    widget = std::make_unique<hv::HomeWidget>(
        hv::HomeContainers{.chat = *chat,
                           .agents = agents,
                           .history = *history,
                           .home = home,
                           .canvas = canvas,
                           .settings = settings.get(),
                           .theme = &theme,
                           .notifications = nullptr,
                           .userId = [] { return QStringLiteral("u1"); }},
        hv::HomeServices{.callbackServer = &callbackServer,
                         .clock = &clock,
                         .recent = &recent,
                         .watcher = {.clock = &clock, .reindex = [](const QString&) {}},
                         .syncWorkspace = [](const QString&) {}});
    widget->resize(1280, 800);
    widget->show();
    waitOpen("__default__");
  }

  void waitOpen(const char* id) {
    const QString want = QString::fromLatin1(id);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10'000) {
      const auto* open = std::get_if<hv::ProjectDetailLoaded>(&widget->layout()->projects().state());
      if (open && open->project.projectId == want) return;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    qFatal("project %s never opened", id);
  }

  void round() {
    hv::ProjectCubit& projects = widget->layout()->projects();
    hv::test::await(projects.selectProject(QStringLiteral("pa")));
    waitOpen("pa");
    hv::test::await(projects.selectProject(QStringLiteral("pb")));
    waitOpen("pb");
    hv::test::await(projects.closeProject());
    waitOpen("__default__");
    QCoreApplication::processEvents();
  }
};

void BM_SwitchRound(benchmark::State& state) {
  Rig rig;
  rig.round();  // warm
  const qsizetype before = rig.server.requests().size();
  qint64 rounds = 0;
  for (auto _ : state) {
    rig.round();
    ++rounds;
  }
  const qsizetype calls = rig.server.requests().size() - before;
  state.counters["calls"] = double(calls) / double(std::max<qint64>(rounds, 1));
  QMap<QString, int> byPath;
  const auto& all = rig.server.requests();
  for (qsizetype i = before; i < all.size(); ++i)
    byPath[QString::fromLatin1(all[i].method) + QLatin1Char(' ') + all[i].path] += 1;
  QStringList lines;
  for (auto it = byPath.cbegin(); it != byPath.cend(); ++it)
    lines << QStringLiteral("%1 x%2").arg(it.key()).arg(double(it.value()) / double(rounds), 0, 'f', 1);
  state.SetLabel(lines.join(QStringLiteral("; ")).toStdString());
}
BENCHMARK(BM_SwitchRound)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) { return hv::bench::runBenchmarks(argc, argv); }
