#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

namespace hv {

/// What a script function answered and on which thread it ran.
struct ScriptAnswer {
  QString text;               ///< the function's result as text; empty when it failed
  QString error;              ///< why it failed; empty on success
  QThread* thread = nullptr;  ///< the thread the script ran on (never the UI thread)
  bool timedOut = false;      ///< ended at the worker's time limit
  bool cancelled = false;     ///< every requester went away (or was stopped) before the answer
};

/// Who asked for script work: a block of an answer, or the answer itself. Cancelling it
/// (or destroying it) drops its queued calls and ends its running one; their futures finish
/// at once with `cancelled`. A requester made under a parent is cancelled with it, so that
/// Stop on an answer ends the work of all its blocks.
class ScriptRequester {
 public:
  explicit ScriptRequester(const ScriptRequester* parent = nullptr);
  ~ScriptRequester();
  ScriptRequester(const ScriptRequester&) = delete;
  ScriptRequester& operator=(const ScriptRequester&) = delete;

  void cancel();
  [[nodiscard]] bool isCancelled() const;

  /// What calls hold: shared with the requester, outlives it.
  struct State;
  [[nodiscard]] const std::shared_ptr<State>& state() const { return state_; }

 private:
  std::shared_ptr<State> state_;
};

/// One call of a global script function.
struct ScriptCall {
  QString function;
  QStringList arguments;
  /// Who waits for it; null: nobody cancels it (it still ends at the time limit).
  const ScriptRequester* requester = nullptr;
  /// The requester's call still queued for another text is dropped for this one: a block
  /// that changed (a streamed fence, a code view given new code) keeps one call queued.
  bool replacesQueued = true;
};

/// Script engines (QJSEngine) on threads of their own, never the UI thread. Each engine
/// evaluates the bundled scripts it is given (Qt resources built from npm packages at build
/// time; nothing is fetched at run time) on first use, then calls their global functions
/// from one shared queue in order of arrival. Callers get a future that finishes on a
/// worker's thread (or on the cancelling thread); continue on your own thread with
/// QFuture::then(context, ...).
///
/// Model text reaches these scripts, and a crafted text can keep a grammar or the
/// typesetter busy for minutes. So every call has a time limit, after which a watchdog
/// interrupts the engine and the engine is built afresh for the next call (an interrupted
/// script may leave the bundle's own state half updated); and the engines are several, so
/// one slow call does not hold up every other block.
class ScriptWorker : public QObject {
  Q_OBJECT
 public:
  struct Options {
    QStringList bundles;
    /// Engines working the queue side by side; each loads the bundles on first use.
    int threads = 2;
    /// A call still running after this many milliseconds is interrupted and answers a
    /// failure (the block shows its source). Ordinary code blocks and formulas take a few
    /// milliseconds; a 40 x 40 array took over 3 s on a machine busy with builds, and the
    /// limit should end only what no reader waits for.
    int timeLimitMs = 5000;
  };

  /// The process-wide worker with the app's bundles (the highlighter, the TeX typesetter).
  static ScriptWorker& instance();
  /// Process-wide workers with one bundle each, so that highlighting and typesetting run
  /// side by side on threads of their own.
  static ScriptWorker& highlighting();
  static ScriptWorker& typesetting();

  explicit ScriptWorker(QStringList bundleResources, QObject* parent = nullptr);
  explicit ScriptWorker(Options options, QObject* parent = nullptr);
  ~ScriptWorker() override;

  /// Calls the global function `function` with text arguments. The same function and
  /// arguments asked for again while queued or running are worked once: every caller gets
  /// the one answer.
  [[nodiscard]] QFuture<ScriptAnswer> call(const QString& function, const QStringList& arguments);
  [[nodiscard]] QFuture<ScriptAnswer> call(const ScriptCall& call);

  /// Calls waiting for an engine (for checks).
  [[nodiscard]] int queuedCalls() const;
  /// Calls an engine is working on (for checks).
  [[nodiscard]] int runningCalls() const;
  [[nodiscard]] const Options& options() const;

  /// Ends the threads and destroys the engines there; calls after it fail at once.
  void stop();

 private:
  friend class ScriptRequester;
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace hv
