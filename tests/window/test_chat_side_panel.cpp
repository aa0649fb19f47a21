// The chat side panel: the rail (collapse, history reloads), the meeting and planner
// takeovers, the chat surface's meeting table and picker protocol, the header and the
// display names, the inline agent picker, the history surface's select mode and
// deletions; and renders of chat, picker, history and select mode in light and dark
// (build/side-panel-gallery/).
#include "../chat/chat_test_fixture.h"
#include "agents/agents_cubit.h"
#include "chat/focus_nav.h"
#include "chat/ui/chat_input_field.h"
#include "chat/ui/composer_text_box.h"
#include "chat_history/chat_history_cubit.h"
#include "chat_history/ui/chat_history_list_model.h"
#include "chat_window/chat_widget.h"
#include "gallery.h"
#include "keyboard_audit.h"
#include "meetings/board_meeting_cubit.h"
#include "meetings/group_chat_widget.h"
#include "meetings/group_pending_view.h"
#include "models/agent_display_name.h"
#include "services/vision_chat_callback_server.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"
#include "window/ui/chat_agents_panel.h"
#include "window/ui/chat_history_surface.h"
#include "window/ui/chat_surface_panel.h"
#include "window/ui/inline_agent_picker.h"

#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

QCoro::Task<QString> token() { co_return QStringLiteral("tok"); }

ChatSession session(const QString& id, const QString& title, std::optional<qint64> end = std::nullopt) {
  ChatSession s;
  s.id = id;
  s.title = title;
  s.agentName = QStringLiteral("research-agent");
  if (end) s.endTime = QDateTime::fromMSecsSinceEpoch(*end);
  return s;
}

QCoro::Task<PaginatedResponse<ChatSession>> threeSessions(int page, QString) {
  PaginatedResponse<ChatSession> response;
  for (const ChatSession& s : {session("s1", "Importer bug", 1'765'000'000'000), session("s2", ""),
                               session("s3", "Pricing ideas", 1'765'100'000'000)})
    response.content.push_back({s.id, s});
  response.last = true;
  response.page = page;
  co_return response;
}

/// A meeting container whose start never leaves "Starting" and whose polls never run.
BoardMeetingDeps quietMeetings(ManualClock* clock) {
  BoardMeetingDeps d;
  d.triggerStrategy = [](QString, QString, std::optional<QString>,
                         std::optional<QList<ProjectContextRef>>) -> QCoro::Task<Json> {
    co_return Json{{"meetingId", "m1"}};
  };
  d.getMeeting = [](QString, QString meetingId) -> QCoro::Task<BoardMeeting> {
    BoardMeeting m;
    m.meetingId = meetingId;
    m.groupName = QStringLiteral("Shop board");
    m.topic = QStringLiteral("Spring pricing");
    BoardMessage turn;
    turn.role = QStringLiteral("finance-lead");
    turn.roleLabel = QStringLiteral("Finance lead");
    turn.round = 1;
    turn.content = QStringLiteral("Start with a **two-week pilot**:\n\n- a budget ceiling\n- one channel");
    m.transcript = {turn};
    co_return m;
  };
  d.clock = clock;
  return d;
}

struct Panel {
  ChatFixture f;
  AgentsCubit agents{&token};
  int pagesAsked = 0;
  QStringList deleted;
  ChatHistoryCubit history{f.home,
                           ChatHistoryBackend{.idToken = &token,
                                              .getChatSessions =
                                                  [this](int page, QString project) {
                                                    ++pagesAsked;
                                                    return threeSessions(page, std::move(project));
                                                  },
                                              .deleteChatSession = [this](QString id) -> QCoro::Task<bool> {
                                                deleted << id;
                                                co_return true;
                                              },
                                              .deleteManyChatSessions = [this](QStringList ids) -> QCoro::Task<bool> {
                                                deleted << ids.join(QLatin1Char('+'));
                                                co_return true;
                                              }}};
  ManualClock meetingClock;
  BoardMeetingCubit meeting{quietMeetings(&meetingClock)};
  FocusNav nav;
  int collapses = 0;

  ChatPanelContainers containers() {
    return {.chat = *f.chat,
            .agents = agents,
            .home = f.home,
            .meeting = meeting,
            .project = nullptr,
            .settings = nullptr,
            .userId = [] { return QStringLiteral("u1"); },
            .focusNav = &nav};
  }
  std::unique_ptr<ChatAgentsPanel> panel;
  ChatAgentsPanel& make() {
    panel = std::make_unique<ChatAgentsPanel>(containers(), history, [this] { ++collapses; });
    panel->resize(420, 640);
    return *panel;
  }
  void serveAgents() {
    f.server.canned(
        "GET", "/api/v1/agents",
        FakeResponse::json(200, Json::array({Json{{"agentName", "research-agent"},
                                                  {"displayName", "Research"},
                                                  {"description", "Searches the web and summarises sources"}},
                                             Json{{"agentName", "data-analyst"}, {"description", "Charts and SQL"}},
                                             Json{{"agentName", "qa"}}})));
  }
};

AgentGroup board() {
  AgentGroup g;
  g.groupId = QStringLiteral("g1");
  g.name = QStringLiteral("Shop board");
  g.memberAgentNames = {QStringLiteral("finance-lead"), QStringLiteral("tech-lead")};
  return g;
}

void send(ChatInputField* composer, const QString& text) {
  composer->textBox()->setPlainText(text);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QApplication::sendEvent(composer->textBox(), &enter);
}

/// Whether the glyph in `picture` is drawn in `color`: its most opaque pixel has that
/// colour (thin strokes have no fully opaque pixel).
bool drawnIn(const QPixmap& picture, const QColor& color) {
  const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
  QColor strongest(Qt::transparent);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).alpha() > strongest.alpha()) strongest = image.pixelColor(x, y);
  return strongest.alpha() > 0 && qAbs(strongest.red() - color.red()) <= 3 &&
         qAbs(strongest.green() - color.green()) <= 3 && qAbs(strongest.blue() - color.blue()) <= 3;
}

AgentInfo agent(const QString& name, const QString& display, const QString& description) {
  AgentInfo a;
  a.agentName = name;
  if (!display.isEmpty()) a.displayName = display;
  if (!description.isEmpty()) a.description = description;
  return a;
}

}  // namespace

class ChatSidePanelTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    AppFonts::load();
    KeyboardAccess::install(*qApp);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));  // month names
  }

  // ---- The rail ----------------------------------------------------------------------

  void rail_data() {
    QTest::addColumn<QList<int>>("taps");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("collapses");
    QTest::addColumn<int>("pages");  // history loads asked
    QTest::newRow("chat while chat shows collapses") << QList<int>{0} << 0 << 1 << 0;
    QTest::newRow("history from chat loads") << QList<int>{1} << 1 << 0 << 1;
    QTest::newRow("history while shown collapses, no reload") << QList<int>{1, 1} << 1 << 1 << 1;
    QTest::newRow("history again reloads the first page") << QList<int>{1, 0, 1} << 1 << 0 << 2;
  }
  void rail() {
    QFETCH(QList<int>, taps);
    QFETCH(int, mode);
    QFETCH(int, collapses);
    QFETCH(int, pages);
    Panel p;
    ChatAgentsPanel& panel = p.make();
    QVERIFY(!panel.historySurface());  // made when first shown
    for (int tap : taps) panel.railIcon(tap)->click();
    QCOMPARE(panel.mode(), mode);
    QCOMPARE(p.collapses, collapses);
    QTRY_COMPARE(p.pagesAsked, pages);
    QCOMPARE(panel.railIcon(0)->isSelected(), mode == 0);
    QCOMPARE(panel.railIcon(1)->isSelected(), mode == 1);
  }

  void meetingsBringTheChatBack_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("surface");
    QTest::newRow("a group pending") << "select" << 0 << "pending";
    QTest::newRow("a meeting starting") << "start" << 0 << "meeting";
    QTest::newRow("back to idle does not move") << "reset" << 1 << "chat";
  }
  void meetingsBringTheChatBack() {
    QFETCH(QString, event);
    QFETCH(int, mode);
    QFETCH(QString, surface);
    Panel p;
    ChatAgentsPanel& panel = p.make();
    panel.switchTo(1);
    if (event == "select") p.meeting.selectGroup(board(), QStringLiteral("p1"));
    if (event == "start") test::await(p.meeting.startMeeting(QStringLiteral("p1"), QStringLiteral("g1")));
    if (event == "reset") p.meeting.reset();
    QCOMPARE(panel.mode(), mode);
    QCOMPARE(panel.chatSurface()->shownSurface(), surface);
  }

  void thePlannerSignal_data() {
    QTest::addColumn<int>("from");
    QTest::newRow("from history") << 1;
    QTest::newRow("from chat") << 0;
  }
  void thePlannerSignal() {
    QFETCH(int, from);
    Panel p;
    ChatAgentsPanel& panel = p.make();
    if (from == 1) panel.switchTo(1);
    const int pagesBefore = p.pagesAsked;
    VisionChatCallbackServer::instance().notify();
    QTRY_COMPARE(p.f.chat->getStateRepo().selectedAgentName, std::optional<QString>("project-planner"));
    QCOMPARE(panel.mode(), 0);
    QCOMPARE(p.collapses, 0);
    QCOMPARE(p.pagesAsked, pagesBefore);
  }

  // ---- The chat surface ----------------------------------------------------------------

  void surfaceFollowsTheMeeting_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("surface");
    QTest::newRow("idle") << "idle"
                          << "chat";
    QTest::newRow("pending") << "pending"
                             << "pending";
    QTest::newRow("starting") << "starting"
                              << "meeting";
    QTest::newRow("running") << "running"
                             << "meeting";
    QTest::newRow("error") << "error"
                           << "meeting";
  }
  void surfaceFollowsTheMeeting() {
    QFETCH(QString, state);
    QFETCH(QString, surface);
    Panel p;
    ChatSurfacePanel chat(p.containers(), false);
    if (state == "pending") p.meeting.selectGroup(board());
    if (state == "starting" || state == "running")
      test::await(p.meeting.startMeeting(QStringLiteral("p1"), QStringLiteral("g1")));
    if (state == "running") {
      QSignalSpy changed(&p.meeting, &CubitBase::changed);
      p.meetingClock.advance(BoardMeetingCubit::kPollMs);
      QTRY_VERIFY(std::holds_alternative<BoardMeetingRunning>(p.meeting.state()));
    }
    if (state == "error") test::await(p.meeting.startMeeting(QStringLiteral("p1"), QStringLiteral(".")));
    QCOMPARE(chat.shownSurface(), surface);
    // Every meeting view leads back to the chat.
    p.meeting.reset();
    QCOMPARE(chat.shownSurface(), QStringLiteral("chat"));
  }

  void aRequestBeforeAnySurfaceIsServedOnce() {
    Panel p;
    p.nav.requestAgentPicker();
    ChatSurfacePanel first(p.containers(), false);
    QVERIFY(!first.pickerOpen());  // after the first frame
    QTRY_VERIFY(first.pickerOpen());
    QCOMPARE(p.nav.agentPickerRequest.value(), std::nullopt);
    QVERIFY(p.nav.agentPickerOpen.value());
    ChatSurfacePanel second(p.containers(), true);
    QCoreApplication::processEvents();
    QVERIFY(!second.pickerOpen());  // consumed by the first
  }

  void aCloseRequestForAClosedPickerIsConsumed() {
    Panel p;
    ChatSurfacePanel chat(p.containers(), false);
    p.nav.agentPickerRequest.set(false);
    QCOMPARE(p.nav.agentPickerRequest.value(), std::nullopt);
    QVERIFY(!p.nav.agentPickerOpen.value());
    QVERIFY(!chat.pickerOpen());
    p.nav.toggleAgentPicker();
    QVERIFY(chat.pickerOpen());
    p.nav.toggleAgentPicker();
    QVERIFY(!chat.pickerOpen());
    QVERIFY(!p.nav.agentPickerOpen.value());
  }

  void anOpenPickerHidesDuringAMeeting() {
    Panel p;
    ChatSurfacePanel chat(p.containers(), false);
    chat.switchAgentButton()->click();
    QCOMPARE(chat.shownSurface(), QStringLiteral("picker"));
    p.meeting.selectGroup(board());
    QCOMPARE(chat.shownSurface(), QStringLiteral("pending"));
    QVERIFY(chat.pickerOpen());
    p.meeting.reset();
    QCOMPARE(chat.shownSurface(), QStringLiteral("picker"));
  }

  void aTypedTopicSurvivesRerenders_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("kept");
    QTest::newRow("the same group picked again") << "same group" << true;
    QTest::newRow("the agent picker asked for") << "picker" << true;
    QTest::newRow("another group picked") << "other group" << false;
  }
  void aTypedTopicSurvivesRerenders() {
    QFETCH(QString, event);
    QFETCH(bool, kept);
    Panel p;
    ChatSurfacePanel chat(p.containers(), false);
    p.meeting.selectGroup(board(), QStringLiteral("p1"));
    QPointer<GroupPendingView> start = chat.findChild<GroupPendingView*>();
    QVERIFY(start);
    start->topicField()->setText(QStringLiteral("Spring pricing"));
    if (event == "same group") p.meeting.selectGroup(board(), QStringLiteral("p1"));
    if (event == "picker") chat.switchAgentButton()->click();
    if (event == "other group") {
      AgentGroup other = board();
      other.groupId = QStringLiteral("g2");
      p.meeting.selectGroup(other, QStringLiteral("p1"));
    }
    QCOMPARE(chat.shownSurface(), QStringLiteral("pending"));
    QTRY_COMPARE(chat.findChildren<GroupPendingView*>().size(), 1);
    QCOMPARE(start.isNull(), !kept);
    auto* shown = chat.findChild<GroupPendingView*>();
    QCOMPARE(shown->group().groupId, kept ? QStringLiteral("g1") : QStringLiteral("g2"));
    QCOMPARE(shown->topicField()->text(), kept ? QStringLiteral("Spring pricing") : QString());
  }

  void startingAMeetingKeepsTheKeyboardInThePanel() {
    Panel p;
    ChatSurfacePanel chat(p.containers(), false);
    chat.show();
    QVERIFY(QTest::qWaitForWindowActive(&chat));
    p.meeting.selectGroup(board(), QStringLiteral("p1"));
    auto* start = chat.findChild<GroupPendingView*>();
    QVERIFY(start);
    QTRY_COMPARE(QApplication::focusWidget(), start->topicField());
    QTest::keyClicks(start->topicField(), QStringLiteral("Spring pricing"));
    QTest::keyClick(start->topicField(), Qt::Key_Return);
    QCOMPARE(chat.shownSurface(), QStringLiteral("meeting"));
    // The start view goes; the keyboard moves on into the meeting, not out of the panel.
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QVERIFY2(chat.findChild<GroupChatWidget*>()->isAncestorOf(focus), qPrintable(focus->objectName()));
  }

  void closingTheSurfaceWithThePickerOpenClearsTheFlag() {
    Panel p;
    auto chat = std::make_unique<ChatSurfacePanel>(p.containers(), false);
    chat->openPicker();
    QVERIFY(p.nav.agentPickerOpen.value());
    chat.reset();
    QVERIFY(!p.nav.agentPickerOpen.value());
  }

  // ---- Header and names ----------------------------------------------------------------

  void header_data() {
    QTest::addColumn<QString>("chatAgent");  // "-" for none
    QTest::addColumn<QString>("listAgent");  // "-" for none
    QTest::addColumn<QString>("project");    // "-" for none, else "id:name"
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("back");
    QTest::newRow("code agent") << "code-agent"
                                << "-"
                                << "-"
                                << "Halvenor Code Assistant" << true;
    QTest::newRow("chat agent in Atlas") << "chat-agent"
                                         << "-"
                                         << "p1:Atlas"
                                         << "Atlas's Assistant" << false;
    QTest::newRow("chat agent at home") << "chat-agent"
                                        << "-"
                                        << "__default__:Home"
                                        << "Halvenor AI Assistant" << false;
    QTest::newRow("no agent, no project") << "-"
                                          << "-"
                                          << "-"
                                          << "Halvenor AI Assistant" << false;
    QTest::newRow("the list's pick when the chat has none") << "-"
                                                            << "data-analyst"
                                                            << "p1:Atlas"
                                                            << "Data Analyst" << true;
    QTest::newRow("an empty chat agent falls to the list") << ""
                                                           << "note-agent"
                                                           << "-"
                                                           << "Note Agent" << true;
  }
  void header() {
    QFETCH(QString, chatAgent);
    QFETCH(QString, listAgent);
    QFETCH(QString, project);
    QFETCH(QString, title);
    QFETCH(bool, back);
    std::optional<Project> open;
    if (project != "-") {
      open.emplace();
      open->projectId = project.section(':', 0, 0);
      open->name = project.section(':', 1);
    }
    const ChatHeaderLook look =
        chatHeaderFor(chatAgent == "-" ? std::nullopt : std::optional<QString>(chatAgent),
                      listAgent == "-" ? std::nullopt : std::optional<QString>(listAgent), open);
    QCOMPARE(look.title, title);
    QCOMPARE(look.showBack, back);
  }

  void displayNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("planner") << "project-planner"
                             << "Project Planner";
    QTest::newRow("software") << "software-expert"
                              << "Software Expert";
    QTest::newRow("search") << "search-specialist"
                            << "Search Specialist";
    QTest::newRow("note") << "note-agent"
                          << "Note Agent";
    QTest::newRow("code") << "code-agent"
                          << "Halvenor Code Assistant";
    QTest::newRow("words") << "data-analyst"
                           << "Data Analyst";
    QTest::newRow("one word") << "qa"
                              << "Qa";
    QTest::newRow("two dashes in a row") << "a--b"
                                         << "A  B";
    QTest::newRow("rest unchanged") << "sql-DBA"
                                    << "Sql DBA";
    QTest::newRow("trailing dash") << "x-"
                                   << "X ";
  }
  void displayNames() {
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(agentDisplayName(name), shown);
  }

  void newChatKeepsTheHeader() {
    Panel p;
    ChatSurfacePanel chat(p.containers(), false);
    p.f.chat->switchAgent(QStringLiteral("code-agent"));
    QCOMPARE(chat.headerTitle(), QStringLiteral("Halvenor Code Assistant"));
    QVERIFY(!chat.backButton()->isHidden());
    chat.newChatButton()->click();
    QCOMPARE(chat.headerTitle(), QStringLiteral("Halvenor Code Assistant"));
    QVERIFY(!chat.backButton()->isHidden());
    chat.backButton()->click();
    QCOMPARE(chat.headerTitle(), QStringLiteral("Halvenor AI Assistant"));
    QVERIFY(chat.backButton()->isHidden());
  }

  // ---- The picker ----------------------------------------------------------------------

  void filter_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("empty lists all") << "" << QStringList{"chat-agent", "research-agent", "qa"};
    QTest::newRow("by label") << "res" << QStringList{"research-agent"};
    QTest::newRow("capitals find the same") << QString("RESEARCH").toLower() << QStringList{"research-agent"};
    QTest::newRow("by description only") << "summarises" << QStringList{"research-agent"};
    QTest::newRow("a leading blank must occur") << " ai" << QStringList{"chat-agent"};
    QTest::newRow("the name is the label without a display name") << "qa" << QStringList{"qa"};
    QTest::newRow("none") << "zzz" << QStringList{};
  }
  void filter() {
    QFETCH(QString, query);
    QFETCH(QStringList, names);
    const QList<AgentInfo> agents{agent("chat-agent", "Halvenor AI", "General assistant"),
                                  agent("research-agent", "Research", "Searches the web and summarises sources"),
                                  agent("qa", "", "")};
    QStringList shown;
    for (const AgentInfo& a : filterAgents(agents, query)) shown << a.agentName;
    QCOMPARE(shown, names);
  }

  void pickerHighlight_data() {
    QTest::addColumn<QString>("chatAgent");  // "-" for none
    QTest::addColumn<QString>("ticked");     // "-" for none
    QTest::newRow("none selected: the general agent") << "-"
                                                      << "chat-agent";
    QTest::newRow("a listed agent") << "research-agent"
                                    << "research-agent";
    QTest::newRow("an agent that is not listed") << "ghost"
                                                 << "-";
  }
  void pickerHighlight() {
    QFETCH(QString, chatAgent);
    QFETCH(QString, ticked);
    Panel p;
    p.serveAgents();
    if (chatAgent != "-") p.f.chat->switchAgent(chatAgent);
    ChatSurfacePanel chat(p.containers(), false);
    chat.openPicker();
    QVERIFY(chat.picker());
    QTRY_VERIFY(std::holds_alternative<AgentsLoaded>(p.agents.state()));
    const AgentPickerModel* model = chat.picker()->model();
    QStringList current;
    for (int row = 0; row < model->rowCount(); ++row)
      if (model->index(row).data(AgentPickerModel::CurrentRole).toBool())
        current << model->index(row).data(AgentPickerModel::AgentNameRole).toString();
    QCOMPARE(current, ticked == "-" ? QStringList{} : QStringList{ticked});
    QCOMPARE(model->index(model->rowCount() - 1).data(AgentPickerModel::InitialRole).toString(), QStringLiteral("Q"));
  }

  void picking_data() {
    QTest::addColumn<QString>("pick");
    QTest::addColumn<bool>("newChat");
    QTest::newRow("the current agent") << "chat-agent" << false;
    QTest::newRow("another agent") << "research-agent" << true;
  }
  void picking() {
    QFETCH(QString, pick);
    QFETCH(bool, newChat);
    Panel p;
    p.serveAgents();
    p.f.chat->switchAgent(QStringLiteral("chat-agent"));
    p.f.answerWith({"Hello", "[DONE]{\"sessionId\":\"s1\"}"});
    ChatSurfacePanel chat(p.containers(), false);
    send(chat.chatWidget()->composer(), QStringLiteral("hi"));
    QTRY_VERIFY(!p.f.chat->getStateRepo().displayIndicator);
    QVERIFY(!p.f.chat->getStateRepo().messages->isEmpty());
    chat.openPicker();
    QTRY_VERIFY(std::holds_alternative<AgentsLoaded>(p.agents.state()));
    const AgentPickerModel* model = chat.picker()->model();
    int row = -1;
    for (int r = 0; r < model->rowCount(); ++r)
      if (model->agent(r).agentName == pick) row = r;
    QVERIFY(row >= 0);
    chat.picker()->pick(row);
    QCOMPARE(p.f.chat->getStateRepo().selectedAgentName, std::optional<QString>(pick));
    QCOMPARE(p.f.chat->getStateRepo().messages->isEmpty(), newChat);
    QVERIFY(!chat.pickerOpen());
    QCOMPARE(chat.shownSurface(), QStringLiteral("chat"));
  }

  // ---- The history surface -------------------------------------------------------------

  void selection_data() {
    QTest::addColumn<QStringList>("steps");  // hold <id>, toggle <id>, all, cancel, box
    QTest::addColumn<bool>("selectMode");
    QTest::addColumn<QStringList>("selected");
    const QStringList listed{"a", "b", "c"};
    QTest::newRow("a long press enters") << QStringList{"hold a"} << true << QStringList{"a"};
    QTest::newRow("a long press never deselects") << QStringList{"hold a", "hold a"} << true << QStringList{"a"};
    QTest::newRow("unticking the last leaves") << QStringList{"hold a", "toggle a"} << false << QStringList{};
    QTest::newRow("toggle adds") << QStringList{"hold a", "toggle b"} << true << QStringList{"a", "b"};
    QTest::newRow("the box with some ticks all") << QStringList{"hold a", "box"} << true << QStringList{"a", "b", "c"};
    QTest::newRow("the box with all clears and stays") << QStringList{"hold a", "all", "box"} << true << QStringList{};
    QTest::newRow("cancel") << QStringList{"hold a", "toggle b", "cancel"} << false << QStringList{};
  }
  void selection() {
    QFETCH(QStringList, steps);
    QFETCH(bool, selectMode);
    QFETCH(QStringList, selected);
    const QStringList listed{"a", "b", "c"};
    HistorySelection s;
    for (const QString& step : steps) {
      const QString id = step.section(' ', 1);
      if (step.startsWith("hold")) s.enter(id);
      if (step.startsWith("toggle")) s.toggle(id);
      if (step == "all") s.selectAll(listed);
      if (step == "box") s.clickBarBox(listed);
      if (step == "cancel") s.cancel();
    }
    QCOMPARE(s.selectMode, selectMode);
    QStringList actual(s.selected.begin(), s.selected.end());
    actual.sort();
    QCOMPARE(actual, selected);
  }

  void historyBarAndDeletions() {
    Panel p;
    ChatAgentsPanel& panel = p.make();
    panel.switchTo(1);
    ChatHistorySurface* history = panel.historySurface();
    QTRY_COMPARE(history->listView()->model()->rowCount(), 3);
    history->pressAndHold(QStringLiteral("s1"));
    QCOMPARE(history->countText(), QStringLiteral("1 selected"));
    history->barBox()->click();  // some selected: all
    QCOMPARE(history->countText(), QStringLiteral("3 selected"));
    QVERIFY(history->barBox()->isChecked());
    history->barBox()->click();  // all selected: none, select mode stays
    QCOMPARE(history->countText(), QStringLiteral("0 selected"));
    QVERIFY(history->selection().selectMode);
    QVERIFY(!history->deleteSelectedButton()->isEnabled());

    // A click in select mode ticks, never opens.
    const auto idAt = [history](int row) {
      return history->listView()->model()->index(row, 0).data(ChatHistoryListModel::SessionIdRole).toString();
    };
    QStringList picked{idAt(0), idAt(2)};
    picked.sort();
    history->clickRow(0);
    history->clickRow(2);
    QCOMPARE(panel.mode(), 1);
    QVERIFY(!p.f.chat->getStateRepo().sessionId);
    history->deleteSelectedButton()->click();
    QVERIFY(!history->selection().selectMode);  // cleared before the request answers
    QTRY_COMPARE(p.deleted.size(), 1);
    QStringList ids = p.deleted.first().split('+');
    ids.sort();
    QCOMPARE(ids, picked);

    // One row's bin: that session only, without asking.
    history->deleteOne(idAt(1));
    QTRY_COMPARE(p.deleted.last(), idAt(1));
  }

  void historyTimeLine_data() {
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("line");
    QTest::newRow("no end time") << QDateTime() << "";
    QTest::newRow("a morning") << QDateTime(QDate(2026, 3, 5), QTime(9, 7)) << "Mar 5, 09:07";
    QTest::newRow("an evening") << QDateTime(QDate(2025, 12, 14), QTime(21, 45)) << "Dec 14, 21:45";
  }
  void historyTimeLine() {
    QFETCH(QDateTime, end);
    QFETCH(QString, line);
    QCOMPARE(historySurfaceTimeLine(end), line);
  }

  void historyRowsShowTheirEndTime() {
    Panel p;
    ChatAgentsPanel& panel = p.make();
    panel.switchTo(1);
    ChatHistorySurface* history = panel.historySurface();
    QTRY_COMPARE(history->listView()->model()->rowCount(), 3);
    QStringList lines;
    for (int row = 0; row < 3; ++row) {
      const QString id =
          history->listView()->model()->index(row, 0).data(ChatHistoryListModel::SessionIdRole).toString();
      lines << id + "=" + history->timeLineOf(row);
    }
    const auto at = [](qint64 ms) {
      return QLocale().toString(QDateTime::fromMSecsSinceEpoch(ms).toLocalTime(), QStringLiteral("MMM d, HH:mm"));
    };
    lines.sort();
    QCOMPARE(lines, (QStringList{"s1=" + at(1'765'000'000'000), "s2=", "s3=" + at(1'765'100'000'000)}));
    // Nothing relative ("… ago") is left on the line.
    QVERIFY(!lines.join(' ').contains("ago"));
  }

  // The past chats with the keyboard alone: Tab from the rail's History reaches the list,
  // which lands on its first chat; Delete deletes it, Return reopens the current one.
  void pastChatsTakeTheKeyboard() {
    Panel p;
    ChatAgentsPanel& panel = p.make();
    panel.resize(460, 700);
    panel.show();
    panel.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    panel.switchTo(1);
    ChatHistorySurface* history = panel.historySurface();
    QTRY_COMPARE(history->listView()->model()->rowCount(), 3);
    QListView* list = history->listView();
    QVERIFY(tabOrder(&panel).contains(list));
    list->setFocus(Qt::TabFocusReason);
    QVERIFY(list->hasFocus());
    QCOMPARE(list->currentIndex().row(), 0);
    const auto idAt = [list](int row) {
      return list->model()->index(row, 0).data(ChatHistoryListModel::SessionIdRole).toString();
    };
    const QString first = idAt(0);
    QTest::keyClick(list, Qt::Key_Delete);
    QTRY_COMPARE(p.deleted, QStringList{first});
    p.f.server.canned("GET", "/api/v1/chat/session/{id}/messages",
                      FakeResponse::json(200, Json{{"content", Json::array()}}));
    QTest::keyClick(list, Qt::Key_Down);
    const QString chosen = list->currentIndex().data(ChatHistoryListModel::SessionIdRole).toString();
    QVERIFY(!chosen.isEmpty());
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_COMPARE(p.f.chat->getStateRepo().sessionId, std::optional<QString>(chosen));
  }

  void aClickOutsideSelectModeLeavesThenOpens() {
    Panel p;
    ChatAgentsPanel& panel = p.make();
    panel.switchTo(1);
    ChatHistorySurface* history = panel.historySurface();
    QTRY_COMPARE(history->listView()->model()->rowCount(), 3);
    p.f.server.canned("GET", "/api/v1/chat/session/{id}/messages",
                      FakeResponse::json(200, Json{{"content", Json::array()}}));
    const QString id = history->listView()->model()->index(2, 0).data(ChatHistoryListModel::SessionIdRole).toString();
    history->clickRow(2);
    QCOMPARE(panel.mode(), 0);
    QTRY_COMPARE(p.f.chat->getStateRepo().sessionId, std::optional<QString>(id));
  }

  void keyboardOnly() {
    Panel p;
    ChatAgentsPanel& panel = p.make();
    // The composer is the composer's own tests' business.
    panel.chatSurface()->chatWidget()->composer()->hide();
    panel.show();
    panel.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    QStringList names;
    for (QWidget* w : tabOrder(&panel)) names << accessibleName(w);
    // Header actions, the messages, the composer, then the rail.
    QVERIFY2(names.contains("Switch Agent") && names.contains("New Chat") && names.contains("History"),
             qPrintable(names.join(" | ")));
    const QList<KeyboardFinding> findings = auditKeyboard(&panel);
    QVERIFY2(findings.isEmpty(), qPrintable(report(findings)));
  }

  // ---- Theme switches --------------------------------------------------------------------

  // Built in one look, shown in the other after a switch: the header, its divider and
  // glyphs, the rail, the greeting and the history's pictures take the new look (they
  // once kept the colours they were built with).
  void aThemeSwitchReachesEveryPart_data() {
    QTest::addColumn<bool>("dark");  // the look after the switch
    QTest::newRow("light to dark") << true;
    QTest::newRow("dark to light") << false;
  }
  void aThemeSwitchReachesEveryPart() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::light() : AppTheme::dark());
    Panel p;
    p.serveAgents();
    ChatAgentsPanel& panel = p.make();
    panel.show();
    panel.switchTo(1);  // the history surface is made when first shown
    QTRY_COMPARE(panel.historySurface()->listView()->model()->rowCount(), 3);
    panel.historySurface()->pressAndHold(QStringLiteral("s1"));  // its selection bar shows
    panel.switchTo(0);
    panel.chatSurface()->openPicker();
    QTRY_VERIFY(panel.findChild<QFrame*>(QStringLiteral("pickerHeader")));

    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    QCoreApplication::processEvents();

    auto* header = panel.findChild<QFrame*>(QStringLiteral("chatHeader"));
    QVERIFY(header);
    QCOMPARE(header->palette().color(QPalette::Window), AppTheme::panelBg(dark));
    QCOMPARE(panel.findChild<QFrame*>(QStringLiteral("pickerHeader"))->palette().color(QPalette::Window),
             AppTheme::panelBg(dark));
    auto* rail = panel.findChild<QFrame*>(QStringLiteral("chatRail"));
    QVERIFY(rail);
    QVERIFY2(rail->styleSheet().contains(AppTheme::surface(dark).name(QColor::HexArgb)),
             qPrintable(rail->styleSheet()));
    ChatSurfacePanel* chat = panel.chatSurface();
    const QColor primary = AppTheme::primary(dark);
    QVERIFY(drawnIn(chat->backButton()->icon().pixmap(16), primary));
    QVERIFY(drawnIn(chat->switchAgentButton()->icon().pixmap(16), primary));
    QVERIFY(drawnIn(chat->newChatButton()->icon().pixmap(16), primary));
    QLabel* greeting = nullptr;
    for (QLabel* label : chat->findChildren<QLabel*>())
      if (label->text() == QLatin1String("How can I help you today?")) greeting = label;
    QVERIFY(greeting);
    QCOMPARE(greeting->palette().color(QPalette::WindowText).rgb(), AppTheme::onBg(dark).rgb());
    auto* bubble = panel.historySurface()->findChild<QLabel*>(QStringLiteral("historyEmptyIcon"));
    QVERIFY(bubble);
    QVERIFY(drawnIn(bubble->pixmap(), AppTheme::faint(dark)));
    QPushButton* remove = nullptr;
    for (QPushButton* button : panel.historySurface()->findChildren<QPushButton*>())
      if (button->text().startsWith(QLatin1String("Delete ("))) remove = button;
    QVERIFY(remove);
    QVERIFY(drawnIn(remove->icon().pixmap(16), AppTheme::danger(dark)));
  }

  // ---- Renders -------------------------------------------------------------------------

  void renders_data() { addLightAndDarkRows(); }
  void renders() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const QString suffix = dark ? "-dark" : "-light";
    Panel p;
    p.serveAgents();
    p.f.answerWith({"[STREAM_ID]st-1", "Here is the **short** version.", "[DONE]{\"sessionId\":\"s1\"}"});
    ChatAgentsPanel& panel = p.make();
    panel.show();
    send(panel.chatSurface()->chatWidget()->composer(), QStringLiteral("How do I read the header?"));
    QTRY_VERIFY(!p.f.chat->getStateRepo().displayIndicator);
    QVERIFY(saveRender(&panel, "side-panel-gallery", "chat" + suffix));

    panel.chatSurface()->openPicker();
    QTRY_VERIFY(std::holds_alternative<AgentsLoaded>(p.agents.state()));
    QCoreApplication::processEvents();
    QVERIFY(saveRender(&panel, "side-panel-gallery", "picker" + suffix));
    panel.chatSurface()->closePicker();

    panel.switchTo(1);
    QTRY_COMPARE(panel.historySurface()->listView()->model()->rowCount(), 3);
    QVERIFY(saveRender(&panel, "side-panel-gallery", "history" + suffix));
    panel.historySurface()->pressAndHold(QStringLiteral("s1"));
    panel.historySurface()->clickRowBox(QStringLiteral("s3"));
    QVERIFY(saveRender(&panel, "side-panel-gallery", "history-select" + suffix));

    p.meeting.selectGroup(board());
    QVERIFY(saveRender(&panel, "side-panel-gallery", "meeting-pending" + suffix));
    test::await(p.meeting.startFromPending(QStringLiteral("Spring pricing")));
    p.meetingClock.advance(BoardMeetingCubit::kPollMs);
    QTRY_VERIFY(std::holds_alternative<BoardMeetingRunning>(p.meeting.state()));
    QVERIFY(saveRender(&panel, "side-panel-gallery", "meeting-running" + suffix));
  }
};

HV_TEST_MAIN(ChatSidePanelTest)
#include "test_chat_side_panel.moc"
