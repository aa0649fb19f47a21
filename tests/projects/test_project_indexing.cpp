// The footer's code-index state: the ETA texts, and the poll state machine driven by a
// manual clock with scripted status replies (grace after a link, the final phases,
// replies for a previous project, the duplicate filter).
#include "platform/clock.h"
#include "projects/project_indexing_cubit.h"

#include <QSignalSpy>
#include <QTest>

#include <deque>
#include <memory>

#include "test_main.h"

using namespace hv;

Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

Json indexing(double percent, double eta, double done, double total) {
  return Json{{"indexing", true},
              {"progress", {{"percent", percent}, {"etaSeconds", eta}, {"filesDone", done}, {"filesTotal", total}}}};
}

}  // namespace

class ProjectIndexingTest : public QObject {
  Q_OBJECT
  std::unique_ptr<ManualClock> clock_;
  std::unique_ptr<ProjectIndexingCubit> cubit_;
  /// Replies handed out in order; an empty queue answers none (a failed request).
  std::deque<std::optional<Json>> replies_;
  QStringList asked_;
  /// Replies for this project arrive only after 1 s on the clock.
  QString slowProject_;
  int emitted_ = 0;

  [[nodiscard]] const IndexingState& state() const { return cubit_->state(); }

 private slots:
  void init() {
    clock_ = std::make_unique<ManualClock>();
    replies_.clear();
    asked_.clear();
    slowProject_.clear();
    auto fetch = [this](QString projectId) -> QCoro::Task<std::optional<Json>> {
      asked_ << projectId;
      std::optional<Json> reply;
      if (!replies_.empty()) {
        reply = replies_.front();
        replies_.pop_front();
      }
      if (projectId == slowProject_) co_await clock_->sleep(1000);
      co_return reply;
    };
    cubit_ = std::make_unique<ProjectIndexingCubit>(clock_.get(), fetch);
    emitted_ = 0;
    connect(cubit_.get(), &CubitBase::changed, this, [this] { ++emitted_; });
  }
  void cleanup() { cubit_.reset(); }

  void etaLabel_data() {
    QTest::addColumn<std::optional<qint64>>("eta");
    QTest::addColumn<QString>("label");
    QTest::newRow("none") << std::optional<qint64>() << "";
    QTest::newRow("negative") << std::optional<qint64>(-5) << "";
    QTest::newRow("0") << std::optional<qint64>(0) << "";
    QTest::newRow("45") << std::optional<qint64>(45) << "~45s left";
    QTest::newRow("59") << std::optional<qint64>(59) << "~59s left";
    QTest::newRow("119") << std::optional<qint64>(119) << "~1m left";
    QTest::newRow("3599") << std::optional<qint64>(3599) << "~59m left";
    QTest::newRow("3600") << std::optional<qint64>(3600) << "~1h 0m left";
    QTest::newRow("5400") << std::optional<qint64>(5400) << "~1h 30m left";
    QTest::newRow("7260") << std::optional<qint64>(7260) << "~2h 1m left";
  }
  void etaLabel() {
    QFETCH(std::optional<qint64>, eta);
    QFETCH(QString, label);
    QCOMPARE(IndexingState{.etaSeconds = eta}.etaLabel(), label);
  }

  void graceKeepsPreparingThenHides() {
    cubit_->onProjectLinked("p1", "Atlas");
    QCOMPARE(state().phase, IndexPhase::preparing);
    QCOMPARE(state().projectName, QStringLiteral("Atlas"));
    QCOMPARE(asked_.size(), 1);  // polled at once
    for (int tick = 1; tick <= 3; ++tick) {
      clock_->advance(2000);
      QCOMPARE(state().phase, IndexPhase::preparing);
      QVERIFY(cubit_->isPolling());
    }
    clock_->advance(2000);  // the fifth poll: no grace left, no reply
    QCOMPARE(state().phase, IndexPhase::hidden);
    QVERIFY(!cubit_->isPolling());
    clock_->advance(10000);
    QCOMPARE(asked_.size(), 5);
  }

  void finalPhase_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<IndexPhase>("phase");
    QTest::newRow("fresh") << "FRESH" << IndexPhase::built;
    QTest::newRow("error") << "ERROR" << IndexPhase::failed;
    QTest::newRow("other") << "STALE" << IndexPhase::hidden;
  }
  void finalPhase() {
    QFETCH(QString, status);
    QFETCH(IndexPhase, phase);
    replies_ = {indexing(10, 30, 1, 10), Json{{"indexing", false}, {"status", status.toStdString()}}};
    cubit_->onProjectSelected("p1", "Atlas");
    QCOMPARE(state().phase, IndexPhase::preparing);
    QCOMPARE(state().percent, 10);
    clock_->advance(2000);
    QCOMPARE(state().phase, phase);
    QCOMPARE(state().percent, -1);
    QVERIFY(!cubit_->isPolling());
  }

  void progressIsTruncated() {
    replies_ = {indexing(42.9, 61.7, 12.2, 40)};
    cubit_->onProjectSelected("p1", "Atlas");
    QCOMPARE(state().percent, 42);
    QCOMPARE(state().etaSeconds, std::optional<qint64>(61));
    QCOMPARE(state().filesDone, 12);
    QCOMPARE(state().etaLabel(), QStringLiteral("~1m left"));
  }

  void replyNameWins() {
    replies_ = {Json{{"indexing", true}, {"projectName", "From service"}}};
    cubit_->onProjectSelected("p1", "Atlas");
    QCOMPARE(state().projectName, QStringLiteral("From service"));
  }

  void onlyFilesTotalChangingEmitsNothing() {
    replies_ = {indexing(10, 30, 1, 10), indexing(10, 30, 1, 99), indexing(11, 30, 1, 99)};
    cubit_->onProjectSelected("p1", "Atlas");
    const int after = emitted_;
    clock_->advance(2000);
    QCOMPARE(emitted_, after);
    QCOMPARE(state().filesTotal, 10);
    clock_->advance(2000);
    QCOMPARE(emitted_, after + 1);
    QCOMPARE(state().percent, 11);
  }

  void sameProjectOnlyRenames() {
    replies_ = {indexing(10, 30, 1, 10)};
    cubit_->onProjectSelected("p1", "Atlas");
    const int after = emitted_;
    cubit_->onProjectSelected("p1", "Renamed");
    QCOMPARE(emitted_, after);
    QCOMPARE(asked_.size(), 1);
    replies_ = {Json{{"indexing", true}}};
    clock_->advance(2000);
    QCOMPARE(state().projectName, QStringLiteral("Renamed"));
  }

  void replyForPreviousProjectIsDropped() {
    slowProject_ = "old";
    replies_ = {indexing(50, 30, 5, 10)};
    cubit_->onProjectSelected("old", "Old");
    cubit_->onProjectSelected("new", "New");  // asks with no reply queued: none
    clock_->advance(1000);                    // the old reply arrives now
    QCOMPARE(state().projectName, QStringLiteral("New"));
    QVERIFY(state().percent != 50);
  }

  void closeStopsPolling() {
    cubit_->onProjectLinked("p1", "Atlas");
    cubit_->close();
    clock_->advance(10000);
    QCOMPARE(asked_.size(), 1);
    QVERIFY(!cubit_->isPolling());
  }
};

HV_TEST_MAIN(ProjectIndexingTest)
#include "test_project_indexing.moc"
