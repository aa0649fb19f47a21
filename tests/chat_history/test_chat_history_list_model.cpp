// The history list model under QAbstractItemModelTester: pages appended, rows updated in
// place, rows removed, anything else reset; and what each role gives.
#include "chat_history/ui/chat_history_list_model.h"
#include "platform/clock.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {

ChatSession make(const QString& id, const QString& title = QStringLiteral("T")) {
  ChatSession s;
  s.id = id;
  s.title = title;
  s.startTime = QDateTime::fromMSecsSinceEpoch(1'000'000);
  return s;
}

std::vector<ChatSession> list(const QStringList& ids) {
  std::vector<ChatSession> out;
  for (const auto& id : ids) out.push_back(make(id));
  return out;
}

QStringList rows(const QAbstractItemModel& model) {
  QStringList out;
  for (int i = 0; i < model.rowCount(); ++i)
    out << model.index(i, 0).data(ChatHistoryListModel::SessionIdRole).toString();
  return out;
}

}  // namespace

class ChatHistoryListModelTest : public QObject {
  Q_OBJECT
 private slots:
  void changes_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("resets");
    QTest::newRow("first page") << QStringList{} << QStringList{"a", "b"} << 1 << 0 << 0;
    QTest::newRow("next page") << QStringList{"a", "b"} << QStringList{"a", "b", "c", "d"} << 1 << 0 << 0;
    QTest::newRow("same list") << QStringList{"a", "b"} << QStringList{"a", "b"} << 0 << 0 << 0;
    QTest::newRow("one deleted") << QStringList{"a", "b", "c"} << QStringList{"a", "c"} << 0 << 1 << 0;
    QTest::newRow("two runs deleted") << QStringList{"a", "b", "c", "d", "e"} << QStringList{"a", "d"} << 0 << 2 << 0;
    QTest::newRow("all deleted") << QStringList{"a", "b"} << QStringList{} << 0 << 1 << 0;
    QTest::newRow("started over") << QStringList{"a", "b"} << QStringList{"x"} << 0 << 0 << 1;
  }
  void changes() {
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    QFETCH(int, resets);
    ManualClock clock(2'000'000);
    ChatHistoryListModel model(clock);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setSessions(list(before));
    QSignalSpy ins(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy rem(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setSessions(list(after));
    QCOMPARE(rows(model), after);
    QCOMPARE(ins.size(), inserted);
    QCOMPARE(rem.size(), removed);
    QCOMPARE(reset.size(), resets);
  }

  void updatedRowReportsDataChanged() {
    ManualClock clock(2'000'000);
    ChatHistoryListModel model(clock);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setSessions(list({"a", "b", "c"}));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    auto next = list({"a", "b", "c", "d"});
    next[1].title = QStringLiteral("renamed");
    model.setSessions(next);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toModelIndex().row(), 1);
    QCOMPARE(model.index(1).data().toString(), QStringLiteral("renamed"));
  }

  void roles() {
    ManualClock clock(QDateTime(QDate(2026, 12, 14), QTime(15, 30)).toMSecsSinceEpoch());
    ChatHistoryListModel model(clock);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ChatSession open = make("open", QString());
    open.startTime = clock.now().addSecs(-90 * 60);
    ChatSession ended = make("ended", QStringLiteral("Plans"));
    ended.agentName = QStringLiteral("writer");
    ended.startTime = clock.now().addDays(-3);
    ended.endTime = clock.now().addSecs(-30);
    model.setSessions({open, ended});

    const QModelIndex a = model.index(0);
    QCOMPARE(a.data().toString(), QStringLiteral("No Title"));
    QCOMPARE(a.data(ChatHistoryListModel::TitleRole).toString(), QString());
    QCOMPARE(a.data(ChatHistoryListModel::AgentNameRole).toString(), QString());
    // Without an end time: the start time's relative label and no clock label.
    QCOMPARE(a.data(ChatHistoryListModel::RelativeTimeRole).toString(), QStringLiteral("1 hour ago"));
    QCOMPARE(a.data(ChatHistoryListModel::ClockRole).toString(), QString());

    const QModelIndex b = model.index(1);
    QCOMPARE(b.data().toString(), QStringLiteral("Plans"));
    QCOMPARE(b.data(ChatHistoryListModel::AgentNameRole).toString(), QStringLiteral("writer"));
    QCOMPARE(b.data(ChatHistoryListModel::RelativeTimeRole).toString(), QStringLiteral("Just now"));
    QVERIFY(!b.data(ChatHistoryListModel::ClockRole).toString().isEmpty());

    // Times are measured when asked: the clock moves on, the label follows.
    clock.advance(2 * 60'000);
    QCOMPARE(b.data(ChatHistoryListModel::RelativeTimeRole).toString(), QStringLiteral("2 minutes ago"));
  }
};

HV_TEST_GUILESS_MAIN(ChatHistoryListModelTest)
#include "test_chat_history_list_model.moc"
