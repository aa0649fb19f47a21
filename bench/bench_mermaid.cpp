// Mermaid flowchart renders with the real headless browser: cold (launch the browser, load
// the host page, draw), warm (the page is up, a diagram not seen before) and cached.
// Skips itself when no Chromium-family browser is installed.
#include "platform/app_assets.h"
#include "services/mermaid/linux_mermaid_backend.h"
#include "services/mermaid/mermaid_assets.h"
#include "services/mermaid/mermaid_theme.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace hv;

namespace {

template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, bool* ok, bool* done, QEventLoop* loop) {
  try {
    co_await std::move(task);
    *ok = true;
  } catch (...) {
    *ok = false;
  }
  *done = true;
  loop->quit();
}

template <typename T>
bool run(QCoro::Task<T>&& task) {
  QEventLoop loop;
  bool ok = false;
  bool done = false;
  auto runner = drive(std::move(task), &ok, &done, &loop);
  if (!done) loop.exec();  // a cached picture is there at once
  return ok;
}

QString flowchart(int n) {
  QString code = QStringLiteral("graph TD\n  Start --> Check{Ready %1?}\n").arg(n);
  for (int i = 0; i < 8; ++i) code += QStringLiteral("  Check -->|case %1| Step%1[Step %1] --> Done\n").arg(i);
  return code;
}

QCoro::Task<QByteArray> render(LinuxMermaidBackend& backend, int n) {
  return backend.renderPng(QStringLiteral("transparent"), MermaidTheme::cssVarsJson(false), flowchart(n),
                           MermaidTheme::themeVarsJson(false));
}

QCoro::Task<bool> findBrowser(LinuxMermaidBackend& backend) {
  const std::optional<QString> path = co_await backend.browserPath();
  co_return path.has_value();
}

bool haveBrowser() {
  LinuxMermaidBackend probe(LinuxMermaidBackend::Deps{});
  QEventLoop loop;
  bool found = false;
  auto task = [](QCoro::Task<bool> t, bool* out, QEventLoop* l) -> QCoro::Task<void> {
    *out = co_await std::move(t);
    l->quit();
  }(findBrowser(probe), &found, &loop);
  if (!task.isReady()) loop.exec();
  return found;
}

void BM_MermaidColdRender(benchmark::State& state) {
  if (!haveBrowser()) return state.SkipWithError("no Chromium-family browser installed");
  int n = 0;
  for (auto _ : state) {
    LinuxMermaidBackend backend(LinuxMermaidBackend::Deps{});
    const auto start = std::chrono::steady_clock::now();
    if (!run(render(backend, n++))) return state.SkipWithError("render failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    run(backend.shutdown());
  }
}
BENCHMARK(BM_MermaidColdRender)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_MermaidWarmRender(benchmark::State& state) {
  if (!haveBrowser()) return state.SkipWithError("no Chromium-family browser installed");
  LinuxMermaidBackend backend(LinuxMermaidBackend::Deps{});
  if (!run(render(backend, -1))) return state.SkipWithError("render failed");
  int n = 0;
  for (auto _ : state) {
    if (!run(render(backend, n++))) return state.SkipWithError("render failed");
  }
  run(backend.shutdown());
}
BENCHMARK(BM_MermaidWarmRender)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_MermaidCachedRender(benchmark::State& state) {
  if (!haveBrowser()) return state.SkipWithError("no Chromium-family browser installed");
  LinuxMermaidBackend backend(LinuxMermaidBackend::Deps{});
  if (!run(render(backend, 0))) return state.SkipWithError("render failed");
  for (auto _ : state) run(render(backend, 0));
  run(backend.shutdown());
}
BENCHMARK(BM_MermaidCachedRender)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Profiles and the host page go to a throw-away home.
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CACHE_HOME", (home.path() + "/.cache").toUtf8());
  if (!QFileInfo::exists(AppAssets::path(QStringLiteral("assets/js/mermaid_learn.html")))) {
    AppAssets::setRootForTesting(QCoreApplication::applicationDirPath() + QStringLiteral("/../src"));
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
