// The agents board: its sections, filter chips, columns, clone snacks, the fallback
// editor, confirmed deletes that reload the board's project, and chatting with an agent.
#include "agents/agents_cubit.h"
#include "agents_board/agent_board_model.h"
#include "agents_board/agent_board_sections.h"
#include "agents_board/agent_board_view.h"
#include "agents_board/agent_detail_view.h"
#include "agents_board/agent_editor.h"
#include "agents_board/agent_editor_parts.h"
#include "agents_board/workspace_agents_panel.h"
#include "async_test.h"
#include "dialog_driver.h"
#include "fake_backend.h"
#include "gallery.h"
#include "keyboard_audit.h"
#include "projects/home_cubit.h"
#include "shared/ui/snack_bar_host.h"
#include "shared/ui/ws_filter_chip.h"
#include "shared/ui/ws_tab_shell.h"
#include "theme/app_theme.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

QCoro::Task<QString> token() { co_return QStringLiteral("tok"); }

AgentInfo agent(const QString& name, const QString& type, bool editable, std::optional<QString> project,
                bool builtin = false) {
  AgentInfo a;
  a.agentName = name;
  a.agentType = type;
  a.editable = editable;
  a.projectId = std::move(project);
  a.builtin = builtin;
  return a;
}

/// "Title: a,b | Title: c" for a list of sections.
QString describeSections(const QList<AgentBoardSection>& sections) {
  QStringList parts;
  for (const auto& s : sections) {
    QStringList names;
    for (const auto& a : s.agents) names << a.agentName;
    parts << s.title() + ": " + names.join(',');
  }
  return parts.join(" | ");
}

/// The service's list: a built-in, a platform service without the flag, the user's
/// project agent, a home template and a home agent that is not editable.
Json serviceAgents() {
  return Json::array({
      Json{{"agentName", "chat-agent"}, {"agentType", "builtin"}, {"builtin", true}, {"serviceOwner", "hv"}},
      Json{{"agentName", "code-agent"}, {"agentType", "builtin"}, {"builtin", true}},
      Json{{"agentName", "svc"}, {"agentType", "PLATFORM_SERVICE"}, {"displayName", "Search service"}},
      Json{{"agentName", "mine"},
           {"agentType", "user"},
           {"editable", true},
           {"projectId", "p1"},
           {"displayName", "My helper"},
           {"description", "Helps"}},
      Json{{"agentName", "tpl"},
           {"agentType", "user"},
           {"editable", true},
           {"projectId", "__default__"},
           {"displayName", "Writer"}},
      Json{{"agentName", "hidden"}, {"agentType", "LLM"}, {"editable", false}, {"projectId", "__default__"}},
  });
}

QStringList chipStates(WsTabShell* shell) {
  QStringList out;
  if (!shell->filterStrip()) return out;
  for (auto* chip : shell->filterStrip()->findChildren<WsFilterChipWidget*>())
    if (chip->isVisibleTo(shell)) out << chip->text() + (chip->isSelected() ? "*" : "");
  return out;
}

WsFilterChipWidget* chip(WsTabShell* shell, const QString& label) {
  for (auto* c : shell->filterStrip()->findChildren<WsFilterChipWidget*>())
    if (c->text() == label && c->isVisibleTo(shell)) return c;
  return nullptr;
}

bool shellShowsText(WsTabShell* shell, const QString& text) {
  for (QLabel* l : shell->findChildren<QLabel*>())
    if (l->isVisibleTo(shell) && l->text() == text) return true;
  return false;
}

}  // namespace

class AgentsBoardTest : public QObject {
  Q_OBJECT
  FakeBackend* server_ = nullptr;
  AgentsCubit* agents_ = nullptr;
  HomeCubit* home_ = nullptr;

  /// A board of `projectId` shown and loaded from the service list.
  std::unique_ptr<WorkspaceAgentsPanel> board(const QString& projectId, std::function<void(QString)> chat = {},
                                              Observable<int>* trigger = nullptr) {
    auto panel = std::make_unique<WorkspaceAgentsPanel>(AgentsBoardArgs{
        .projectId = projectId, .addTrigger = trigger, .agents = agents_, .home = home_, .switchAgent = chat});
    panel->resize(900, 700);
    panel->show();
    [&] { QVERIFY(QTest::qWaitFor([&] { return std::holds_alternative<AgentsLoaded>(agents_->state()); })); }();
    return panel;
  }

 private slots:
  void init() {
    server_ = new FakeBackend(std::nullopt, this);
    QVERIFY(server_->isListening());
    server_->canned("GET", "/api/v1/agents", FakeResponse::json(200, serviceAgents()));
    agents_ = new AgentsCubit(token, this);
    home_ = new HomeCubit({}, this);
  }
  void cleanup() {
    closeOpenDialogs();
    delete agents_;
    delete home_;
    delete server_;
  }

  void sections_data() {
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<QString>("expected");
    QTest::newRow("home board: no templates, every non-platform agent is yours")
        << "__default__"
        << "Platform: b1,b2 | Your agents: svc,mine,tpl,hidden,loose";
    QTest::newRow("project board: editable home agents are templates, the rest hidden")
        << "p1"
        << "Platform: b1,b2 | Your agents: svc,mine,loose | Templates: tpl";
  }
  void sections() {
    QFETCH(QString, projectId);
    const QList<AgentInfo> list = {agent("b1", "LLM", false, {}, /*builtin=*/true),
                                   agent("b2", "builtin", false, {}),
                                   agent("svc", "PLATFORM_SERVICE", false, {}),
                                   agent("mine", "user", true, QStringLiteral("p1")),
                                   agent("tpl", "user", true, QStringLiteral("__default__")),
                                   agent("hidden", "user", false, QStringLiteral("__default__")),
                                   agent("loose", "user", true, std::nullopt)};
    QTEST(describeSections(buildAgentSections(list, projectId)), "expected");
  }

  void typesSortByCharacterCode() {
    const QList<AgentInfo> list = {agent("a", "user", false, {}), agent("b", "LLM", false, {}),
                                   agent("c", "builtin", false, {}), agent("d", "PLATFORM_SERVICE", false, {}),
                                   agent("e", "user", false, {})};
    QCOMPARE(agentTypesOf(list), QStringList({"LLM", "PLATFORM_SERVICE", "builtin", "user"}));
    QCOMPARE(filterAgents(list, QStringLiteral("User")).size(), 0);  // case counts
    QCOMPARE(filterAgents(list, QStringLiteral("user")).size(), 2);
  }

  void modelPassesTheTesterAndMarksHubIcons() {
    AgentBoardModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<AgentInfo> list;
    for (const auto& j : serviceAgents()) list << AgentInfo::fromJson(j);
    model.setAgents(list, QStringLiteral("p1"));
    QCOMPARE(model.rowCount(), 5);  // "hidden" is in no section
    QStringList hub;
    for (int r = 0; r < model.rowCount(); ++r)
      if (model.index(r).data(AgentBoardModel::HubIconRole).toBool()) hub << model.agentAt(r).agentName;
    QCOMPARE(hub, QStringList({"svc"}));
    QCOMPARE(model.index(4).data(AgentBoardModel::TemplateRole).toBool(), true);
    QCOMPARE(model.sectionOf(4), 2);
    model.setAgents({}, QStringLiteral("p1"));
    QCOMPARE(model.rowCount(), 0);
  }

  void columns_data() {
    QTest::addColumn<int>("gridWidth");
    QTest::addColumn<int>("columns");
    QTest::newRow("under 480: one") << 479 << 1;
    QTest::newRow("480: two") << 480 << 2;
    QTest::newRow("1440: six") << 1440 << 6;
    QTest::newRow("wider: still six") << 2400 << 6;
    QTest::newRow("tiny: one") << 30 << 1;
  }
  void columns() {
    QFETCH(int, gridWidth);
    QTEST(agentGridColumns(gridWidth), "columns");
    AgentBoardModel model;
    QList<AgentInfo> list;
    for (int i = 0; i < 9; ++i) list << agent(QString("a%1").arg(i), "user", true, QStringLiteral("p1"));
    model.setAgents(list, QStringLiteral("p1"));
    AgentBoardView view;
    view.setModel(&model);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(gridWidth + AgentBoardView::kPadLeft + AgentBoardView::kPadRight, 600);
    view.show();
    QTEST(view.columns(), "columns");
    // Round-robin: the first row reads in list order, left to right.
    const int cols = view.columns();
    for (int i = 1; i < std::min(cols, 9); ++i) QVERIFY(view.cardRect(i).left() > view.cardRect(i - 1).left());
    if (cols < 9) QCOMPARE(view.cardRect(cols).left(), view.cardRect(0).left());
  }

  void boardSectionsAndHiddenAgents_data() {
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("home") << "__default__" << QStringList{"Platform", "Your agents"};
    QTest::newRow("project") << "p1" << QStringList{"Platform", "Your agents", "Templates"};
  }
  void boardSectionsAndHiddenAgents() {
    QFETCH(QString, projectId);
    auto panel = board(projectId);
    _AgentsBoard* b = panel->board();
    QStringList titles;
    for (const auto& s : b->model()->sections()) titles << s.title();
    QTEST(titles, "titles");
    QCOMPARE(b->shell()->currentView(), WsTabShell::View::body);
    QCOMPARE(server_->requests().first().target, QByteArray("/api/v1/agents?projectId=") + projectId.toUtf8());
  }

  void onlyHiddenAgentsLeaveAnEmptyAreaWithoutTexts() {
    server_->canned(
        "GET", "/api/v1/agents",
        FakeResponse::json(200, Json::array({Json{{"agentName", "chat-agent"}, {"projectId", "__default__"}},
                                             Json{{"agentName", "code-agent"}, {"projectId", "__default__"}},
                                             Json{{"agentName", "h"}, {"projectId", "__default__"}}})));
    auto panel = board("p1");
    _AgentsBoard* b = panel->board();
    QCOMPARE(b->model()->rowCount(), 0);
    QCOMPARE(b->shell()->currentView(), WsTabShell::View::body);
    QVERIFY(!shellShowsText(b->shell(), "No agents yet."));
  }

  void chipsSortToggleAndStaleFilter() {
    auto panel = board("p1");
    _AgentsBoard* b = panel->board();
    WsTabShell* shell = b->shell();
    // Types read as words; the filter still compares the wire value.
    QCOMPARE(chipStates(shell), QStringList({"all*", "LLM", "Platform service", "Builtin", "User"}));
    chip(shell, "User")->click();
    QCOMPARE(chipStates(shell), QStringList({"all", "LLM", "Platform service", "Builtin", "User*"}));
    QCOMPARE(b->model()->rowCount(), 2);  // mine, tpl
    chip(shell, "User")->click();         // the selected chip again clears the filter
    QCOMPARE(chipStates(shell).first(), QStringLiteral("all*"));
    chip(shell, "User")->click();
    // The filter's last agents go away on a reload: no chip selected, the filter's empty texts.
    server_->canned(
        "GET", "/api/v1/agents",
        FakeResponse::json(200, Json::array({Json{{"agentName", "svc"}, {"agentType", "PLATFORM_SERVICE"}}})));
    await(agents_->init("p1"));
    QCOMPARE(chipStates(shell), QStringList({"all", "Platform service", "Builtin"}));
    QCOMPARE(shell->currentView(), WsTabShell::View::empty);
    QVERIFY(shellShowsText(shell, "No agents match your search."));
    QVERIFY(shellShowsText(shell, "Try a different filter."));
    chip(shell, "all")->click();
    QCOMPARE(shell->currentView(), WsTabShell::View::body);
  }

  void cardControlsAreHitTested() {
    auto panel = board("p1");
    AgentBoardView* view = panel->board()->view();
    QVERIFY(view);
    AgentBoardModel* model = panel->board()->model();
    const auto rowOf = [&](const QString& name) {
      for (int r = 0; r < model->rowCount(); ++r)
        if (model->agentAt(r).agentName == name) return r;
      return -1;
    };
    using C = AgentBoardView::Control;
    // Platform: chat only; yours: edit, chat and ✕ (editable); template: Use only.
    QVERIFY(!view->controlRect(rowOf("chat-agent"), C::chat).isEmpty());
    QVERIFY(view->controlRect(rowOf("chat-agent"), C::edit).isEmpty());
    QVERIFY(view->controlRect(rowOf("chat-agent"), C::remove).isEmpty());
    QVERIFY(view->controlRect(rowOf("svc"), C::remove).isEmpty());
    QVERIFY(!view->controlRect(rowOf("svc"), C::edit).isEmpty());  // edit shows on every "Your agents" card
    QVERIFY(!view->controlRect(rowOf("mine"), C::remove).isEmpty());
    QVERIFY(!view->controlRect(rowOf("tpl"), C::use).isEmpty());
    QVERIFY(view->controlRect(rowOf("tpl"), C::chat).isEmpty());
    QSignalSpy opened(view, &AgentBoardView::openRequested);
    QSignalSpy chats(view, &AgentBoardView::chatRequested);
    const int top = view->verticalScrollBar()->value();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->controlRect(rowOf("mine"), C::chat).center() - QPoint(0, top));
    QCOMPARE(chats.size(), 1);
    QCOMPARE(opened.size(), 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cardRect(rowOf("mine")).topLeft() + QPoint(40, 40));
    QCOMPARE(opened.size(), 1);
    QVERIFY(QTest::qWaitFor([&] { return panel->board()->detail() != nullptr; }));
    QCOMPARE(panel->board()->shell()->currentView(), WsTabShell::View::detail);
  }

  void chatSwitchesTheAgentAndClosesTheDetail() {
    QStringList switched;
    auto panel = board("p1", [&](QString name) { switched << name; });
    _AgentsBoard* b = panel->board();
    b->select(AgentInfo::fromJson(serviceAgents()[3]));
    QVERIFY(b->detail());
    QVERIFY(b->detail()->findChild<QWidget*>("AgentDetailEdit"));
    qobject_cast<QAbstractButton*>(b->detail()->findChild<QWidget*>("AgentDetailChat"))->click();
    QCOMPARE(switched, QStringList({"mine"}));
    QVERIFY(std::get<AgentsLoaded>(agents_->state()).selected.has_value());
    QCOMPARE(std::get<AgentsLoaded>(agents_->state()).selected->agentName, QStringLiteral("mine"));
    QVERIFY(QTest::qWaitFor([&] { return b->shell()->currentView() == WsTabShell::View::body; }));
  }

  void cloneSnacks_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("snack");
    QTest::addColumn<bool>("danger");
    QTest::newRow("copied") << 200 << "Writer added to project" << false;
    QTest::newRow("failed") << 500 << "Clone failed: Failed to clone agent (HTTP 500)" << true;
  }
  void cloneSnacks() {
    QFETCH(int, status);
    server_->canned("POST", "/api/v1/agents/user/tpl/clone", FakeResponse::json(status, Json{{"agentName", "tpl-2"}}));
    auto panel = board("p1");
    _AgentsBoard* b = panel->board();
    const int lists = server_->requestCount("GET", "/api/v1/agents?projectId=p1");
    b->cloneTemplate(AgentInfo::fromJson(serviceAgents()[4]));
    QVERIFY(QTest::qWaitFor([&] { return !b->snacks()->currentText().isEmpty(); }));
    QTEST(b->snacks()->currentText(), "snack");
    QTEST(b->snacks()->fill().has_value(), "danger");
    QCOMPARE(server_->requests().last().target.startsWith("/api/v1/agents"), true);
    // A copy reloads the project's list; a failure leaves it.
    QCOMPARE(server_->requestCount("GET", "/api/v1/agents?projectId=p1") - lists, status == 200 ? 1 : 0);
  }

  void editFallsBackToTheCardsRecordWithTheLoadError() {
    server_->canned("GET", "/api/v1/agents/user/mine", FakeResponse::json(503, Json::object()));
    auto panel = board("p1");
    _AgentsBoard* b = panel->board();
    b->_editAgent(AgentInfo::fromJson(serviceAgents()[3]));
    QVERIFY(QTest::qWaitFor([&] { return b->editor() != nullptr; }));
    _AgentEditor* editor = b->editor();
    QCOMPARE(editor->step(), _AgentEditor::_EditorStep::edit);
    QCOMPARE(editor->findChild<QLineEdit*>("AgentName")->text(), QStringLiteral("mine"));
    QCOMPARE(editor->findChild<QPlainTextEdit*>("AgentDescription")->toPlainText(), QStringLiteral("Helps"));
    QVERIFY(editor->errorText().contains("Failed to load agent (HTTP 503)"));
    QCOMPARE(b->editing().value_or(""), QStringLiteral("mine"));
  }

  void deleteAsksFirstAndReloadsTheBoardsProject_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("deletes");
    QTest::newRow("cancel") << "Cancel" << 0;
    QTest::newRow("delete") << "Delete" << 1;
  }
  void deleteAsksFirstAndReloadsTheBoardsProject() {
    QFETCH(QString, answer);
    QFETCH(int, deletes);
    server_->canned("DELETE", "/api/v1/agents/user/tpl", FakeResponse::json(200, Json{{"deleted", true}}));
    // The board of p1 deletes an agent owned by the home project.
    auto panel = board("p1");
    _AgentsBoard* b = panel->board();
    const int lists = server_->requestCount("GET", "/api/v1/agents?projectId=p1");
    b->deleteAgent(AgentInfo::fromJson(serviceAgents()[4]));
    ChoiceDialog* dialog = waitForChoice("Delete Agent?");
    QVERIFY(dialog);
    QVERIFY(labelTexts(dialog).join('\n').contains("Delete \"Writer\"? This cannot be undone."));
    QVERIFY(press(dialog, answer));
    if (deletes) {
      QVERIFY(QTest::qWaitFor([&] { return server_->requestCount("GET", "/api/v1/agents?projectId=p1") > lists; }));
      QCOMPARE(server_->requestCount("GET", "/api/v1/agents?projectId=__default__"), 0);
    } else {
      QTest::qWait(50);
    }
    QCOMPARE(server_->requestCount("DELETE", "/api/v1/agents/user/tpl"), deletes);
  }

  void aFailedDeleteSaysWhy() {
    server_->canned("DELETE", "/api/v1/agents/user/tpl", FakeResponse::json(500, Json::object()));
    auto panel = board("p1");
    _AgentsBoard* b = panel->board();
    const int lists = server_->requestCount("GET", "/api/v1/agents?projectId=p1");
    b->deleteAgent(AgentInfo::fromJson(serviceAgents()[4]));
    ChoiceDialog* dialog = waitForChoice("Delete Agent?");
    QVERIFY(dialog);
    QVERIFY(press(dialog, "Delete"));
    QVERIFY(QTest::qWaitFor([&] { return !b->snacks()->currentText().isEmpty(); }));
    QVERIFY2(b->snacks()->currentText().startsWith("Delete failed: "), qPrintable(b->snacks()->currentText()));
    QVERIFY2(b->snacks()->currentText().contains("500"), qPrintable(b->snacks()->currentText()));
    QVERIFY(b->snacks()->fill().has_value());
    // The list stays as it was: nothing reloaded.
    QCOMPARE(server_->requestCount("GET", "/api/v1/agents?projectId=p1"), lists);
  }

  void addTriggerOpensANewEditorAndKeepsAnOpenOne() {
    Observable<int> trigger(0);
    server_->canned("GET", "/api/v1/agents/user/mine",
                    FakeResponse::json(200, Json{{"name", "mine"}, {"instruction", "Be kind"}}));
    auto panel = board("p1", {}, &trigger);
    _AgentsBoard* b = panel->board();
    trigger.set(1);
    QVERIFY(b->editor());
    QCOMPARE(b->editor()->step(), _AgentEditor::_EditorStep::describe);
    QCOMPARE(b->editing().value_or(""), QStringLiteral("new"));
    b->editor()->findChild<QAbstractButton*>("AgentDescribeClose")->click();
    QVERIFY(!b->editor());
    b->_editAgent(AgentInfo::fromJson(serviceAgents()[3]));
    QVERIFY(QTest::qWaitFor([&] { return b->editor() != nullptr; }));
    QPointer<_AgentEditor> open = b->editor();
    trigger.set(2);
    // The same editor, still in its edit step, now a new draft.
    QCOMPARE(b->editor(), open.data());
    QCOMPARE(open->step(), _AgentEditor::_EditorStep::edit);
    QCOMPARE(open->findChild<QPlainTextEdit*>("AgentInstruction")->toPlainText(), QStringLiteral("Be kind"));
    QVERIFY(!open->findChild<QLineEdit*>("AgentName")->isReadOnly());
  }

  void rendersAndWorksFromTheKeyboard_data() { addLightAndDarkRows(); }
  void rendersAndWorksFromTheKeyboard() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    const QString suffix = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
    server_->canned(
        "GET", "/api/v1/agents/user/available-tools",
        FakeResponse::json(
            200,
            Json::array(
                {Json{{"key", "web"}, {"displayName", "Web search"}, {"category", "research"}, {"available", true}},
                 Json{{"key", "sh"}, {"displayName", "Sandbox"}, {"category", "code"}, {"available", false}}})));
    server_->canned("GET", "/api/v1/agents/user/mine",
                    FakeResponse::json(200, Json{{"name", "mine"},
                                                 {"description", "Helps"},
                                                 {"instruction", "You help with the shop."},
                                                 {"contextScopes", Json::array({"PLANS"})},
                                                 {"toolNames", Json::array({"web"})}}));
    Observable<int> trigger(0);
    auto panel = board("p1", {}, &trigger);
    panel->setAutoFillBackground(true);
    panel->resize(1000, 640);
    _AgentsBoard* b = panel->board();
    QVERIFY(saveRender(panel.get(), "agents-gallery", "board" + suffix));
    panel->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    const auto findings = auditKeyboard(panel.get());
    QVERIFY2(findings.isEmpty(), qPrintable(report(findings)));
    // Tab goes from the last chip to the cards.
    chip(b->shell(), "User")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(b->view()));
    // Return on the current card opens its detail; Escape goes back.
    b->view()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(b->view(), Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([&] { return b->detail() != nullptr; }));
    QVERIFY(b->detail()->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([&] { return b->detail() == nullptr; }));
    b->select(AgentInfo::fromJson(serviceAgents()[3]));
    QVERIFY(saveRender(panel.get(), "agents-gallery", "detail" + suffix));
    b->select(std::nullopt);
    b->_editAgent(AgentInfo::fromJson(serviceAgents()[3]));
    QVERIFY(QTest::qWaitFor([&] { return b->editor() && b->editor()->availableTools().size() == 2; }));
    QVERIFY(saveRender(panel.get(), "agents-gallery", "editor" + suffix));
    panel->resize(1000, 1000);  // the whole form in view, so every focus ring can be seen
    const auto editorFindings = auditKeyboard(b->editor());
    QVERIFY2(editorFindings.isEmpty(), qPrintable(report(editorFindings)));
    b->editor()->findChild<QAbstractButton*>("AgentEditorClose")->click();
    trigger.set(1);
    QVERIFY(saveRender(panel.get(), "agents-gallery", "describe" + suffix));
  }

  // Agent fields and the service's error messages are outside text: a label shows them as
  // written, markup included, and never as rich text (an image tag would read a file).
  void outsideTextShowsAsWritten() {
    const QString markup = QStringLiteral("<b>x</b><img src=/etc/hostname>");
    AgentInfo agent;
    agent.agentName = QStringLiteral("a<i>b</i>");
    agent.displayName = markup;
    agent.description = markup;
    agent.serviceOwner = markup;
    _AgentDetailView detail(agent, {}, {}, {});
    _ErrorBanner banner({});
    banner.setMessage(markup);
    int shown = 0;
    for (const QWidget* top : {static_cast<QWidget*>(&detail), static_cast<QWidget*>(&banner)}) {
      for (const QLabel* label : top->findChildren<QLabel*>()) {
        if (!label->text().contains(u'<')) continue;
        ++shown;
        QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text()));
      }
    }
    QVERIFY(shown >= 4);
  }
};

HV_TEST_MAIN(AgentsBoardTest)
#include "test_agents_board.moc"
