// The meeting start view: the member lines, desktop files dropped on the composer, context
// references dragged inside the window, and the one start that reaches the service.
#include "fake_backend.h"
#include "keyboard_audit.h"
#include "meeting_rig.h"
#include "meetings/group_pending_view.h"
#include "theme/keyboard_access.h"

#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

/// Drags `data` over the composer and drops it there; false when the composer refused it.
bool dropOnPendingView(QWidget* composer, QMimeData& data, QString* hintWhileOver = nullptr,
                       GroupPendingView* view = nullptr) {
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(composer, &enter);
  if (hintWhileOver && view) *hintWhileOver = view->dropHint();
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(composer, &drop);
  return drop.isAccepted();
}

QMimeData* refData(const ProjectContextRef& ref) {
  auto* data = new QMimeData;
  setContextRefPayload(*data, ref);
  return data;
}

}  // namespace

class GroupPendingViewTest : public QObject {
  Q_OBJECT

 private slots:
  void memberLines_data() {
    QTest::addColumn<int>("members");
    QTest::addColumn<QString>("synthesizer");
    QTest::addColumn<QString>("line");
    QTest::newRow("six members") << 6 << "lead-synth"
                                 << "✨ lead-synth · m1 · m2 · m3 · m4 +2";
    QTest::newRow("no synthesizer") << 1 << ""
                                    << "✨ chat-agent (auto) · m1";
  }
  void memberLines() {
    QFETCH(int, members);
    QFETCH(QString, synthesizer);
    QFETCH(QString, line);
    MeetingRig rig;
    GroupPendingView view(groupOf(members, synthesizer.isEmpty() ? std::nullopt : std::optional(synthesizer)),
                          *rig.cubit, [] {});
    QCOMPARE(view.memberLineText(), line);
    // Shown twice: in the header and in the centre.
    int shown = 0;
    for (QWidget* w : view.findChildren<QWidget*>()) {
      if (auto* l = qobject_cast<QLabel*>(w); l && l->text() == line) ++shown;
      if (w->accessibleName() == line) ++shown;
    }
    QCOMPARE(shown, 2);
  }

  void filesJoinTheTopic_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("topic");
    QTest::newRow("empty field") << "" << QStringList{"file:///tmp/a.txt", "file:///home/u/b.md"} << true
                                 << "a.txt, b.md";
    QTest::newRow("filled field") << "Review" << QStringList{"file:///tmp/a.txt", "file:///home/u/b.md"} << true
                                  << "Review a.txt, b.md";
    QTest::newRow("web links are refused") << "Review" << QStringList{"https://example.com/a.txt"} << false << "Review";
  }
  void filesJoinTheTopic() {
    QFETCH(QString, typed);
    QFETCH(QStringList, urls);
    QFETCH(bool, accepted);
    QFETCH(QString, topic);
    MeetingRig rig;
    GroupPendingView view(groupOf(3), *rig.cubit, [] {});
    view.show();
    view.topicField()->setText(typed);
    QMimeData data;
    QList<QUrl> list;
    for (const QString& u : urls) list << QUrl(u);
    data.setUrls(list);
    QString hint;
    QCOMPARE(dropOnPendingView(view.composer(), data, &hint, &view), accepted);
    QCOMPARE(hint, accepted ? QStringLiteral("📎 Drop files to add to topic") : QString());
    QCOMPARE(view.topicField()->text(), topic);
    QCOMPARE(view.topicField()->cursorPosition(), int(topic.size()));
    QCOMPARE(view.dropHint(), QString());
    QVERIFY(view.contextRefs().isEmpty());
  }

  void referencesBecomeChips() {
    MeetingRig rig;
    GroupPendingView view(groupOf(3), *rig.cubit, [] {});
    view.show();
    const ProjectContextRef plan{"PLAN", "p-1", "Pilot plan"};
    const ProjectContextRef meeting{"MEETING", "m-7", "Last pricing meeting"};
    std::unique_ptr<QMimeData> a(refData(plan));
    QString hint;
    QVERIFY(dropOnPendingView(view.composer(), *a, &hint, &view));
    QCOMPARE(hint, QStringLiteral("📌 Drop to add as discussion context"));
    std::unique_ptr<QMimeData> again(refData(ProjectContextRef{"PLAN", "p-1", "Renamed"}));
    QVERIFY(dropOnPendingView(view.composer(), *again));
    std::unique_ptr<QMimeData> b(refData(meeting));
    QVERIFY(dropOnPendingView(view.composer(), *b));
    QCOMPARE(view.contextRefs(), (QList<ProjectContextRef>{plan, meeting}));
    QCOMPARE(view.chips().size(), 2);
    QCOMPARE(view.chips().first()->accessibleName(), QStringLiteral("Pilot plan"));
    // The topic is left alone by references.
    QCOMPARE(view.topicField()->text(), QString());
    view.chips().first()->removeButton()->click();
    QCOMPARE(view.contextRefs(), (QList<ProjectContextRef>{meeting}));
    QCOMPARE(view.chips().size(), 1);
  }

  void startReachesTheService_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("withRef");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("blank topic") << "   " << false << QByteArray(R"({"groupId":"g1"})");
    QTest::newRow("topic trimmed") << "  Spring pricing " << false
                                   << QByteArray(R"({"topic":"Spring pricing","groupId":"g1"})");
    QTest::newRow("with a reference")
        << "" << true << QByteArray(R"({"groupId":"g1","contextRefs":[{"type":"PLAN","id":"p-1","title":"Pilot"}]})");
  }
  void startReachesTheService() {
    QFETCH(QString, typed);
    QFETCH(bool, withRef);
    QFETCH(QByteArray, body);
    FakeBackend server(QStringLiteral("tok"));
    QVERIFY(server.isListening());
    server.canned("POST", "/api/v1/project/p1/strategy/trigger", FakeResponse::json(200, Json{{"meetingId", "m9"}}));
    ManualClock clock;
    BoardMeetingCubit cubit(BoardMeetingDeps{.clock = &clock});
    cubit.selectGroup(groupOf(2), QStringLiteral("p1"));
    GroupPendingView view(std::get<BoardMeetingGroupPending>(cubit.state()).group, cubit, [] {});
    view.show();
    if (withRef) view._addContextRef({"PLAN", "p-1", "Pilot"});
    view.topicField()->setText(typed);
    QTest::keyClick(view.topicField(), Qt::Key_Return);
    QVERIFY(view.submitting());
    QVERIFY(!view.topicField()->isEnabled());
    QVERIFY(!view.startButton()->isVisible());
    // A second Enter, or a click, while the first start is in flight does nothing.
    QTest::keyClick(view.topicField(), Qt::Key_Return);
    view._submit();
    QTRY_COMPARE(server.requests().size(), 1);
    QCOMPARE(json::parse(server.requests().first().body).dump(), json::parse(body).dump());
    QTRY_COMPARE(cubit.followedMeetingId().value_or(QString()), QStringLiteral("m9"));
    QCOMPARE(server.requests().size(), 1);
  }

  void backLeavesThePick() {
    MeetingRig rig;
    int back = 0;
    GroupPendingView view(groupOf(2), *rig.cubit, [&] { ++back; });
    view.backButton()->click();
    QCOMPARE(back, 1);
  }

  void keyboardAndNames() {
    MeetingRig rig;
    GroupPendingView view(groupOf(3), *rig.cubit, [] {});
    view.resize(420, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    // The field has focus when the view opens.
    QTRY_COMPARE(QApplication::focusWidget(), view.topicField());
    view._addContextRef({"NOTE", "n-1", "Interview notes"});
    const QString problems = screenProblems(&view, {"Back to chat"});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
  }
};

HV_TEST_CUSTOM_MAIN(argc, argv) {
  QApplication app(argc, argv);
  KeyboardAccess::install(app);
  GroupPendingViewTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_group_pending_view.moc"
