#pragma once

// The signed-in window over a fake service that keeps its projects in memory (the home
// project, "p1" Atlas with a linked folder, "p2" Harbor), links folders as projects,
// and answers the index status; the chat over the same service, with a manual clock.
#include "../chat/chat_test_fixture.h"
#include "agents/agents_cubit.h"
#include "chat_history/chat_history_cubit.h"
#include "files/workspace_file_opener.h"
#include "fixtures.h"
#include "platform/preferences.h"
#include "projects/project_cubit.h"
#include "projects/project_recent_store.h"
#include "services/project_ui_callback_server.h"
#include "theme/theme_cubit.h"
#include "window/ui/desktop_home_layout.h"
#include "window/ui/home_widget.h"

#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

namespace hv::test {

inline QCoro::Task<QString> rigToken() { co_return QStringLiteral("tok"); }

/// One page of past chats: "Importer bug".
inline QCoro::Task<PaginatedResponse<ChatSession>> rigSessions(int page, QString) {
  PaginatedResponse<ChatSession> response;
  ChatSession session;
  session.id = QStringLiteral("s-old");
  session.title = QStringLiteral("Importer bug");
  response.content = {{session.id, session}};
  response.last = true;
  response.page = page;
  co_return response;
}

struct DesktopHomeRig {
  TempHome tempHome;
  ChatFixture f;
  AgentsCubit agents{&rigToken};
  int pagesAsked = 0;
  ChatHistoryCubit history{f.home, ChatHistoryBackend{.idToken = &rigToken,
                                                      .getChatSessions =
                                                          [this](int page, QString project) {
                                                            ++pagesAsked;
                                                            return rigSessions(page, std::move(project));
                                                          },
                                                      .deleteChatSession = {},
                                                      .deleteManyChatSessions = {}}};
  MemoryPreferences themePrefs;
  ThemeCubit theme{themePrefs};
  ProjectRecentStore recent{&f.prefs};
  ProjectUiCallbackServer callbackServer{ProjectUiCallbackServer::Services{}};
  WorkspaceFileOpener fileOpener;
  QTemporaryDir linked;
  /// The service's projects by id, in list order.
  std::vector<std::pair<std::string, Json>> projects;
  QStringList synced;
  QStringList reindexed;
  int statusPolls = 0;
  int listLoads = 0;
  int detailLoads = 0;
  bool failLinks = false;
  std::optional<QString> pickedFolder;
  std::optional<QString> pickedFile;
  /// The platform's own pickers rather than the two answers above.
  bool realPickers = false;
  std::unique_ptr<HomeWidget> widget;

  DesktopHomeRig() {
    ViRoZedi::setToken(QStringLiteral("tok"));
    PreferencesStore::instance().setValue(QStringLiteral("gitInitEnabled"), false);
    put("__default__", "Home");
    put("p1", "Atlas CRM", linked.path().toStdString());
    put("p2", "Harbor docs");
    f.server.route("GET", "/api/v1/project", [this](const FakeRequest&) {
      ++listLoads;
      Json list = Json::array();
      for (const auto& [id, p] : projects) list.push_back(p);
      return FakeResponse::json(200, list);
    });
    f.server.route("POST", "/api/v1/project/ensure-default",
                   [this](const FakeRequest&) { return FakeResponse::json(200, find("__default__")); });
    f.server.route("GET", "/api/v1/project/{id}", [this](const FakeRequest& r) {
      ++detailLoads;
      const Json p = find(r.params.value("id").toStdString());
      if (p.is_null()) return FakeResponse::json(404, Json{{"message", "gone"}});
      return FakeResponse::json(200, p);
    });
    for (const char* path : {"/api/v1/project/{id}/plans", "/api/v1/project/{id}/logs"})
      f.server.route("GET", path, [](const FakeRequest&) { return FakeResponse::json(200, Json::array()); });
    f.server.route("GET", "/api/v1/projects/{id}/ceo/status",
                   [](const FakeRequest&) { return FakeResponse::json(404, Json::object()); });
    f.server.route("POST", "/api/v1/project/link", [this](const FakeRequest& r) {
      if (failLinks) return FakeResponse::json(500, Json{{"message", "link refused"}});
      const Json body = r.json();
      const std::string id = body.value("projectId", std::string("linked-1"));
      put(id, body["name"].get<std::string>(), body["hostProjectPath"].get<std::string>());
      return FakeResponse::json(200, Json{{"project", find(id)}});
    });
    f.server.route("GET", "/api/v1/project/{id}/context", [](const FakeRequest& r) {
      return FakeResponse::json(200, Json{{"projectId", r.params.value("id").toStdString()}, {"name", "x"}});
    });
  }

  void put(const std::string& id, const std::string& name, const std::string& host = "") {
    Json p = {{"projectId", id}, {"name", name}, {"status", "active"}};
    if (id == "__default__") p["isDefault"] = true;
    if (!host.empty()) p["hostProjectPath"] = host;
    for (auto& [key, value] : projects)
      if (key == id) {
        value = p;
        return;
      }
    projects.emplace_back(id, p);
  }

  [[nodiscard]] Json find(const std::string& id) const {
    for (const auto& [key, value] : projects)
      if (key == id) return value;
    return nullptr;
  }

  HomeContainers containers() {
    return {.chat = *f.chat,
            .agents = agents,
            .history = history,
            .home = f.home,
            .canvas = f.canvas,
            .settings = f.settings.get(),
            .theme = &theme,
            .notifications = nullptr,
            .userId = [] { return QStringLiteral("u1"); }};
  }

  HomeServices services() {
    HomeServices services = rigServices();
    if (realPickers) services.pickFolder = services.pickFile = {};
    return services;
  }

  HomeServices rigServices() {
    return {.callbackServer = &callbackServer,
            .fileOpener = &fileOpener,
            .lifecycle = nullptr,
            .clock = &f.clock,
            .recent = &recent,
            .indexStatus = [this](QString) -> QCoro::Task<std::optional<Json>> {
              ++statusPolls;
              Json reply = {{"indexing", true}, {"progress", {{"percent", 40}, {"etaSeconds", 90}}}};
              co_return reply;
            },
            .watcher = {.clock = &f.clock, .reindex = [this](const QString& id) { reindexed << id; }},
            .syncWorkspace = [this](const QString& id) { synced << id; },
            .pickFolder = [this](QWidget*) -> QCoro::Task<std::optional<QString>> {
              std::optional<QString> picked = pickedFolder;
              co_return picked;
            },
            .pickFile = [this](QWidget*) -> QCoro::Task<std::optional<QString>> {
              std::optional<QString> picked = pickedFile;
              co_return picked;
            },
            .askClone = {},
            .notes = []() -> QCoro::Task<QList<NoteRecord>> { co_return QList<NoteRecord>{}; },
            // The real button shows what this machine's services report; the window's
            // tests keep it out (the setup button has tests of its own).
            .setupButton = [](const QColor&, QWidget* parent) -> QWidget* {
              auto* none = new QWidget(parent);
              none->hide();
              return none;
            }};
  }

  /// Builds the window and waits until start-up opened the home project.
  DesktopHomeLayout& start(QSize size = {1280, 800}) {
    widget = std::make_unique<HomeWidget>(containers(), services());
    widget->resize(size);
    widget->show();
    if (!QTest::qWaitFor([this] { return isOpen(QStringLiteral("__default__")); }, 5000))
      qWarning("the home project did not open");
    return *widget->layout();
  }

  [[nodiscard]] DesktopHomeLayout& layout() const { return *widget->layout(); }

  [[nodiscard]] bool isOpen(const QString& id) const {
    if (!widget) return false;
    const auto* open = std::get_if<ProjectDetailLoaded>(&widget->layout()->projects().state());
    return open && open->project.projectId == id;
  }

  /// Gives the chat a session with one message, as after a finished exchange.
  void chatWithSession() {
    ChatRepository repo = f.chat->getStateRepo();
    repo.sessionId = QStringLiteral("s-1");
    auto messages = std::make_shared<MessageMap>();
    Message m;
    m.id = QStringLiteral("m1");
    m.content = QStringLiteral("hello");
    messages->put(m);
    repo.messages = messages;
    f.chat->replaceRecord(repo);
  }
};

}  // namespace hv::test
