// The group builder: the order of its checks, the rounds stepper, templates, the agents
// to pick from (tap, drop, search), the members' order, topics and tags through their
// dialogs, and the bodies a save sends for a new and an edited group.
#include "agents/agents_cubit.h"
#include "dialog_driver.h"
#include "fake_backend.h"
#include "keyboard_audit.h"
#include "meeting_rig.h"
#include "meetings/agent_drag.h"
#include "meetings/agent_group_cubit.h"
#include "meetings/group_builder_panel.h"
#include "notes/ui/tag_widgets.h"
#include "shared/ui/card_dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

QCoro::Task<QString> token() { co_return QStringLiteral("tok-builder"); }

const QByteArray kAgents =
    R"([{"agentName":"qa-agent","editable":true},
        {"agentName":"writer","description":"Writes the QA report","editable":true},
        {"agentName":"ops","displayName":"QA lead","editable":true},
        {"agentName":"platform-qa","description":"qa","editable":false}])";

Json groupReply(const QString& id, const QString& name) {
  return Json{{"groupId", id.toStdString()}, {"name", name.toStdString()}, {"memberAgentNames", {"qa-agent"}}};
}

/// Answers the open dialog titled `title` with `text` and the button `button`.
void answerLine(const QString& title, const QString& text, const QString& button) {
  CardDialog* found = nullptr;
  QVERIFY(QTest::qWaitFor(
      [&] {
        for (CardDialog* d : openDialogs<CardDialog>())
          if (d->findChild<QLineEdit*>(QStringLiteral("DialogField"))) found = d;
        return found != nullptr;
      },
      3000));
  Q_UNUSED(title);
  found->findChild<QLineEdit*>(QStringLiteral("DialogField"))->setText(text);
  if (button == "Enter")
    QTest::keyClick(found->findChild<QLineEdit*>(QStringLiteral("DialogField")), Qt::Key_Return);
  else
    QVERIFY(press(found, button));
  QTRY_VERIFY(openDialogs<CardDialog>().isEmpty());
  QCoreApplication::processEvents();
}

struct BuilderRig {
  FakeBackend server{QStringLiteral("tok-builder")};
  AgentsCubit agents{token};
  AgentGroupCubit groups;
  std::optional<AgentGroup> saved;
  int backs = 0;
  std::unique_ptr<GroupBuilderPanel> builder;

  explicit BuilderRig(std::optional<AgentGroup> group = std::nullopt, bool saveFails = false) {
    server.canned("GET", "/api/v1/agents", FakeResponse::text(200, kAgents, "application/json"));
    const int status = saveFails ? 500 : 200;
    server.canned("POST", "/api/v1/groups", FakeResponse::json(status, groupReply("g-new", "Board")));
    server.canned("PUT", "/api/v1/groups/g1", FakeResponse::json(status, groupReply("g1", "Board")));
    builder =
        std::make_unique<GroupBuilderPanel>(GroupBuilderArgs{.group = std::move(group),
                                                             .onBack = [this] { ++backs; },
                                                             .onSaved = [this](const AgentGroup& g) { saved = g; },
                                                             .projectId = QStringLiteral("p1"),
                                                             .groups = &groups,
                                                             .agents = &agents});
    // The agents load once the builder shows.
    QTRY_VERIFY(std::holds_alternative<AgentsLoaded>(agents.state()));
  }

  QStringList messages;
  void submit() {
    QSignalSpy shown(builder.get(), &GroupBuilderPanel::messageShown);
    QSignalSpy done(builder.get(), &GroupBuilderPanel::saveFinished);
    builder->saveButton()->click();
    for (const auto& args : shown) messages << args[0].toString();
    if (shown.isEmpty()) QVERIFY(done.wait(5000));
  }
};

AgentGroup stored() {
  AgentGroup g = groupOf(3);
  g.groupId = "g1";
  g.name = "Board";
  g.description = "Old words";
  g.memberAgentNames = {"qa-agent", "writer", "ops"};
  g.discussionRounds = 4;
  g.tags = {"pricing"};
  g.savedTopics = {"Q3"};
  return g;
}

}  // namespace

class GroupBuilderTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { closeOpenDialogs(); }

  void validationOrder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("member");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank name with members") << "   " << true << "Group name is required";
    QTest::newRow("no members") << "Board" << false << "Add at least one agent to the group";
  }
  void validationOrder() {
    QFETCH(QString, name);
    QFETCH(bool, member);
    BuilderRig rig;
    rig.builder->nameField()->setText(name);
    if (member) rig.builder->addMember("qa-agent");
    rig.submit();
    QCOMPARE(rig.messages.size(), 1);
    QTEST(rig.messages.first(), "message");
    QVERIFY(rig.server.requestsTo("/api/v1/groups").isEmpty());
    QCOMPARE(rig.builder->nameField()->text(), name);  // fields stay as they were
  }

  void roundsStayWithinBounds() {
    BuilderRig rig;
    _RoundsSpinner* s = rig.builder->roundsSpinner();
    QCOMPARE(rig.builder->rounds(), 2);
    s->minusButton()->click();
    QCOMPARE(rig.builder->rounds(), 1);
    QVERIFY(!s->minusButton()->isEnabled());
    s->minusButton()->click();
    QCOMPARE(rig.builder->rounds(), 1);
    for (int i = 0; i < 6; ++i) s->plusButton()->click();
    QCOMPARE(rig.builder->rounds(), 5);
    QVERIFY(!s->plusButton()->isEnabled());
  }

  void templates() {
    BuilderRig rig;
    QCOMPARE(rig.builder->templateNames(), (QStringList{"Strategy Board", "Code Review Panel", "Research Team"}));
    rig.builder->nameField()->setText("Typed");
    rig.builder->applyTemplate(1);
    QCOMPARE(rig.builder->nameField()->text(), QStringLiteral("Typed"));
    QCOMPARE(rig.builder->descriptionField()->toPlainText(),
             QStringLiteral("Reviews code quality and architecture decisions"));
    QCOMPARE(rig.builder->rounds(), 2);
    QVERIFY(rig.builder->members().isEmpty());
    BuilderRig editing(stored());
    QVERIFY(editing.builder->templateNames().isEmpty());
    QCOMPARE(editing.builder->titleText(), QStringLiteral("Edit Group"));
    QCOMPARE(editing.builder->rounds(), 4);
  }

  void oneAgentByTapThenDrop() {
    BuilderRig rig;
    QCOMPARE(rig.builder->shownAgents(), (QStringList{"qa-agent", "writer", "ops"}));
    rig.builder->agentChips().first()->click();
    QCOMPARE(rig.builder->members(), QStringList{"qa-agent"});
    QCOMPARE(rig.builder->shownAgents(), (QStringList{"writer", "ops"}));
    // The same agent dropped on the members area is not added twice.
    AgentInfo qa;
    qa.agentName = "qa-agent";
    QMimeData data;
    setAgentPayload(data, qa);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rig.builder->membersArea(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rig.builder->membersArea(), &drop);
    QCOMPARE(rig.builder->members(), QStringList{"qa-agent"});
    // Another one dropped joins.
    AgentInfo ops;
    ops.agentName = "ops";
    QMimeData more;
    setAgentPayload(more, ops);
    QDragEnterEvent enter2(QPoint(5, 5), Qt::CopyAction, &more, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rig.builder->membersArea(), &enter2);
    QDropEvent drop2(QPointF(5, 5), Qt::CopyAction, &more, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(rig.builder->membersArea(), &drop2);
    QCOMPARE(rig.builder->members(), (QStringList{"qa-agent", "ops"}));
  }

  void keyboardAddKeepsTheKeyboardOnTheChips() {
    BuilderRig rig;
    rig.builder->show();
    QApplication::setActiveWindow(rig.builder.get());
    QVERIFY(QTest::qWaitForWindowActive(rig.builder.get()));
    rig.builder->agentChips().first()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(rig.builder->members(), QStringList{"qa-agent"});
    auto* chip = qobject_cast<_AgentChip*>(QApplication::focusWidget());
    QVERIFY(chip);
    QCOMPARE(chip->agent().agentName, QStringLiteral("writer"));
    // Tab goes on through the chips, then to the member row.
    QTest::keyClick(chip, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("member-qa-agent"));
  }

  void searchQA() {
    BuilderRig rig;
    QTest::keyClicks(rig.builder->searchField(), "QA");
    // The name and the description match; the label alone does not; platform agents never show.
    QCOMPARE(rig.builder->shownAgents(), (QStringList{"qa-agent", "writer"}));
    rig.builder->searchField()->setText("zzz");
    QCOMPARE(rig.builder->noAgentsLine(), QStringLiteral("No agents match"));
  }

  void firstOfThreeToTheEnd() {
    BuilderRig rig;
    for (const char* n : {"qa-agent", "writer", "ops"}) rig.builder->addMember(n);
    rig.builder->moveMember(0, 3);
    QCOMPARE(rig.builder->members(), (QStringList{"writer", "ops", "qa-agent"}));
    // From the keyboard: Alt+Up on the last row moves it up one.
    QWidget* row = rig.builder->membersArea()->findChild<QWidget*>("member-qa-agent");
    QVERIFY(row);
    QTest::keyClick(row, Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(rig.builder->members(), (QStringList{"writer", "qa-agent", "ops"}));
  }

  void tagsTypedTwice() {
    BuilderRig rig;
    rig.builder->show();
    for (int i = 0; i < 2; ++i) {
      rig.builder->addTagButton()->click();
      answerLine("Add Tag", " Backend ", i == 0 ? "Add" : "Enter");
    }
    QCOMPARE(rig.builder->tags(), QStringList{"backend"});
    rig.builder->addTopicButton()->click();
    answerLine("Add Topic Template", "  Plan the next sprint ", "Add");
    rig.builder->addTopicButton()->click();
    answerLine("Add Topic Template", "ignored", "Cancel");
    QCOMPARE(rig.builder->savedTopics(), QStringList{"Plan the next sprint"});
  }

  void bodies_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("new group keeps the omissions")
        << false
        << QByteArray(R"({"name":"Board","memberAgentNames":["qa-agent"],"discussionRounds":2,"autoTrigger":false,)"
                      R"("projectId":"p1"})");
    QTest::newRow("edit clears description and tags")
        << true
        << QByteArray(R"({"name":"Board","description":"","memberAgentNames":["qa-agent","writer","ops"],)"
                      R"("discussionRounds":4,"autoTrigger":false,"savedTopics":[],"tags":[]})");
  }
  void bodies() {
    QFETCH(bool, editing);
    BuilderRig rig(editing ? std::optional(stored()) : std::nullopt);
    if (editing) {
      rig.builder->descriptionField()->clear();
      rig.builder->removeTag("pricing");
      rig.builder->removeTopic("Q3");
    } else {
      rig.builder->nameField()->setText(" Board ");
      rig.builder->descriptionField()->setPlainText("   ");
      rig.builder->addMember("qa-agent");
    }
    rig.submit();
    const QString path = editing ? QStringLiteral("/api/v1/groups/g1") : QStringLiteral("/api/v1/groups");
    QCOMPARE(rig.server.requestsTo(path).size(), 1);
    QTEST(rig.server.requestsTo(path).first().body, "body");
    QVERIFY(rig.saved);
  }

  void failedSaveStaysOpen() {
    BuilderRig rig(std::nullopt, /*saveFails=*/true);
    rig.builder->nameField()->setText("Board");
    rig.builder->addMember("qa-agent");
    rig.submit();
    QVERIFY(!rig.saved);
    QVERIFY(rig.messages.isEmpty());
    QVERIFY(rig.builder->saveButton()->isEnabled());
    QCOMPARE(rig.builder->saveButton()->text(), QStringLiteral("Save Group"));
    QCOMPARE(rig.builder->members(), QStringList{"qa-agent"});
    QCOMPARE(rig.builder->nameField()->text(), QStringLiteral("Board"));
  }
};

HV_TEST_MAIN(GroupBuilderTest)
#include "test_group_builder.moc"
