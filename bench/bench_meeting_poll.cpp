// What a poll of a long board meeting costs the live meeting view.
//
// BM_PollAddsATurn: a running meeting of 300 turns shown in the side panel's size, scrolled
// to the end as it follows the meeting; each iteration delivers the meeting again with one
// more turn (as the 2-second poll does), lets the view lay out and paints it. Counters: the
// UI-thread time of one poll with its paint (ms, mean and the longest) and of applying it
// without the paint (the state, the rows and their layout), the rows built per poll, the rows
// holding widgets, and the resident memory the view added with its first 300 turns (MiB).
//
// BM_PollUnchanged: the same meeting delivered again with nothing new (most polls).
#include "bench_support.h"
#include "meetings/board_meeting_cubit.h"
#include "meetings/group_chat_widget.h"
#include "meetings/meeting_transcript_list.h"
#include "platform/clock.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

double residentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

hv::BoardMessage turn(int i) {
  hv::BoardMessage m;
  m.role = QStringLiteral("agent-%1").arg(i % 4);
  m.roleLabel = QStringLiteral("Agent %1").arg(i % 4);
  m.round = 1 + i / 4;
  m.content = QStringLiteral(
                  "### Turn %1\n\nOn **pricing** my concern is *margin*:\n\n- the smallest version\n"
                  "- the riskiest assumption\n\nA pilot of two weeks would tell us.")
                  .arg(i);
  m.timestamp = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + i * 60'000);
  return m;
}

/// A meeting container whose polls answer with `next`, on a clock the benchmark moves.
struct Rig {
  hv::ManualClock clock;
  hv::BoardMeeting next;
  hv::BoardMeetingCubit cubit{
      hv::BoardMeetingDeps{.triggerStrategy = [](QString, QString, std::optional<QString>,
                                                 std::optional<QList<hv::ProjectContextRef>>) -> QCoro::Task<hv::Json> {
                             co_return hv::Json{{"meetingId", "m1"}};
                           },
                           .getMeeting = [this](QString, QString) -> QCoro::Task<hv::BoardMeeting> {
                             hv::BoardMeeting m = next;
                             co_return m;
                           },
                           .clock = &clock}};

  Rig() {
    next.meetingId = QStringLiteral("m1");
    next.topic = QStringLiteral("Spring pricing");
    next.status = QStringLiteral("running");
    cubit.selectGroup(hv::AgentGroup{.groupId = QStringLiteral("g1")}, QStringLiteral("p1"));
    (void)cubit.startFromPending();
  }

  void poll() {
    bool changed = false;
    const QMetaObject::Connection c =
        QObject::connect(&cubit, &hv::CubitBase::changed, &cubit, [&changed] { changed = true; });
    for (int i = 0; i < 40 && !changed; ++i) clock.advance(100);
    QObject::disconnect(c);
  }
};

void frame(QWidget& w) {
  QCoreApplication::processEvents();
  (void)w.grab();
}

void run(benchmark::State& state, bool addTurn) {
  Rig rig;
  hv::GroupChatWidget view(rig.cubit, [] {});
  view.resize(420, 800);
  view.show();
  const double before = residentMiB();
  for (int i = 0; i < 300; ++i) rig.next.transcript << turn(i);
  rig.poll();
  view.transcript()->jumpToEnd();
  frame(view);
  const double after = residentMiB();
  double longest = 0;
  double total = 0;
  double applied = 0;
  int polls = 0;
  const int builtBefore = view.transcript()->builds();
  for (auto _ : state) {
    if (addTurn) rig.next.transcript << turn(int(rig.next.transcript.size()));
    QElapsedTimer t;
    t.start();
    rig.poll();
    applied += double(t.nsecsElapsed()) / 1e6;
    frame(view);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    longest = std::max(longest, ms);
    total += ms;
    ++polls;
    // Between polls (2 s apart) the view's scroll to the end has long finished.
    state.PauseTiming();
    view.transcript()->jumpToEnd();
    frame(view);
    state.ResumeTiming();
  }
  state.counters["poll_ms_mean"] = polls ? total / polls : 0;
  state.counters["poll_ms_max"] = longest;
  state.counters["apply_ms_mean"] = polls ? applied / polls : 0;
  state.counters["rows_built_per_poll"] = polls ? double(view.transcript()->builds() - builtBefore) / polls : 0;
  state.counters["live_rows"] = double(view.transcript()->liveKeys().size());
  state.counters["rss_300_turns_MiB"] = after - before;
}

void BM_PollAddsATurn(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_PollAddsATurn)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_PollUnchanged(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_PollUnchanged)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) { return hv::bench::runBenchmarks(argc, argv); }
