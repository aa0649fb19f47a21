// The project timeline with a month of 1,000 and 10,000 logs.
//
// BM_Grouping: what every rebuild derives: the merge of fetched and host logs, the
// summary, the counts per day and the cards.
// BM_FirstLayout: a screen for the month is built, shown and paints its first frame.
// BM_ScrollFrame: one scroll step of the card grid and the frame it paints (16.7 ms at 60 Hz).
// BM_DetailScrollFrame: the same in the detail of the largest card.
#include "bench_support.h"

#include "platform/clock.h"
#include "vision/timeline_model.h"
#include "vision/ui/timeline_overview.h"

#include <QScrollArea>

#include <benchmark/benchmark.h>

namespace {

// Mid-month, so the month holds days before and after.
const QDateTime kBenchNow = QDateTime(QDate(2026, 3, 16), QTime(12, 0));

QList<hv::ProgressLog> benchLogs(int count) {
  using T = hv::ProgressLogType;
  static const T kinds[] = {
      T::taskStarted,       T::taskCompleted, T::microLog, T::decisionMade,    T::taskFailed,       T::planCreated,
      T::strategyTriggered, T::ceoReview,     T::microLog, T::planCompleted,   T::ceoApproved,      T::microLog,
      T::taskStarted,       T::taskCompleted, T::microLog, T::strategySkipped, T::autopilotStarted, T::microLog};
  const QDateTime first(QDate(2026, 3, 1), QTime(0, 0));
  const qint64 span = first.msecsTo(kBenchNow);
  QList<hv::ProgressLog> out;
  out.reserve(count);
  for (int i = 0; i < count; ++i) {
    hv::ProgressLog log;
    log.logId = QStringLiteral("log-%1").arg(i);
    log.type = kinds[i % 18];
    log.createdAt = first.addMSecs(span * i / count);
    if (i % 3 == 0) log.planId = QStringLiteral("plan-%1").arg(i % 40);
    log.content = i % 11 == 0 ? QStringLiteral("Screenshot %1: https://cdn.example.test/shots/%1.pdf").arg(i)
                              : QStringLiteral("Step %1 of the work on the catalogue and the checkout pages").arg(i);
    out << log;
  }
  return out;
}

struct BenchTimeline {
  explicit BenchTimeline(int count) : logs(benchLogs(count)) {}
  QList<hv::ProgressLog> logs;
  hv::ManualClock clock{kBenchNow.toMSecsSinceEpoch()};

  std::unique_ptr<hv::TimelineOverview> screen() {
    // The period read answers the whole month at once; the host holds the newest 50.
    QList<hv::ProgressLog> all = logs;
    auto fetch = [all](QString, QDateTime, QDateTime) -> QCoro::Task<QList<hv::ProgressLog>> {
      QList<hv::ProgressLog> copy = all;
      co_return copy;
    };
    auto s = std::make_unique<hv::TimelineOverview>(QStringLiteral("p"), logs.mid(logs.size() - 50),
                                                    QList<hv::ProjectPlan>{}, false, std::function<void()>{},
                                                    hv::TimelineOverview::Options{.fetch = fetch, .clock = &clock});
    s->resize(1100, 800);
    return s;
  }
};

void BM_Grouping(benchmark::State& state) {
  const QList<hv::ProgressLog> logs = benchLogs(int(state.range(0)));
  const QList<hv::ProgressLog> host = logs.mid(logs.size() - 50);
  const hv::TimelinePeriod month = hv::TimelinePeriod::containing(hv::TimelinePeriodKind::month, kBenchNow);
  for (auto _ : state) {
    const QList<hv::ProgressLog> all = hv::mergeInPeriod(logs, host, month);
    benchmark::DoNotOptimize(hv::TimelineSummary::of(all));
    benchmark::DoNotOptimize(hv::countsByDay(all, month));
    benchmark::DoNotOptimize(hv::buildCards(all, {}));
  }
}
BENCHMARK(BM_Grouping)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FirstLayout(benchmark::State& state) {
  BenchTimeline data(int(state.range(0)));
  for (auto _ : state) {
    auto s = data.screen();
    s->show();
    s->selectKind(hv::TimelinePeriodKind::month);
    QCoreApplication::processEvents();
    hv::bench::paintFrame(s.get());
  }
}
BENCHMARK(BM_FirstLayout)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ScrollFrame(benchmark::State& state) {
  BenchTimeline data(int(state.range(0)));
  auto s = data.screen();
  s->show();
  s->selectKind(hv::TimelinePeriodKind::month);
  QCoreApplication::processEvents();
  hv::bench::scrollFrames(state, *s->scrollArea());
  state.counters["cards"] = double(s->cards().size());
}
BENCHMARK(BM_ScrollFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_DetailScrollFrame(benchmark::State& state) {
  BenchTimeline data(int(state.range(0)));
  auto s = data.screen();
  s->show();
  s->selectKind(hv::TimelinePeriodKind::month);
  QCoreApplication::processEvents();
  int largest = 0;
  for (int i = 0; i < s->cards().size(); ++i)
    if (s->cards()[i].logs.size() > s->cards()[largest].logs.size()) largest = i;
  s->openCardAt(largest);
  QCoreApplication::processEvents();
  hv::bench::scrollFrames(state, *s->scrollArea());
  state.counters["rows"] = double(s->openCard() ? s->openCard()->logs.size() : 0);
}
BENCHMARK(BM_DetailScrollFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return hv::bench::runBenchmarks(argc, argv); }
