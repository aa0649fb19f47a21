#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

namespace hv {

/// What a script function answered and on which thread it ran.
struct ScriptAnswer {
  QString text;               ///< the function's result as text; empty when it failed
  QString error;              ///< why it failed; empty on success
  QThread* thread = nullptr;  ///< the thread the script ran on (never the UI thread)
};

/// One script engine (QJSEngine) on its own thread, never the UI thread. It evaluates the
/// bundled scripts it is given (Qt resources built from npm packages at build time; nothing
/// is fetched at run time) once, on first use, then calls their global functions in order
/// of arrival. Callers get a future that finishes on the worker's thread; continue on your
/// own thread with QFuture::then(context, ...).
class ScriptWorker : public QObject {
  Q_OBJECT
 public:
  /// The process-wide worker with the app's bundles (the highlighter, the TeX typesetter).
  static ScriptWorker& instance();
  /// Process-wide workers with one bundle each, so that highlighting and typesetting run
  /// side by side on threads of their own.
  static ScriptWorker& highlighting();
  static ScriptWorker& typesetting();

  explicit ScriptWorker(QStringList bundleResources, QObject* parent = nullptr);
  ~ScriptWorker() override;

  /// Calls the global function `function` with text arguments.
  [[nodiscard]] QFuture<ScriptAnswer> call(const QString& function, const QStringList& arguments);

  /// Ends the thread and destroys the engine there; calls after it fail at once.
  void stop();

 private:
  QThread thread_;
  QObject* host_ = nullptr;  // lives on thread_; owns the engine
};

}  // namespace hv
