// The meeting views' decisions as values: member lines, dropped files, the look of each
// container state, the rows of both transcripts, speakers' and artifacts' styles, the
// polling dots and the minutes.
#include "meeting_rig.h"
#include "meetings/meeting_rules.h"

#include <QtTest>

#include "test_main.h"

Q_DECLARE_METATYPE(hv::BoardMeeting)

using namespace hv;
using namespace hv::test;

namespace {

QString meetingRulesDescribed(const QList<MeetingItem>& items) {
  QStringList out;
  for (const MeetingItem& i : items) out << i.describe();
  return out.join(QStringLiteral(", "));
}

}  // namespace

class MeetingRulesTest : public QObject {
  Q_OBJECT

 private slots:
  void memberLines_data() {
    QTest::addColumn<int>("members");
    QTest::addColumn<QString>("synthesizer");
    QTest::addColumn<QString>("line");
    QTest::newRow("six members") << 6 << "boss"
                                 << "✨ boss · m1 · m2 · m3 · m4 +2";
    QTest::newRow("no synthesizer") << 2 << ""
                                    << "✨ chat-agent (auto) · m1 · m2";
    QTest::newRow("four members") << 4 << "s"
                                  << "✨ s · m1 · m2 · m3 · m4";
    QTest::newRow("five members") << 5 << "s"
                                  << "✨ s · m1 · m2 · m3 · m4 +1";
    QTest::newRow("none") << 0 << ""
                          << "✨ chat-agent (auto)";
  }
  void memberLines() {
    QFETCH(int, members);
    QFETCH(QString, synthesizer);
    QFETCH(QString, line);
    QCOMPARE(memberLine(groupOf(members, synthesizer.isEmpty() ? std::nullopt : std::optional(synthesizer))), line);
  }

  void droppedFiles_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<QString>("topic");  // "-" for no change
    QTest::newRow("into an empty field") << "" << QStringList{"file:///tmp/a.txt", "file:///home/u/b.md"}
                                         << "a.txt, b.md";
    QTest::newRow("into a filled field") << "Review" << QStringList{"file:///tmp/a.txt", "file:///home/u/b.md"}
                                         << "Review a.txt, b.md";
    QTest::newRow("links are not files") << "x" << QStringList{"https://example.com/a.txt"} << "-";
    QTest::newRow("only the local ones count")
        << "" << QStringList{"https://e.com/x.pdf", "file:///tmp/c.csv"} << "c.csv";
    QTest::newRow("nothing") << "x" << QStringList{} << "-";
  }
  void droppedFiles() {
    QFETCH(QString, current);
    QFETCH(QStringList, urls);
    QFETCH(QString, topic);
    QList<QUrl> list;
    for (const QString& u : urls) list << QUrl(u);
    const std::optional<QString> result = topicWithDroppedFiles(current, list);
    if (topic == "-")
      QVERIFY(!result);
    else
      QCOMPARE(result.value_or("<none>"), topic);
  }

  void roundsGroupInLiveOrder() {
    BoardMeeting m = meetingOf("running", 0);
    m.transcript = {turnOf("b", 2), turnOf("a", 1), turnOf("synthesizer", 0), turnOf("c", 1)};
    QCOMPARE(meetingRulesDescribed(liveTranscriptItems(m, true)),
             QStringLiteral("divider:── Round 1 ──, turn:1, turn:3, divider:── Round 2 ──, turn:0, "
                            "divider:── Synthesizing ──, turn:2, polling"));
  }

  void detailDividersFollowTranscriptOrder() {
    BoardMeeting m = meetingOf("complete", 0);
    m.transcript = {turnOf("a", 1), turnOf("b", 2), turnOf("c", 1), turnOf("s", 0)};
    m.artifacts = {artifactOf("plan", "P")};
    QCOMPARE(meetingRulesDescribed(detailItems(m, false, 0)),
             QStringLiteral("divider:── Round 1 ──, turn:0, divider:── Round 2 ──, turn:1, divider:── Round 1 ──, "
                            "turn:2, divider:── Synthesizing ──, turn:3, divider:── Artifacts Created ──, artifact:0"));
    // Keys stay apart for a round that comes back.
    QSet<QString> keys;
    for (const MeetingItem& i : detailItems(m, false, 0)) keys.insert(i.key());
    QCOMPARE(keys.size(), detailItems(m, false, 0).size());
  }

  void unchangedTurnsKeepTheirVersions() {
    BoardMeeting a = meetingOf("running", 3);
    BoardMeeting b = a;
    b.transcript << turnOf("new", 1);
    const QList<MeetingItem> before = liveTranscriptItems(a, true);
    const QList<MeetingItem> after = liveTranscriptItems(b, true);
    for (const MeetingItem& i : before) {
      if (i.kind != MeetingItem::Kind::Bubble) continue;
      const auto same =
          std::find_if(after.begin(), after.end(), [&](const MeetingItem& j) { return j.key() == i.key(); });
      QVERIFY(same != after.end());
      QCOMPARE(same->version(b), i.version(a));
    }
    b.transcript[0].content = QStringLiteral("edited");
    const MeetingItem first{.kind = MeetingItem::Kind::Bubble, .turn = 0};
    QVERIFY(first.version(b) != first.version(a));
  }

  void pollingDots_data() {
    QTest::addColumn<double>("pulse");
    QTest::addColumn<int>("dots");
    QTest::newRow("0") << 0.0 << 1;
    QTest::newRow("0.33") << 0.33 << 1;
    QTest::newRow("0.34") << 0.34 << 2;
    QTest::newRow("0.66") << 0.66 << 2;
    QTest::newRow("0.67") << 0.67 << 3;
    QTest::newRow("1") << 1.0 << 3;
  }
  void pollingDots() {
    QFETCH(double, pulse);
    QFETCH(int, dots);
    QCOMPARE(hv::pollingDots(pulse), dots);
  }

  void personas_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("icon");
    QTest::addColumn<uint>("color");
    QTest::newRow("ceo") << "CEO-agent" << int(PersonaIcon::Briefcase) << 0xFF5C6BC0u;
    QTest::newRow("ceo and pm") << "ceo-pm" << int(PersonaIcon::Briefcase) << 0xFF5C6BC0u;
    QTest::newRow("cto") << "the-cto" << int(PersonaIcon::MemoryChip) << 0xFF1976D2u;
    QTest::newRow("development holds pm") << "development-lead" << int(PersonaIcon::Assignment) << 0xFF388E3Cu;
    QTest::newRow("manager") << "Product Manager" << int(PersonaIcon::Assignment) << 0xFF388E3Cu;
    QTest::newRow("qa") << "qa-bot" << int(PersonaIcon::Beetle) << 0xFFF57C00u;
    QTest::newRow("quality") << "Quality" << int(PersonaIcon::Beetle) << 0xFFF57C00u;
    QTest::newRow("synthesizer") << "synthesizer" << int(PersonaIcon::Sparkle) << 0xFF7B1FA2u;
    QTest::newRow("anyone else") << "finance-lead" << int(PersonaIcon::Robot) << 0xFF607D8Bu;
  }
  void personas() {
    QFETCH(QString, role);
    QFETCH(int, icon);
    QFETCH(uint, color);
    const PersonaStyle style = _detailPersonaStyle(role);
    QCOMPARE(int(style.icon), icon);
    QCOMPARE(style.color.rgba(), color);
  }

  void liveScrolls_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("fromTurns");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("toTurns");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("running, same turns") << "running" << 2 << "running" << 2 << false;
    QTest::newRow("running, one more") << "running" << 2 << "running" << 3 << true;
    QTest::newRow("starting to a first turn") << "starting" << 0 << "running" << 1 << true;
    QTest::newRow("starting to no turn") << "starting" << 0 << "running" << 0 << false;
    QTest::newRow("paused again") << "paused" << 2 << "paused" << 2 << true;
    QTest::newRow("to complete") << "running" << 2 << "complete" << 2 << true;
    QTest::newRow("to stopped") << "running" << 2 << "stopped" << 2 << true;
    QTest::newRow("paused to fewer running") << "paused" << 3 << "running" << 1 << true;
  }
  void liveScrolls() {
    QFETCH(QString, from);
    QFETCH(int, fromTurns);
    QFETCH(QString, to);
    QFETCH(int, toTurns);
    QFETCH(bool, scrolls);
    auto state = [](const QString& s, int turns) -> BoardMeetingState {
      if (s == "starting") return BoardMeetingStarting{};
      if (s == "paused") return BoardMeetingPaused{meetingOf(s, turns)};
      if (s == "complete") return BoardMeetingComplete{meetingOf(s, turns)};
      if (s == "stopped") return BoardMeetingStopped{meetingOf(s, turns)};
      return BoardMeetingRunning{meetingOf(s, turns)};
    };
    QCOMPARE(liveScrollsOnChange(state(from, fromTurns), state(to, toTurns)), scrolls);
  }

  void minutes_data() {
    QTest::addColumn<BoardMeeting>("meeting");
    QTest::addColumn<QString>("minutes");
    const QString head = QStringLiteral("# Board Meeting Minutes\n**Date:** March 5, 2026 14:00:00\n");
    auto base = [](std::optional<QString> topic, const QString& status) {
      BoardMeeting m = meetingOf(status, 0);
      m.topic = std::move(topic);
      return m;
    };
    QTest::newRow("no topic") << base(std::nullopt, "running") << head + "**Status:** running\n\n";
    QTest::newRow("empty topic") << base(QString(""), "paused") << head + "**Topic:** \n**Status:** paused\n\n";
    {
      BoardMeeting m = base(QString("Pricing"), "complete");
      m.transcript = {turnOf("a", 1, "First.", "Alpha"), turnOf("b", 1, "Line one\nline two"),
                      turnOf("c", 2, "Second.", "Gamma"), turnOf("synthesizer", 0, "Done.", "Synthesizer")};
      QTest::newRow("rounds 1, 1, 2, 0") << m
                                         << head +
                                                "**Topic:** Pricing\n**Status:** complete\n\n"
                                                "\n## Round 1\n\n**Alpha:** First.\n\n**b:** Line one\nline two\n\n"
                                                "\n## Round 2\n\n**Gamma:** Second.\n\n"
                                                "\n## Synthesis\n\n**Synthesizer:** Done.\n\n";
    }
    {
      BoardMeeting m = base(QString("T"), "stopped");
      m.transcript = {turnOf("a", 1, "x"), turnOf("b", 2, "y"), turnOf("c", 1, "z")};
      QTest::newRow("a repeated round apart") << m
                                              << head +
                                                     "**Topic:** T\n**Status:** stopped\n\n"
                                                     "\n## Round 1\n\n**a:** x\n\n"
                                                     "\n## Round 2\n\n**b:** y\n\n"
                                                     "\n## Round 1\n\n**c:** z\n\n";
    }
    {
      BoardMeeting m = base(QString("T"), "complete");
      m.artifacts = {artifactOf("task", "Set the budget", QString("HIGH")), artifactOf("note", "Interviews"),
                     artifactOf("plan", "Pilot", QString("medium"))};
      QTest::newRow("artifacts with and without priority")
          << m
          << head +
                 "**Topic:** T\n**Status:** complete\n\n"
                 "\n## Artifacts Created\n\n- **TASK · HIGH**: Set the budget\n- **NOTE**: Interviews\n"
                 "- **PLAN · medium**: Pilot\n";
    }
  }
  void minutes() {
    QFETCH(BoardMeeting, meeting);
    QFETCH(QString, minutes);
    QCOMPARE(meetingMinutes(meeting), minutes);
  }

  void priorityBadges_data() {
    QTest::addColumn<QString>("priority");  // "-" for none
    QTest::addColumn<QString>("badge");     // "-" for no badge
    QTest::addColumn<uint>("color");
    QTest::newRow("high") << "high"
                          << "🔴 HIGH" << 0xFFF44336u;
    QTest::newRow("MEDIUM") << "MEDIUM"
                            << "🟡 MEDIUM" << 0xFFFFC107u;
    QTest::newRow("Low") << "Low"
                         << "⚪ LOW" << 0xFF9E9E9Eu;
    QTest::newRow("urgent") << "urgent"
                            << "" << 0xFF9E9E9Eu;
    QTest::newRow("none") << "-"
                          << "-" << 0u;
  }
  void priorityBadges() {
    QFETCH(QString, priority);
    QFETCH(QString, badge);
    QFETCH(uint, color);
    const auto b = priorityBadge(priority == "-" ? std::nullopt : std::optional(priority));
    if (badge == "-") {
      QVERIFY(!b);
      return;
    }
    QVERIFY(b);
    QCOMPARE(b->text, badge);
    QCOMPARE(b->color.rgba(), color);
  }
};

HV_TEST_CUSTOM_MAIN(argc, argv) {
  // Minutes are dated in the local time zone and the default locale.
  qputenv("TZ", "UTC");
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QCoreApplication app(argc, argv);
  MeetingRulesTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_meeting_rules.moc"
