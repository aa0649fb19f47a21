#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hv {

/// What the local container engine and its sandbox need.
enum class EngineState {
  ready,           ///< engine installed, sandbox answers its health check
  sandboxMissing,  ///< engine installed, sandbox down: can be provisioned without asking
  engineMissing,   ///< the engine must be installed (consent and password)
  rebootRequired,  ///< the install needs a restart (or a new login) to finish
  unsupported,     ///< this machine cannot run the engine
  unknown,         ///< no installer script was found
};

/// One progress line of a setup script: "PROGRESS <step> <percent>".
struct EngineProgress {
  QString step;
  /// As the script printed it; not clamped.
  int percent = 0;

  /// The text shown for the step ("Working" for words without a label of their own).
  [[nodiscard]] QString label() const;
  bool operator==(const EngineProgress&) const = default;
};

/// Checks, installs and starts the local container engine and its sandbox by running
/// the two scripts shipped beside the program: the engine installer
/// "hv-install-engine.sh" and the sandbox provisioner "sandbox/hv-local-sandbox.sh".
/// Exit codes become an EngineState, "PROGRESS" lines become progress(), and error
/// output becomes `lastError`, explained for the user after a failed run.
///
/// The installer is run as root (through pkexec), so scripts are looked up only in the
/// installed program's own folders (the executable's folder and its parent) and in the
/// development folder fixed at build time, never in the current directory.
class EngineSetupService : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kInstallerName = "hv-install-engine.sh";
  static constexpr const char* kProvisionerName = "sandbox/hv-local-sandbox.sh";

  struct Options {
    /// The running executable (resolved); its folder and that folder's parent are searched.
    QString executablePath;
    /// Build-time development folder of the scripts (searched last); empty for none.
    QString developmentScriptsDir;
    QString healthUrl = QStringLiteral("http://localhost:9090/health");
  };

  /// The options of this process: its executable and the source tree's "scripts/local".
  [[nodiscard]] static Options defaultOptions();

  explicit EngineSetupService(Options options = defaultOptions(), QObject* parent = nullptr);

  /// The process-wide service, created on first use.
  static EngineSetupService& instance();

  /// Runs the installer with "--check" and probes the sandbox.
  virtual QCoro::Task<EngineState> check();
  /// GET the sandbox health route (fixed port 9090): true only for status 200.
  virtual QCoro::Task<bool> isSandboxUp();
  /// The privileged step (only when "--check" says it is needed), the per-user step,
  /// then a fresh check().
  virtual QCoro::Task<EngineState> install();
  /// Runs the provisioner; true on exit code 0.
  virtual QCoro::Task<bool> provisionSandbox();
  /// Restarting the machine is not offered on this platform: always false.
  virtual QCoro::Task<bool> rebootNow();

  /// The most recent error text of any script run, until clearLastError().
  [[nodiscard]] const std::optional<QString>& lastError() const { return lastError_; }
  /// Forgets the last error: callers do so before a run whose failure they show.
  void clearLastError() { lastError_.reset(); }

  /// The script file for `name` ("hv-install-engine.sh", "sandbox/hv-local-sandbox.sh"),
  /// or empty when none of the candidates exists.
  [[nodiscard]] QString findScript(const QString& name) const;
  /// The places searched for `name`, in order.
  [[nodiscard]] QStringList scriptCandidates(const QString& name) const;

  /// The user-facing explanation of a failed run's exit code, with `detail` (the last
  /// error text) after two line breaks where the explanation takes one.
  [[nodiscard]] static QString explain(int exitCode, const std::optional<QString>& detail);

 signals:
  /// A progress line of a streamed run.
  void progress(const hv::EngineProgress& event);

 protected:
  /// Tests of callers may replace the service with a subclass.
  void setLastError(const QString& text) { lastError_ = text; }

 private:
  QCoro::Task<int> _runExit(const QString& script, const QStringList& arguments, bool stream, bool elevated);
  void _onLine(const QString& line);
  [[nodiscard]] QString _explainLinux(int code) const { return explain(code, lastError_); }

  Options options_;
  std::optional<QString> lastError_;
};

}  // namespace hv
