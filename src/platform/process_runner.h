#pragma once

#include "platform/clock.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

namespace hv {

/// How a process run ended.
struct ProcessOutcome {
  /// The program was found and started.
  bool started = false;
  /// The time-out struck and the process was killed.
  bool timedOut = false;
  /// Ended by a signal (a crash or the kill of a time-out): the exit code means nothing.
  bool crashed = false;
  int exitCode = -1;
  /// Why it could not be started or did not end normally; empty otherwise.
  QString errorText;
  /// Standard output, when `Output::Capture` was asked for.
  QByteArray standardOutput;
  /// Standard error, when `Output::Capture` was asked for.
  QByteArray standardError;

  /// Started and exited on its own with this code.
  [[nodiscard]] bool exitedWith(int code) const { return started && !crashed && !timedOut && exitCode == code; }
};

/// One external command to run.
struct ProcessSpec {
  enum class Output { Discard, Capture, Lines };

  /// A bare name is looked up on PATH only (never in the current directory);
  /// a name with a "/" is used as it is.
  QString program;
  QStringList arguments;
  /// 0: no time-out. Measured on `clock`, so tests drive it with ManualClock.
  qint64 timeoutMs = 0;
  Clock* clock = nullptr;
  Output output = Output::Discard;
  /// With `Output::Lines`: each UTF-8 line of standard output and standard error,
  /// without its line break, in the order read. Every line is delivered before the
  /// run's task ends.
  std::function<void(const QString&)> onStdoutLine;
  std::function<void(const QString&)> onStderrLine;
  /// The folder the process starts in; empty: this process's own.
  QString workingDirectory;
  /// Added to (or replacing in) this process's environment for the child only. Never
  /// logged: it may carry a secret that must stay off the command line.
  QMap<QString, QString> extraEnvironment;
  /// Written to the child's standard input, which is then closed. Without it the child
  /// reads end-of-file at once.
  QByteArray standardInput;
};

/// The absolute path of `name` on PATH, or empty when it is not there.
[[nodiscard]] QString findOnPath(const QString& name);

/// Runs a process to its end (or its time-out) on the event loop; never throws.
QCoro::Task<ProcessOutcome> runProcess(ProcessSpec spec);

}  // namespace hv
