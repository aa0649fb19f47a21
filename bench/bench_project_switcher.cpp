// The project switcher with 2,000 projects: opening its panel (filter, rank and lay out
// the whole list) and filter-as-you-type, one keystroke at a time. A keystroke must stay
// well inside one frame (16 ms).
//
// BM_OpenPanel: a click on the chip until the panel is shown with every project listed.
// BM_Keystroke: one character typed into the search field (the list re-filtered,
// re-ranked and laid out), cycling through a short query and back.
#include "bench_support.h"

#include "async_test.h"
#include "fake_backend.h"
#include "platform/preferences.h"
#include "projects/project_cubit.h"
#include "projects/project_recent_store.h"
#include "window/ui/project_switcher.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kProjects = 2000;

const char* const kWords[] = {"atlas", "beacon", "cobalt", "delta", "ember", "fjord", "granite", "harbor"};

/// A project container holding 2,000 projects from a fake service, and the chip over it.
struct Rig {
  hv::test::FakeBackend server{QStringLiteral("tok")};
  hv::MemoryPreferences prefs;
  hv::ProjectRecentStore recent{&prefs};
  std::unique_ptr<hv::ProjectCubit> cubit;
  std::unique_ptr<hv::ProjectSwitcher> chip;

  Rig() {
    hv::Json list = hv::Json::array();
    for (int i = 0; i < kProjects; ++i) {
      const std::string name = std::string(kWords[i % 8]) + " " + kWords[(i / 8) % 8] + " " + std::to_string(i);
      hv::Json p = {{"projectId", "p" + std::to_string(i)},
                    {"name", name},
                    {"description", "Project number " + std::to_string(i)},
                    {"updatedAt", 1'700'000'000'000LL + (i * 7919LL) % 100'000'000LL}};
      list.push_back(p);
    }
    server.route("GET", "/api/v1/project",
                 [list](const hv::test::FakeRequest&) { return hv::test::FakeResponse::json(200, list); });
    cubit = std::make_unique<hv::ProjectCubit>(&recent);
    hv::test::await(cubit->loadProjects());
    // Some were opened here, so both ranking paths run.
    for (int i = 0; i < kProjects; i += 10) recent.markOpened("p" + QString::number(i));
    hv::ProjectSwitcherServices services{.canUseTemplates = []() -> QCoro::Task<bool> { co_return false; },
                                         .lastOpened = [this](const QString& id) { return recent.lastOpened(id); }};
    chip = std::make_unique<hv::ProjectSwitcher>(*cubit, services);
    chip->resize(200, 32);
    chip->show();
    QCoreApplication::processEvents();
  }
};

Rig& rig() {
  static Rig r;
  return r;
}

void BM_OpenPanel(benchmark::State& state) {
  Rig& r = rig();
  for (auto _ : state) {
    r.chip->_open();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(r.chip->panel()->model()->rowCount());
    state.PauseTiming();
    r.chip->panel()->close();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["listed"] = kProjects;
}
BENCHMARK(BM_OpenPanel)->Unit(benchmark::kMillisecond);

void BM_Keystroke(benchmark::State& state) {
  Rig& r = rig();
  r.chip->_open();
  QCoreApplication::processEvents();
  QLineEdit* search = r.chip->panel()->searchField();
  const QString query = QStringLiteral("ember 3");
  int typed = 0;
  bool growing = true;
  for (auto _ : state) {
    // Type the query one character at a time, then erase it one at a time.
    if (growing)
      ++typed;
    else
      --typed;
    if (typed == query.size()) growing = false;
    if (typed == 0) growing = true;
    search->setText(query.left(typed));
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(r.chip->panel()->model()->rowCount());
  }
  r.chip->panel()->close();
  QCoreApplication::processEvents();
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return hv::bench::runBenchmarks(argc, argv); }
