// The groups tab with 200 groups and 1,000 past meetings: both grids are painted
// masonries over list models, so the tab never makes a widget per card and only the
// cards in view are drawn.
//
// BM_FirstPaint: a fresh tab gets its groups and meetings and paints its first frame.
// BM_Resize: the tab is resized (the columns change), laid out and painted again.
// BM_Reload: the meeting list is loaded again (every status changed) and painted.
// BM_ScrollFrame: one scroll step of the tab and the frame it paints.
#include "bench_support.h"

#include "meetings/agent_group_cubit.h"
#include "meetings/project_groups_panel.h"
#include "shared/ui/masonry_view.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {

QList<hv::AgentGroup> groups(int count) {
  QList<hv::AgentGroup> out;
  for (int i = 0; i < count; ++i) {
    hv::AgentGroup g;
    g.groupId = QStringLiteral("g%1").arg(i);
    g.name = QStringLiteral("Group number %1 with a longer name").arg(i);
    if (i % 3) g.description = QStringLiteral("What this group of agents discusses, number %1").arg(i);
    g.memberAgentNames = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    g.discussionRounds = 1 + i % 5;
    g.autoTrigger = i % 7 == 0;
    out << g;
  }
  return out;
}

QList<hv::BoardMeeting> meetings(int count, int salt) {
  static const char* statuses[] = {"complete", "failed", "paused", "stopped", "complete"};
  QList<hv::BoardMeeting> out;
  for (int i = 0; i < count; ++i) {
    hv::BoardMeeting m;
    m.meetingId = QStringLiteral("m%1").arg(i);
    if (i % 4) m.topic = QStringLiteral("Topic of meeting %1").arg(i);
    m.status = QString::fromLatin1(statuses[(i + salt) % 5]);
    m.startedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + qint64(i) * 60'000);
    out << m;
  }
  return out;
}

struct Tab {
  hv::AgentGroupCubit cubit;
  QList<hv::BoardMeeting> list;
  std::unique_ptr<hv::ProjectGroupsPanel> panel;

  explicit Tab(const QList<hv::AgentGroup>& g, QList<hv::BoardMeeting> m)
      : cubit(hv::AgentGroupBackend{.listGroups = [g](std::optional<QString>) -> QCoro::Task<QList<hv::AgentGroup>> {
          QList<hv::AgentGroup> out = g;
          co_return out;
        }}),
        list(std::move(m)) {
    [[maybe_unused]] auto load = cubit.loadGroups(QStringLiteral("p"));
    hv::GroupsMeetingBackend backend;
    backend.listMeetings = [this](QString) -> QCoro::Task<QList<hv::BoardMeeting>> {
      QList<hv::BoardMeeting> out = list;
      co_return out;
    };
    backend.getMeeting = [](QString, QString id) -> QCoro::Task<hv::BoardMeeting> {
      hv::BoardMeeting m;
      m.meetingId = id;
      co_return m;
    };
    panel = std::make_unique<hv::ProjectGroupsPanel>(
        hv::ProjectGroupsPanelArgs{.projectId = QStringLiteral("p"), .groups = &cubit, .backend = backend});
    panel->resize(1000, 800);
    QCoreApplication::sendPostedEvents();  // the first meeting load
  }

  QWidget* viewport() const { return panel->findChild<QScrollArea*>()->viewport(); }
  void frame() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    hv::bench::paintFrame(panel.get());
  }
};

void BM_FirstPaint(benchmark::State& state) {
  const auto g = groups(200);
  const auto m = meetings(1000, 0);
  for (auto _ : state) {
    Tab tab(g, m);
    tab.frame();
  }
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond);

void BM_Resize(benchmark::State& state) {
  Tab tab(groups(200), meetings(1000, 0));
  tab.frame();
  bool wide = false;
  for (auto _ : state) {
    wide = !wide;
    tab.panel->resize(wide ? 1000 : 700, 800);
    tab.frame();
  }
}
BENCHMARK(BM_Resize)->Unit(benchmark::kMillisecond);

void BM_Reload(benchmark::State& state) {
  Tab tab(groups(200), meetings(1000, 0));
  tab.frame();
  int salt = 0;
  for (auto _ : state) {
    tab.list = meetings(1000, ++salt);
    tab.panel->_loadMeetings();
    tab.frame();
  }
}
BENCHMARK(BM_Reload)->Unit(benchmark::kMillisecond);

void BM_ScrollFrame(benchmark::State& state) {
  Tab tab(groups(200), meetings(1000, 0));
  tab.frame();
  QScrollBar* bar = tab.panel->findChild<QScrollArea*>()->verticalScrollBar();
  for (auto _ : state) {
    bar->setValue(bar->value() + 40 > bar->maximum() ? 0 : bar->value() + 40);
    hv::bench::paintFrame(tab.viewport());
  }
  // Cards drawn by the last frame, of the 1,200 in the tab.
  state.counters["cards"] = tab.panel->groupGrid()->lastPaintedCards() + tab.panel->meetingGrid()->lastPaintedCards();
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return hv::bench::runBenchmarks(argc, argv); }
