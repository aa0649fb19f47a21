// What a screen reader hears for a group card: its name, members and rounds counted in
// words that agree with the number, "auto" when it starts itself, and its keys.
#include "meeting_rig.h"
#include "meetings/groups_grid.h"

#include <QApplication>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

class GroupCardTextTest : public QObject {
  Q_OBJECT
 private slots:
  void countsAgreeWithTheirNumbers_data() {
    QTest::addColumn<int>("members");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<bool>("autoTrigger");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("one round") << 2 << 1 << false
                               << "Shop board, 2 members, 1 round. Enter starts a meeting, F2 edits, Delete deletes";
    QTest::newRow("one member, auto") << 1 << 3 << true
                                      << "Shop board, 1 member, 3 rounds, auto. Enter starts a meeting, F2 edits, "
                                         "Delete deletes";
    QTest::newRow("none") << 0 << 0 << false
                          << "Shop board, 0 members, 0 rounds. Enter starts a meeting, F2 edits, Delete deletes";
  }
  void countsAgreeWithTheirNumbers() {
    QFETCH(int, members);
    QFETCH(int, rounds);
    QFETCH(bool, autoTrigger);
    QFETCH(QString, spoken);
    AgentGroup group = groupOf(members);
    group.discussionRounds = rounds;
    group.autoTrigger = autoTrigger;
    GroupGridModel model;
    model.setGroups({group});
    GroupCardDelegate delegate(&model, QApplication::font());
    QCOMPARE(delegate.accessibleText(model.index(0)), spoken);
  }
};

HV_TEST_MAIN(GroupCardTextTest)
#include "test_group_card_text.moc"
