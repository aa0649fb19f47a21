// What hostile answers cost the answer renderer the app uses (LLMResponseWidget): each
// class of tests/support/hostile_answers.h at the size that once crashed the app or blocked
// it, rendered in a process of its own under a watchdog, so a crash or a hang is reported
// for that class and the next one still runs.
//
// Per class it prints:
//   build_ms     the widget made from the whole text (parsed and its first blocks built in
//                its constructor), laid out at 760 px and painted once (one UI-thread
//                event: the user sees nothing move meanwhile); a small answer is rendered
//                first, so fonts and the script engines are loaded before the clock runs
//   event_max_ms the longest the UI thread then went without turning its event loop while
//                highlighting, math and images landed (3 s of events)
//   peak_mib     the process's peak resident memory (VmHWM)
//   widgets      the widgets the answer holds
//   outcome      ok, crashed (signal) or timeout (60 s)
//
//   bench_hostile_answers [--case=<name>] [--scale=<fraction of the size>] [--grab=<dir>]
// HV_BENCH_WIDTH sets another width than 760 px. With --grab, each class's first 760x900 px are also saved as
// <dir>/<class>.png. With
// --streamed, the text arrives as the service streams it, in 64 KB pieces, each followed
// by a frame; build_ms is then the longest of those steps. HV_BENCH_SLOW_MS=<ms> prints
// every event (and run of events) slower than that.
#include "../tests/support/hostile_answers.h"
#include "bench_support.h"

#include "answer/llm_response_widget.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double peakMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

/// Renders one class in this (child) process and prints its line; the exit code is 0.
int renderCase(const hv::test::HostileAnswerClass& c, double scale, const QString& grabDir, bool streamed, int argc,
               char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Each failed image load logs a line: thousands of them would bury the table.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  hv::bench::TimedApp app(argc, argv);
  const QString text = c.make(std::max<qsizetype>(1, qsizetype(double(c.size) * scale)));
  QWidget host;
  const int width =
      qEnvironmentVariableIntValue("HV_BENCH_WIDTH") > 0 ? qEnvironmentVariableIntValue("HV_BENCH_WIDTH") : 760;
  host.resize(width, 900);
  QPixmap frame(width, 900);
  {
    // Fonts, styles and the script engines' first use are the app's start-up, not this
    // answer's: a small answer takes them first.
    hv::LLMResponseWidget warm(QStringLiteral("# Warm\n\nSome *text*, `code` and $x^2$.\n\n```cpp\nint x;\n```\n"),
                               std::nullopt, &host);
    warm.resize(width, warm.heightForWidth(width));
    warm.render(&frame, QPoint(), QRegion(0, 0, width, 900));
  }
  double build = 0;
  // The widget made from the whole text is part of the first step: the text is parsed and
  // its first blocks built in the constructor.
  QElapsedTimer step;
  step.start();
  auto* view = new hv::LLMResponseWidget(streamed ? QString() : text, std::nullopt, &host);
  // Placed at its width before it is shown, as the chat's rows place a new answer.
  view->resize(width, 900);
  host.show();
  for (qsizetype end = streamed ? std::min<qsizetype>(65536, text.size()) : text.size();;
       end = std::min(text.size(), end + 65536)) {
    if (streamed) step.start();
    if (streamed) view->setText(text.left(end));
    view->resize(width, std::min(view->heightForWidth(width), 20000));
    view->render(&frame, QPoint(), QRegion(0, 0, width, 900));
    build = std::max(build, double(step.nsecsElapsed()) / 1e6);
    if (end >= text.size()) break;
  }
  hv::bench::StallProbe probe;
  probe.start();
  QElapsedTimer landing;
  landing.start();
  while (landing.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  probe.stop();
  if (!grabDir.isEmpty()) {
    // A long text lands from the parse worker after the first step: at its full height now.
    view->resize(width, std::min(view->heightForWidth(width), 20000));
    frame.fill(hv::AppTheme::bg(hv::AppTheme::current().isDark));
    view->render(&frame, QPoint(), QRegion(0, 0, width, 900), QWidget::DrawChildren);
    frame.save(grabDir + QLatin1Char('/') + QLatin1String(c.name) + QLatin1String(".png"));
  }
  std::printf("%-20s %10lld %10.1f %10lld %10.1f %8lld  ok\n", c.name, static_cast<long long>(text.size()), build,
              static_cast<long long>(probe.longestMs()), peakMiB(),
              static_cast<long long>(view->findChildren<QWidget*>().size()));
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QString only;
  QString grabDir;
  bool streamed = false;
  double scale = 1.0;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--case=", 7) == 0) only = QString::fromUtf8(argv[i] + 7);
    if (std::strncmp(argv[i], "--scale=", 8) == 0) scale = std::atof(argv[i] + 8);
    if (std::strncmp(argv[i], "--grab=", 7) == 0) grabDir = QString::fromUtf8(argv[i] + 7);
    if (std::strcmp(argv[i], "--streamed") == 0) streamed = true;
  }
  std::printf("%-20s %10s %10s %10s %10s %8s  %s\n", "class", "chars", "build_ms", "event_max_ms", "peak_mib",
              "widgets", "outcome");
  std::fflush(stdout);
  int failures = 0;
  for (const hv::test::HostileAnswerClass& c : hv::test::hostileAnswerClasses()) {
    if (!only.isEmpty() && only != QLatin1String(c.name)) continue;
    const pid_t child = fork();
    if (child == 0) {
      alarm(60);  // the watchdog: SIGALRM ends a case that hangs
      _exit(renderCase(c, scale, grabDir, streamed, argc, argv));
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) {
      ++failures;
      const int sig = WTERMSIG(status);
      std::printf("%-20s %10s %10s %10s %10s %8s  %s\n", c.name, "-", "-", "-", "-", "-",
                  sig == SIGALRM ? "timeout" : qPrintable(QStringLiteral("crashed (%1)").arg(strsignal(sig))));
      std::fflush(stdout);
    }
  }
  return failures == 0 ? 0 : 1;
}
