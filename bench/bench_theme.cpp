// Cost of a theme switch: building a theme, generating its style sheet, and applying it
// app-wide to a window of about two hundred widgets (what a click in the appearance
// settings costs), plus the hashed colour lookup that lists call per row.
#include "bench_support.h"

#include "theme/app_theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

void BM_BuildTheme(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(hv::AppTheme::dark());
}
BENCHMARK(BM_BuildTheme);

void BM_StyleSheet(benchmark::State& state) {
  const hv::ThemeData theme = hv::AppTheme::dark();
  for (auto _ : state) benchmark::DoNotOptimize(theme.styleSheet());
}
BENCHMARK(BM_StyleSheet);

void BM_ApplyToOpenWindow(benchmark::State& state) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  for (int i = 0; i < 50; ++i) {
    auto* label = new QLabel(QStringLiteral("Row %1").arg(i), &window);
    label->setProperty("hvText", QStringLiteral("bodyMedium"));
    layout->addWidget(label);
    layout->addWidget(new QPushButton(QStringLiteral("Open"), &window));
    layout->addWidget(new QLineEdit(&window));
    layout->addWidget(new QCheckBox(QStringLiteral("Pin"), &window));
  }
  window.show();
  bool dark = false;
  for (auto _ : state) {
    dark = !dark;
    hv::AppTheme::apply(dark ? hv::AppTheme::dark() : hv::AppTheme::light());
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_ApplyToOpenWindow)->Unit(benchmark::kMillisecond);

void BM_AgentColor(benchmark::State& state) {
  const QString name = QStringLiteral("project-planner");
  for (auto _ : state) benchmark::DoNotOptimize(hv::AppTheme::agentColor(name));
}
BENCHMARK(BM_AgentColor);

}  // namespace

int main(int argc, char** argv) { return hv::bench::runBenchmarks(argc, argv); }
