#pragma once

// A ChatCubit wired to a fake service on loopback, fake bridge and settings, and a
// ManualClock, shared by the chat engine tests.

#include "api/vi_ro_zedi.h"
#include "async_test.h"
#include "chat/canvas_cubit.h"
#include "chat/chat_bridge.h"
#include "chat/chat_cubit.h"
#include "fake_backend.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "projects/home_cubit.h"
#include "services/mcp_server_control.h"
#include "settings/settings_cubit.h"

#include <QSignalSpy>

#include <memory>

namespace hv::test {

class FakeChatBridge final : public ChatBridge {
 public:
  bool reachable = true;
  bool reverse = false;
  bool r = true, w = false, x = false;
  QString url = QStringLiteral("http://192.168.1.5:4001/sse");
  QString userId;
  Notifier notifier;
  bool isBridgeReachable() const override { return reachable; }
  bool isReverseMode() const override { return reverse; }
  QString sseUrl() const override { return url; }
  bool read() const override { return r; }
  bool write() const override { return w; }
  bool exec() const override { return x; }
  void setUserId(const QString& id) override { userId = id; }
  Notifier& changes() override { return notifier; }
};

class NullControl final : public McpServerControl {
 public:
  QCoro::Task<void> setSandboxMode(const QString&) override { co_return; }
  QCoro::Task<void> setDesktopCapabilities(bool, bool, bool) override { co_return; }
};

/// Lines of a streamed answer, each ended by "\n", sent in one piece.
inline FakeResponse streamOf(const QStringList& lines) {
  QByteArray body;
  for (const auto& l : lines) body += l.toUtf8() + '\n';
  return FakeResponse::scripted(200, {{body, 0}}, "text/event-stream");
}

struct ChatFixture {
  FakeBackend server;
  MemoryPreferences prefs;
  NullControl control;
  FakeChatBridge bridge;
  ManualClock clock;
  std::unique_ptr<SettingsCubit> settings;
  CanvasCubit canvas;
  HomeCubit home{std::make_shared<HomeRepository>()};
  std::unique_ptr<ChatCubit> chat;
  int agentRefreshes = 0;
  int projectChanges = 0;
  QStringList openedProjects;
  int plannerRequests = 0;

  /// `servers`: the stored MCP server list (JSON text) or empty for the defaults.
  explicit ChatFixture(const QString& servers = {}) {
    // As the root view does once signed in: every backend call asks for a fresh token.
    ViRoZedi::setTokenProvider([]() -> QCoro::Task<QString> { co_return QStringLiteral("tok"); });
    if (!servers.isEmpty()) prefs.setString(QStringLiteral("mcpServers"), servers);
    settings = std::make_unique<SettingsCubit>(prefs, control, [](bool) -> QCoro::Task<void> { co_return; });
    // By default the service keeps no messages: a silent reload fails and the streamed
    // answer stays visible.
    server.canned("GET", "/api/v1/chat/session/{id}/messages", FakeResponse::json(500, Json{{"message", "down"}}));
    server.canned("POST", "/api/v1/chat/session/{id}/tools/mcp",
                  FakeResponse::json(200, Json{{"servers", Json::array()}, {"availableSpecialists", Json::array()}}));
    server.canned("DELETE", "/api/v1/chat/session/{id}/tools/mcp", FakeResponse::json(200, Json::object()));
    server.canned("POST", "/api/v1/chat/session/new", FakeResponse::json(200, Json{{"sessionId", "s-new"}}));
    makeChat();
  }
  ~ChatFixture() { chat.reset(); }

  void makeChat() {
    ChatCubit::Collaborators c;
    c.settings = settings.get();
    c.canvas = &canvas;
    c.home = &home;
    c.bridge = &bridge;
    c.preferences = &prefs;
    c.clock = &clock;
    c.getIdToken = []() -> QCoro::Task<QString> { co_return QStringLiteral("tok"); };
    c.userId = [] { return std::optional<QString>(QStringLiteral("u1")); };
    c.selectedAgentName = [] { return std::optional<QString>(); };
    c.refreshAgents = [this](std::optional<QString>) { ++agentRefreshes; };
    c.sandboxHealthy = [] { return false; };
    c.notifyOpenProject = [this](const QString& id) { openedProjects << id; };
    c.notifyOpenPlanner = [this] { ++plannerRequests; };
    c.notifyProjectChanged = [this] { ++projectChanges; };
    chat = std::make_unique<ChatCubit>(std::make_shared<ChatRepository>(), std::move(c));
  }

  void answerWith(const QStringList& lines) { server.canned("POST", "/api/v1/chat/stream", streamOf(lines)); }

  [[nodiscard]] const Message* answer() const {
    const auto& msgs = chat->getStateRepo().messages->values();
    for (auto it = msgs.rbegin(); it != msgs.rend(); ++it)
      if (it->id.endsWith(QLatin1String("_llm"))) return &*it;
    return nullptr;
  }
  [[nodiscard]] int requestsTo(const QString& suffix) const {
    int n = 0;
    for (const auto& r : server.requests())
      if (r.path.endsWith(suffix)) ++n;
    return n;
  }
};

}  // namespace hv::test
