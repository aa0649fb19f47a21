#include "platform/process_runner.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorosignal.h>

#include <memory>

namespace hv {

QString findOnPath(const QString& name) {
  if (name.isEmpty() || name.contains(QLatin1Char('/'))) return {};
  return QStandardPaths::findExecutable(name);
}

namespace {

// Splits a byte stream into lines as they arrive; a last line without a break is
// delivered by finish().
class LineSplitter {
 public:
  explicit LineSplitter(std::function<void(const QString&)> sink) : sink_(std::move(sink)) {}

  void feed(const QByteArray& bytes) {
    buffer_ += bytes;
    qsizetype start = 0;
    for (;;) {
      const qsizetype nl = buffer_.indexOf('\n', start);
      if (nl < 0) break;
      emitLine(buffer_.mid(start, nl - start));
      start = nl + 1;
    }
    buffer_.remove(0, start);
  }

  void finish() {
    if (!buffer_.isEmpty()) emitLine(buffer_);
    buffer_.clear();
  }

 private:
  void emitLine(QByteArray line) {
    if (line.endsWith('\r')) line.chop(1);
    if (sink_) sink_(QString::fromUtf8(line));
  }
  std::function<void(const QString&)> sink_;
  QByteArray buffer_;
};

}  // namespace

QCoro::Task<ProcessOutcome> runProcess(ProcessSpec spec) {
  ProcessOutcome outcome;
  const QString program = spec.program.contains(QLatin1Char('/')) ? spec.program : findOnPath(spec.program);
  if (program.isEmpty()) {
    outcome.errorText = QStringLiteral("%1: not found on PATH").arg(spec.program);
    co_return outcome;
  }

  // QProcess reports a missing working folder only once its start wait has run out.
  if (!spec.workingDirectory.isEmpty() && !QFileInfo(spec.workingDirectory).isDir()) {
    outcome.errorText = QStringLiteral("%1: no such folder").arg(spec.workingDirectory);
    co_return outcome;
  }

  auto process = std::make_unique<QProcess>();
  process->setProgram(program);
  process->setArguments(spec.arguments);
  if (!spec.workingDirectory.isEmpty()) process->setWorkingDirectory(spec.workingDirectory);
  if (!spec.extraEnvironment.isEmpty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = spec.extraEnvironment.cbegin(); it != spec.extraEnvironment.cend(); ++it)
      env.insert(it.key(), it.value());
    process->setProcessEnvironment(env);
  }
  LineSplitter out(spec.onStdoutLine);
  LineSplitter err(spec.onStderrLine);
  switch (spec.output) {
    case ProcessSpec::Output::Discard:
      process->setStandardOutputFile(QProcess::nullDevice());
      process->setStandardErrorFile(QProcess::nullDevice());
      break;
    case ProcessSpec::Output::Capture:
      break;
    case ProcessSpec::Output::Lines:
      QObject::connect(process.get(), &QProcess::readyReadStandardOutput, process.get(),
                       [&out, p = process.get()] { out.feed(p->readAllStandardOutput()); });
      QObject::connect(process.get(), &QProcess::readyReadStandardError, process.get(),
                       [&err, p = process.get()] { err.feed(p->readAllStandardError()); });
      break;
  }

  bool finished = false;
  bool failedToStart = false;
  QObject::connect(process.get(), &QProcess::finished, process.get(), [&finished] { finished = true; });
  QObject::connect(process.get(), &QProcess::errorOccurred, process.get(), [&failedToStart](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) failedToStart = true;
  });

  process->start();
  // Waits for the start or the start failure, whichever comes.
  if (process->state() == QProcess::Starting && !failedToStart) co_await qCoro(process.get()).waitForStarted(30000);
  if (failedToStart || (process->state() == QProcess::NotRunning && !finished)) {
    outcome.errorText = process->errorString();
    co_return outcome;
  }
  outcome.started = true;
  if (!spec.standardInput.isEmpty()) process->write(spec.standardInput);
  process->closeWriteChannel();

  TimerHandle deadline;
  if (spec.timeoutMs > 0) {
    Clock& clock = spec.clock ? *spec.clock : Clock::system();
    deadline = clock.singleShot(spec.timeoutMs, process.get(), [&outcome, p = process.get()] {
      outcome.timedOut = true;
      p->kill();
    });
  }
  if (!finished) co_await qCoro(process.get(), &QProcess::finished);
  deadline.cancel();

  if (spec.output == ProcessSpec::Output::Lines) {
    out.feed(process->readAllStandardOutput());
    err.feed(process->readAllStandardError());
    out.finish();
    err.finish();
  } else if (spec.output == ProcessSpec::Output::Capture) {
    outcome.standardOutput = process->readAllStandardOutput();
    outcome.standardError = process->readAllStandardError();
  }

  if (process->exitStatus() == QProcess::CrashExit) {
    outcome.crashed = true;
    if (outcome.errorText.isEmpty())
      outcome.errorText = outcome.timedOut ? QStringLiteral("%1 timed out").arg(spec.program)
                                           : QStringLiteral("%1 crashed").arg(spec.program);
  } else {
    outcome.exitCode = process->exitCode();
  }
  co_return outcome;
}

}  // namespace hv
