// What the groups tab and the group builder decide, without widgets: grid columns, the
// live cards' texts, status chips, drag titles, reloads, and the builder's checks,
// templates, search, order, tags and the bodies it saves.
#include "meeting_rig.h"
#include "meetings/groups_rules.h"
#include "shared/ui/masonry_view.h"

#include <QtTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

AgentInfo agent(const QString& name, const QString& description = {}, const QString& label = {}, bool editable = true) {
  AgentInfo a;
  a.agentName = name;
  if (!description.isEmpty()) a.description = description;
  if (!label.isEmpty()) a.displayName = label;
  a.editable = editable;
  return a;
}

QString columnsText(const QList<QList<int>>& columns) {
  QStringList out;
  for (const QList<int>& c : columns) {
    QStringList items;
    for (int i : c) items << QString::number(i + 1);
    out << QStringLiteral("{") + items.join(QLatin1Char(',')) + QStringLiteral("}");
  }
  return out.join(QStringLiteral(", "));
}

}  // namespace

class GroupsRulesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  void columns_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("meetings");
    QTest::newRow("479") << 479 << 2 << 1;
    QTest::newRow("480") << 480 << 2 << 2;
    QTest::newRow("very narrow") << 90 << 1 << 1;
    QTest::newRow("nothing") << 0 << 1 << 1;
    QTest::newRow("wide") << 1210 << 6 << 5;
  }
  void columns() {
    QFETCH(int, width);
    QFETCH(int, groups);
    QFETCH(int, meetings);
    QCOMPARE(MasonryView::columnCount(width, kGroupColumnWidth), groups);
    QCOMPARE(MasonryView::columnCount(width, kMeetingColumnWidth), meetings);
  }

  void fiveGroupsInThreeColumns() {
    QCOMPARE(columnsText(MasonryView::columnsOf(5, 3)), QStringLiteral("{1,4}, {2,5}, {3}"));
    QCOMPARE(columnsText(MasonryView::columnsOf(2, 4)), QStringLiteral("{1}, {2}, {}, {}"));
  }

  void liveCard_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("length");  // of the last turn; -1: no turn
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("speaker");
    QTest::addColumn<QString>("preview");
    QTest::addColumn<QString>("chip");
    const QString x120 = QString(120, QLatin1Char('x'));
    QTest::newRow("label") << "running"
                           << "Pricing"
                           << "Board"
                           << "ceo"
                           << "CEO" << 10 << "Pricing"
                           << "CEO" << QString(10, 'x') << "Discussing";
    QTest::newRow("role when no label") << "running"
                                        << ""
                                        << "Board"
                                        << "qa-agent"
                                        << "" << 120 << "Board"
                                        << "qa-agent" << x120 << "Discussing";
    QTest::newRow("121 cut") << "synthesizing"
                             << ""
                             << ""
                             << "synthesizer"
                             << "" << 121 << "Board Meeting"
                             << "synthesizer" << x120 + "…"
                             << "Synthesizing";
    QTest::newRow("no turn, topic") << "running"
                                    << "Pricing"
                                    << ""
                                    << ""
                                    << "" << -1 << "Pricing"
                                    << ""
                                    << "Pricing"
                                    << "Discussing";
    QTest::newRow("no turn, no topic") << "running"
                                       << ""
                                       << "Board"
                                       << ""
                                       << "" << -1 << "Board"
                                       << ""
                                       << "Board meeting in progress…"
                                       << "Discussing";
  }
  void liveCard() {
    QFETCH(QString, status);
    QFETCH(QString, topic);
    QFETCH(QString, group);
    QFETCH(QString, role);
    QFETCH(QString, label);
    QFETCH(int, length);
    BoardMeeting m = meetingOf(status, 0);
    m.topic = topic.isEmpty() ? std::nullopt : std::optional(topic);
    m.groupName = group.isEmpty() ? std::nullopt : std::optional(group);
    if (length >= 0) m.transcript << turnOf(role, 1, QString(length, 'x'), label);
    const LiveCardText t = liveCardText(m);
    QTEST(t.title, "title");
    QTEST(t.speaker, "speaker");
    QTEST(t.preview, "preview");
    QTEST(t.chip, "chip");
    QCOMPARE(t.hasMessage, length >= 0);
  }

  void liveMeetingsKeepOrder() {
    QList<BoardMeeting> all;
    for (const char* s : {"complete", "running", "paused", "synthesizing", "stopped", "failed"}) {
      BoardMeeting m = meetingOf(s, 0);
      m.meetingId = s;
      all << m;
    }
    QStringList ids;
    for (const BoardMeeting& m : liveMeetings(all)) ids << m.meetingId;
    QCOMPARE(ids, (QStringList{"running", "synthesizing"}));
  }

  void historyChips_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("tone");
    QTest::newRow("complete") << "complete"
                              << "✅ Complete" << int(ChipTone::Success);
    QTest::newRow("failed") << "failed"
                            << "❌ Failed" << int(ChipTone::Danger);
    QTest::newRow("paused") << "paused"
                            << "⏸ Paused" << int(ChipTone::Info);
    QTest::newRow("stopped") << "stopped"
                             << "⏹ Stopped" << int(ChipTone::Danger);
    QTest::newRow("running") << "running"
                             << "● Running" << int(ChipTone::Warning);
    QTest::newRow("synthesizing") << "synthesizing"
                                  << "● Running" << int(ChipTone::Warning);
    QTest::newRow("unknown") << "queued"
                             << "● Running" << int(ChipTone::Warning);
  }
  void historyChips() {
    QFETCH(QString, status);
    const HistoryChip chip = historyChip(status);
    QTEST(chip.text, "text");
    QTEST(int(chip.tone), "tone");
  }

  void dragTitles_data() {
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("pill");
    const QString long41 = QString(41, 'a');
    QTest::newRow("topic") << "Pricing"
                           << "Board"
                           << "Pricing"
                           << "Pricing";
    QTest::newRow("group") << ""
                           << "Board"
                           << "Board"
                           << "Board";
    QTest::newRow("start date") << ""
                                << ""
                                << "Meeting Mar 5"
                                << "Meeting Mar 5";
    QTest::newRow("40 whole") << QString(40, 'a') << "" << QString(40, 'a') << QString(40, 'a');
    QTest::newRow("41 cut") << long41 << "" << long41 << QString(40, 'a') + "…";
  }
  void dragTitles() {
    QFETCH(QString, topic);
    QFETCH(QString, group);
    BoardMeeting m = meetingOf("complete", 0);
    m.meetingId = "m-9";
    m.topic = topic.isEmpty() ? std::nullopt : std::optional(topic);
    m.groupName = group.isEmpty() ? std::nullopt : std::optional(group);
    const ProjectContextRef ref = meetingContextRef(m);
    QCOMPARE(ref.type, QStringLiteral("MEETING"));
    QCOMPARE(ref.id, QStringLiteral("m-9"));
    QTEST(ref.title, "title");
    QTEST(dragPillText(ref.title), "pill");
  }

  void deleteText() {
    AgentGroup g = groupOf(2);
    g.name = "Shop board";
    QCOMPARE(deleteGroupText(g), QStringLiteral("Delete \"Shop board\"? This cannot be undone."));
  }

  void meetingReloads() {
    const BoardMeeting m = meetingOf("running", 0);
    QVERIFY(meetingStateReloads(BoardMeetingRunning{m}));
    QVERIFY(meetingStateReloads(BoardMeetingComplete{m}));
    QVERIFY(meetingStateReloads(BoardMeetingStopped{m}));
    QVERIFY(!meetingStateReloads(BoardMeetingPaused{m}));
    QVERIFY(!meetingStateReloads(BoardMeetingStarting{}));
    QVERIFY(!meetingStateReloads(BoardMeetingIdle{}));
    QVERIFY(!meetingStateReloads(BoardMeetingGroupPending{groupOf(2)}));
    QVERIFY(!meetingStateReloads(BoardMeetingError{"x"}));
  }

  void autopilotReload_data() {
    using S = AutopilotStatus;
    QTest::addColumn<int>("previous");  // -1: none
    QTest::addColumn<int>("next");
    QTest::addColumn<bool>("reloads");
    QTest::newRow("running → awaiting") << int(S::running) << int(S::awaitingApproval) << true;
    QTest::newRow("awaiting → awaiting") << int(S::awaitingApproval) << int(S::awaitingApproval) << false;
    QTest::newRow("running → completed") << int(S::running) << int(S::completed) << true;
    QTest::newRow("executing → failed") << int(S::executing) << int(S::failed) << true;
    QTest::newRow("none → failed") << -1 << int(S::failed) << true;
    QTest::newRow("awaiting → running") << int(S::awaitingApproval) << int(S::running) << false;
    QTest::newRow("running → none") << int(S::running) << -1 << false;
    QTest::newRow("idle → blocked") << int(S::idle) << int(S::blocked) << false;
  }
  void autopilotReload() {
    QFETCH(int, previous);
    QFETCH(int, next);
    const auto of = [](int v) { return v < 0 ? std::nullopt : std::optional(AutopilotStatus(v)); };
    QTEST(autopilotReloads(of(previous), of(next)), "reloads");
  }

  // ---- The builder ----

  void validationOrder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QString>("error");
    QTest::newRow("spaces, members") << "   " << QStringList{"a"} << "Group name is required";
    QTest::newRow("nothing") << "" << QStringList{} << "Group name is required";
    QTest::newRow("no members") << "Board" << QStringList{} << "Add at least one agent to the group";
    QTest::newRow("fine") << " Board " << QStringList{"a"} << "";
  }
  void validationOrder() {
    QFETCH(QString, name);
    QFETCH(QStringList, members);
    QTEST(groupFormError(name, members).value_or(QString()), "error");
  }

  void templates() {
    QCOMPARE(groupTemplates().size(), 3);
    QCOMPARE(groupTemplates()[1].name, QStringLiteral("Code Review Panel"));
    QCOMPARE(templateTooltip(groupTemplates()[0]),
             QStringLiteral("Discusses project strategy and next steps\n(e.g. ceo-agent, cto-agent, pm-agent)\n"
                            "You'll need to create these agents first."));
    // Over a typed name: the name stays, the empty description fills, the rounds follow.
    const TemplateResult r = applyTemplate(groupTemplates()[1], "My panel", "");
    QCOMPARE(r.name, QStringLiteral("My panel"));
    QCOMPARE(r.description, QStringLiteral("Reviews code quality and architecture decisions"));
    QCOMPARE(r.rounds, 2);
    QCOMPARE(applyTemplate(groupTemplates()[2], "", "Mine").name, QStringLiteral("Research Team"));
    QCOMPARE(applyTemplate(groupTemplates()[2], "", "Mine").description, QStringLiteral("Mine"));
  }

  void search_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("none");
    QTest::newRow("all of mine") << "" << QStringList{} << QStringList{"qa-agent", "writer", "ops", "plain"} << "";
    QTest::newRow("QA: name and description, not label")
        << "QA" << QStringList{} << QStringList{"qa-agent", "writer"} << "";
    QTest::newRow("members leave") << "" << QStringList{"qa-agent"} << QStringList{"writer", "ops", "plain"} << "";
    QTest::newRow("untrimmed") << " qa-agent" << QStringList{} << QStringList{} << "No agents match";
    QTest::newRow("all added") << "" << QStringList{"qa-agent", "writer", "ops", "plain"} << QStringList{}
                               << "All your agents added to group";
  }
  void search() {
    QFETCH(QString, query);
    QFETCH(QStringList, members);
    const QList<AgentInfo> agents = {agent("qa-agent"), agent("writer", "Writes the QA report"),
                                     agent("ops", "", "QA lead"), agent("chat-agent", "qa", "", false), agent("plain")};
    QStringList shown;
    for (const AgentInfo& a : availableAgents(agents, members, query)) shown << a.agentName;
    QTEST(shown, "shown");
    if (shown.isEmpty()) QTEST(noAgentsText(query, !members.isEmpty()), "none");
    QCOMPARE(noAgentsText("", false), QStringLiteral("Create agents first — only your agents appear here"));
  }

  void order() {
    QCOMPARE(reorderMembers({"a", "b", "c"}, 0, 3), (QStringList{"b", "c", "a"}));
    QCOMPARE(reorderMembers({"a", "b", "c"}, 2, 0), (QStringList{"c", "a", "b"}));
    QCOMPARE(reorderMembers({"a", "b", "c"}, 1, 1), (QStringList{"a", "b", "c"}));
    QCOMPARE(reorderMembers({"a", "b", "c"}, 7, 0), (QStringList{"a", "b", "c"}));
    QCOMPARE(appendUnique({"a"}, "a"), QStringList{"a"});
  }

  void tagsAndLabels() {
    QCOMPARE(normaliseTag(" Backend "), QStringLiteral("backend"));
    QCOMPARE(agentChipLabel(QString(20, 'a')), QString(20, 'a'));
    QCOMPARE(agentChipLabel(QString(21, 'a')), QString(18, 'a') + "…");
  }

  void bodies_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("storedDescription");  // "-": none
    QTest::addColumn<QStringList>("storedTags");
    QTest::addColumn<QByteArray>("created");
    QTest::addColumn<QByteArray>("updated");
    QTest::newRow("empty everything") << "  " << QStringList{} << "-" << QStringList{} << QByteArray("d- t-")
                                      << QByteArray("d- t-");
    QTest::newRow("set") << " Why " << QStringList{"a"} << "-" << QStringList{} << QByteArray("d=Why t=a")
                         << QByteArray("d=Why t=a");
    QTest::newRow("description emptied") << "" << QStringList{} << "Old" << QStringList{} << QByteArray("d- t-")
                                         << QByteArray("d= t-");
    QTest::newRow("tags cleared") << "" << QStringList{} << "-" << QStringList{"a", "b"} << QByteArray("d- t-")
                                  << QByteArray("d- t=");
    QTest::newRow("tags unchanged") << "" << QStringList{"a"} << "-" << QStringList{"a"} << QByteArray("d- t=a")
                                    << QByteArray("d- t=a");
  }
  void bodies() {
    QFETCH(QString, description);
    QFETCH(QStringList, tags);
    QFETCH(QString, storedDescription);
    QFETCH(QStringList, storedTags);
    const GroupForm form{.name = " Board ",
                         .description = description,
                         .members = {"a", "b"},
                         .rounds = 3,
                         .autoTrigger = true,
                         .savedTopics = {},
                         .tags = tags};
    AgentGroup stored = groupOf(2);
    stored.description = storedDescription == "-" ? std::nullopt : std::optional(storedDescription);
    stored.tags = storedTags;
    const auto summary = [](const std::optional<QString>& d, const std::optional<QStringList>& t) {
      return QByteArray(d ? "d=" + d->toUtf8() : "d-") + (t ? " t=" + t->join(',').toUtf8() : " t-");
    };
    const AgentGroupCreate c = createBody(form, "p1");
    QCOMPARE(c.name, QStringLiteral("Board"));
    QCOMPARE(c.projectId, QStringLiteral("p1"));
    QCOMPARE(c.discussionRounds, 3);
    QTEST(summary(c.description, c.tags), "created");
    const AgentGroupUpdate u = updateBody(form, stored);
    QCOMPARE(u.name, QStringLiteral("Board"));
    QCOMPARE(u.memberAgentNames, (QStringList{"a", "b"}));
    QTEST(summary(u.description, u.tags), "updated");
  }
};

HV_TEST_MAIN(GroupsRulesTest)
#include "test_groups_rules.moc"
