// The CEO-loop panel's rules: which view and refresh interval a status gets, the topics
// row and the roadmap card, the progress bar's clamping, the log filters of the running
// and awaiting views, the reject notes, the architecture strip and the blocked view.
#include "autopilot/ceo_loop_rules.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

Q_DECLARE_METATYPE(hv::CeoLoopView)

namespace {

AutopilotState ceoRulesState(const QString& status) {
  AutopilotState state;
  state.status = status;
  return state;
}

ProgressLog ceoRulesLog(const QString& id, ProgressLogType type, qint64 atMs, Json metadata = Json::object()) {
  ProgressLog log;
  log.logId = id;
  log.type = type;
  log.metadata = std::move(metadata);
  log.createdAt = QDateTime::fromMSecsSinceEpoch(atMs);
  return log;
}

QStringList ceoRulesIds(const QList<ProgressLog>& logs) {
  QStringList ids;
  for (const ProgressLog& log : logs) ids << log.logId;
  return ids;
}

}  // namespace

class CeoLoopRulesTest : public QObject {
  Q_OBJECT

 private slots:
  void viewAndInterval_data() {
    QTest::addColumn<QString>("status");  // "<none>": no status at all
    QTest::addColumn<CeoLoopView>("view");
    QTest::addColumn<std::optional<qint64>>("alone");
    QTest::addColumn<std::optional<qint64>>("inWorkspace");
    const std::optional<qint64> none;
    QTest::newRow("missing") << "<none>" << CeoLoopView::idle << std::optional<qint64>(30000)
                             << std::optional<qint64>(30000);
    QTest::newRow("idle") << "idle" << CeoLoopView::idle << std::optional<qint64>(30000)
                          << std::optional<qint64>(30000);
    QTest::newRow("unknown text") << "sleeping" << CeoLoopView::idle << std::optional<qint64>(30000)
                                  << std::optional<qint64>(30000);
    QTest::newRow("empty text") << "" << CeoLoopView::idle << std::optional<qint64>(30000)
                                << std::optional<qint64>(30000);
    QTest::newRow("running") << "running" << CeoLoopView::running << std::optional<qint64>(10000) << none;
    QTest::newRow("executing") << "executing" << CeoLoopView::running << std::optional<qint64>(10000) << none;
    QTest::newRow("awaiting") << "awaiting_approval" << CeoLoopView::awaitingApproval << std::optional<qint64>(10000)
                              << none;
    QTest::newRow("blocked") << "blocked" << CeoLoopView::blocked << std::optional<qint64>(10000)
                             << std::optional<qint64>(10000);
    QTest::newRow("completed") << "completed" << CeoLoopView::completed << none << none;
    QTest::newRow("failed") << "failed" << CeoLoopView::failed << none << none;
    QTest::newRow("letter case counts") << "Running" << CeoLoopView::idle << std::optional<qint64>(30000)
                                        << std::optional<qint64>(30000);
  }
  void viewAndInterval() {
    QFETCH(QString, status);
    QFETCH(CeoLoopView, view);
    QFETCH(std::optional<qint64>, alone);
    QFETCH(std::optional<qint64>, inWorkspace);
    const std::optional<AutopilotState> state =
        status == QLatin1String("<none>") ? std::nullopt : std::optional<AutopilotState>(ceoRulesState(status));
    QCOMPARE(ceoLoopViewFor(state), view);
    QCOMPARE(ceoRefreshIntervalMs(state, false), alone);
    QCOMPARE(ceoRefreshIntervalMs(state, true), inWorkspace);
  }

  void topicLabel_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");
    QTest::newRow("architecture") << "architecture"
                                  << "Architecture";
    QTest::newRow("dependencies") << "dependencies"
                                  << "Dependencies";
    QTest::newRow("definition of done") << "definition-of-done"
                                        << "Definition of Done";
    QTest::newRow("outside the five unchanged") << "pricing-model"
                                                << "pricing-model";
    QTest::newRow("empty") << ""
                           << "";
  }
  void topicLabel() {
    QFETCH(QString, key);
    QFETCH(QString, label);
    QCOMPARE(_topicLabel(key), label);
  }

  void topicsRow_data() {
    QTest::addColumn<QStringList>("topics");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("kinds");  // c covered, o open, x extra
    QTest::newRow("none covered: nothing, not even the heading") << QStringList{} << QStringList{} << "";
    QTest::newRow("scope and one other key")
        << QStringList{"scope", "pricing"}
        << QStringList{"🏗️ Architecture", "🎯 Scope",  "🔗 Dependencies", "📅 Sequencing",
                       "✅ Definition of Done", "🔄 pricing"}
        << "ocooox";
    QTest::newRow("all five in another order")
        << QStringList{"definition-of-done", "sequencing", "dependencies", "scope", "architecture"}
        << QStringList{"🏗️ Architecture", "🎯 Scope", "🔗 Dependencies", "📅 Sequencing", "✅ Definition of Done"}
        << "ccccc";
  }
  void topicsRow() {
    QFETCH(QStringList, topics);
    QFETCH(QStringList, texts);
    QFETCH(QString, kinds);
    const QList<TopicChip> chips = topicChips(topics);
    QStringList shownTexts;
    QString shownKinds;
    for (const TopicChip& chip : chips) {
      shownTexts << chip.text;
      shownKinds += chip.kind == TopicChip::Kind::covered ? 'c' : chip.kind == TopicChip::Kind::open ? 'o' : 'x';
    }
    QCOMPARE(shownTexts, texts);
    QCOMPARE(shownKinds, kinds);
  }

  void progressClamping_data() {
    QTest::addColumn<qint64>("percent");
    QTest::addColumn<bool>("hasMilestone");
    QTest::addColumn<int>("completedCount");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("complete");
    QTest::newRow("40 with a current milestone") << qint64(40) << true << 2 << 40 << "· 2 done" << false;
    QTest::newRow("40 without one: no note") << qint64(40) << false << 2 << 40 << "" << false;
    QTest::newRow("above 100: full, green, no note") << qint64(130) << true << 3 << 100 << "" << true;
    QTest::newRow("below 0: empty") << qint64(-5) << true << 0 << 0 << "· 0 done" << false;
    QTest::newRow("exactly 100") << qint64(100) << false << 4 << 100 << "" << true;
  }
  void progressClamping() {
    QFETCH(qint64, percent);
    QFETCH(bool, hasMilestone);
    QFETCH(int, completedCount);
    QFETCH(int, shown);
    QFETCH(QString, note);
    QFETCH(bool, complete);
    AutopilotState state = ceoRulesState("running");
    state.progressPercent = percent;
    if (hasMilestone) state.currentMilestoneId = QStringLiteral("m3");
    for (int i = 0; i < completedCount; ++i) state.completedMilestoneIds << QStringLiteral("m%1").arg(i);
    const SpineProgress progress = spineProgress(state);
    QCOMPARE(progress.percent, shown);
    QCOMPARE(progress.doneNote, note);
    QCOMPARE(progress.complete(), complete);
  }

  void progressBarShown_data() {
    QTest::addColumn<qint64>("percent");
    QTest::addColumn<bool>("frozen");
    QTest::addColumn<bool>("shown");
    QTest::newRow("0, not frozen") << qint64(0) << false << false;
    QTest::newRow("0, frozen") << qint64(0) << true << true;
    QTest::newRow("1") << qint64(1) << false << true;
  }
  void progressBarShown() {
    QFETCH(qint64, percent);
    QFETCH(bool, frozen);
    QFETCH(bool, shown);
    AutopilotState state = ceoRulesState("running");
    state.progressPercent = percent;
    state.spineFrozen = frozen;
    QCOMPARE(showsSpineProgress(state), shown);
  }

  void roadmap_data() {
    QTest::addColumn<bool>("given");
    QTest::addColumn<bool>("frozen");
    QTest::addColumn<bool>("architectureDone");
    QTest::addColumn<qint64>("percent");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("percentText");
    QTest::addColumn<QString>("marks");  // d done, c current, o open
    QTest::newRow("idle view: no state, topics") << false << false << false << qint64(0) << "5 canonical topics"
                                                 << ""
                                                 << "ddooo";
    QTest::newRow("not frozen: topics") << true << false << true << qint64(50) << "5 canonical topics"
                                        << ""
                                        << "ddooo";
    QTest::newRow("frozen, architecture open") << true << true << false << qint64(20) << "Autopilot Roadmap"
                                               << "20% MVP"
                                               << "ddco";
    QTest::newRow("frozen, architecture done") << true << true << true << qint64(60) << "Autopilot Roadmap"
                                               << "60% MVP"
                                               << "dddc";
    QTest::newRow("phase card does not clamp") << true << true << true << qint64(130) << "Autopilot Roadmap"
                                               << "130% MVP"
                                               << "dddc";
  }
  void roadmap() {
    QFETCH(bool, given);
    QFETCH(bool, frozen);
    QFETCH(bool, architectureDone);
    QFETCH(qint64, percent);
    QFETCH(QString, heading);
    QFETCH(QString, percentText);
    QFETCH(QString, marks);
    AutopilotState state = ceoRulesState("completed");
    state.spineFrozen = frozen;
    state.architectureDone = architectureDone;
    state.progressPercent = percent;
    const QStringList topics{"architecture", "scope"};
    const RoadmapCard card = roadmapCard(topics, given ? std::optional<AutopilotState>(state) : std::nullopt);
    QCOMPARE(card.heading, heading);
    QCOMPARE(card.percentText, percentText);
    QString shown;
    for (const RoadmapRow& row : card.rows)
      shown += row.mark == RoadmapRow::Mark::done ? 'd' : row.mark == RoadmapRow::Mark::current ? 'c' : 'o';
    QCOMPARE(shown, marks);
    if (card.phases) {
      QCOMPARE(card.rows.first().text, QStringLiteral("Phase A: 🎯 Vision freeze"));
      QCOMPARE(card.rows.last().number, 4);
    } else {
      QCOMPARE(card.rows.at(2).text, QStringLiteral("🔗 Dependencies & Risk"));
    }
  }

  void logFilters() {
    // Out of time order on purpose; "c" and "b" share a time, and the log lists the
    // newer entry first, so "b" happened first.
    const QList<ProgressLog> logs{
        ceoRulesLog("late-review", ProgressLogType::ceoReview, 5000),
        ceoRulesLog("plan", ProgressLogType::planCreated, 1000),
        ceoRulesLog("iteration-task", ProgressLogType::taskStarted, 3000, Json{{"ceoIteration", 2}}),
        ceoRulesLog("null-iteration", ProgressLogType::taskStarted, 3500, Json{{"ceoIteration", nullptr}}),
        ceoRulesLog("c", ProgressLogType::unattendedDecision, 2000),
        ceoRulesLog("b", ProgressLogType::autopilotStarted, 2000),
        ceoRulesLog("done", ProgressLogType::autopilotCompleted, 9000),
    };
    QCOMPARE(ceoRulesIds(runningLogEntries(logs)), (QStringList{"b", "c", "iteration-task", "late-review", "done"}));
    QCOMPARE(ceoRulesIds(awaitingLogEntries(logs)), (QStringList{"b", "c", "late-review", "done"}));
    // Only iteration metadata: the awaiting view has nothing to list.
    const QList<ProgressLog> onlyMetadata{ceoRulesLog("x", ProgressLogType::taskStarted, 1, Json{{"ceoIteration", 1}})};
    QCOMPARE(ceoRulesIds(runningLogEntries(onlyMetadata)), QStringList{"x"});
    QVERIFY(awaitingLogEntries(onlyMetadata).isEmpty());
  }

  void rejectNotes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    QTest::newRow("trimmed") << "  Focus on scale \n"
                             << "Focus on scale";
    QTest::newRow("empty is still sent empty") << ""
                                               << "";
    QTest::newRow("only blanks") << " \n\t "
                                 << "";
    QTest::newRow("cut at the cap") << QString(250, QLatin1Char('a')) << QString(200, QLatin1Char('a'));
    QTest::newRow("inner lines kept") << "one\ntwo"
                                      << "one\ntwo";
  }
  void rejectNotes() {
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QCOMPARE(rejectNotesFrom(typed), sent);
  }

  void architectureStrip_data() {
    QTest::addColumn<bool>("frozen");
    QTest::addColumn<bool>("done");
    QTest::addColumn<bool>("shown");
    QTest::newRow("not frozen, not done") << false << false << false;
    QTest::newRow("not frozen, done") << false << true << false;
    QTest::newRow("frozen, not done") << true << false << true;
    QTest::newRow("frozen, done") << true << true << false;
  }
  void architectureStrip() {
    QFETCH(bool, frozen);
    QFETCH(bool, done);
    QFETCH(bool, shown);
    AutopilotState state = ceoRulesState("awaiting_approval");
    state.spineFrozen = frozen;
    state.architectureDone = done;
    QCOMPARE(showsArchitectureStrip(state), shown);
  }

  void failedReason_data() {
    QTest::addColumn<std::optional<QString>>("reason");
    QTest::addColumn<bool>("box");
    QTest::newRow("a reason") << std::optional<QString>("Build broke") << true;
    QTest::newRow("only spaces") << std::optional<QString>("   ") << false;
    QTest::newRow("none") << std::optional<QString>() << false;
  }
  void failedReason() {
    QFETCH(std::optional<QString>, reason);
    QFETCH(bool, box);
    AutopilotState state = ceoRulesState("failed");
    state.failureReason = reason;
    QCOMPARE(failedReasonShown(state).has_value(), box);
  }

  void blockedView_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("proposal");
    QTest::addColumn<QStringList>("installables");
    QTest::addColumn<bool>("eta");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("card");
    QTest::addColumn<bool>("offersApprove");
    QTest::addColumn<bool>("approveEnabled");
    QTest::addColumn<QString>("retry");
    QTest::addColumn<QString>("etaText");
    const QString env = "Autopilot paused — host setup needed";
    const QString input = "Autopilot paused — needs your input";
    const QString mine = "I'll install it — Retry";
    const QString plain = "Retry Autopilot";
    QTest::newRow("env, two installables, eta") << "env_setup" << true << QStringList{"node 20", "pnpm"} << true << env
                                                << true << true << true << mine << "~7 min";
    QTest::newRow("env, installables, no eta")
        << "env_setup" << true << QStringList{"rustup"} << false << env << true << true << true << mine << "";
    QTest::newRow("env, empty installables: nothing to approve")
        << "env_setup" << true << QStringList{} << true << env << false << true << false << mine << "";
    QTest::newRow("env, no proposal: nothing to approve")
        << "env_setup" << false << QStringList{} << false << env << false << true << false << mine << "";
    QTest::newRow("other kind with a proposal")
        << "needs_input" << true << QStringList{"node 20"} << true << input << false << false << false << plain << "";
    QTest::newRow("no kind") << "" << false << QStringList{} << false << input << false << false << false << plain
                             << "";
  }
  void blockedView() {
    QFETCH(QString, kind);
    QFETCH(bool, proposal);
    QFETCH(QStringList, installables);
    QFETCH(bool, eta);
    QFETCH(QString, title);
    QFETCH(bool, card);
    QFETCH(bool, offersApprove);
    QFETCH(bool, approveEnabled);
    QFETCH(QString, retry);
    QFETCH(QString, etaText);
    AutopilotState state = ceoRulesState("blocked");
    if (!kind.isEmpty()) state.blockKind = kind;
    if (proposal) {
      projects::EnvSetupProposal p;
      p.installables = installables;
      if (eta) p.etaMinutes = 7;
      state.pendingEnvSetup = p;
    }
    const BlockedViewModel model = blockedViewFor(state);
    QCOMPARE(model.title, title);
    QCOMPARE(model.showsInstallCard, card);
    QCOMPARE(model.installables, card ? installables : QStringList{});
    QCOMPARE(model.offersApprove, offersApprove);
    QCOMPARE(model.approveEnabled, approveEnabled);
    QCOMPARE(model.retryLabel, retry);
    QCOMPARE(model.eta, etaText);
    QCOMPARE(model.reason, QStringLiteral("Autopilot is blocked and needs your input."));
  }
};

HV_TEST_GUILESS_MAIN(CeoLoopRulesTest)
#include "test_ceo_loop_rules.moc"
