#include "services/engine_setup_service.h"

#include "config/build_config.h"
#include "core/log.h"
#include "platform/process_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include "platform/tls_gate.h"

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace hv {

namespace {
// Built outside the coroutines: GCC 12 cannot put string-literal temporaries into a
// coroutine frame ("array used as initializer").
const QStringList kCheckArgs{QStringLiteral("--check")};
const QStringList kInstallArgs{QStringLiteral("--yes")};
const QStringList kUserSetupArgs{QStringLiteral("--user-setup")};
const QString kBash = QStringLiteral("bash");
const QString kPkexec = QStringLiteral("pkexec");
}  // namespace

QString EngineProgress::label() const {
  static const QHash<QString, QString> labels = {
      {QStringLiteral("wsl"), QStringLiteral("Enabling WSL2")},
      {QStringLiteral("distro"), QStringLiteral("Installing Linux")},
      {QStringLiteral("systemd"), QStringLiteral("Configuring the engine")},
      {QStringLiteral("nerdctl"), QStringLiteral("Installing the container runtime")},
      {QStringLiteral("download"), QStringLiteral("Downloading the sandbox")},
      {QStringLiteral("import"), QStringLiteral("Installing the sandbox")},
      {QStringLiteral("start"), QStringLiteral("Starting the sandbox")},
  };
  return labels.value(step, QStringLiteral("Working"));
}

EngineSetupService::Options EngineSetupService::defaultOptions() {
  Options options;
  const QString exe = QCoreApplication::applicationFilePath();
  const QString resolved = QFileInfo(exe).canonicalFilePath();
  options.executablePath = resolved.isEmpty() ? exe : resolved;
  options.developmentScriptsDir = QStringLiteral(HV_BUILD_SOURCE_DIR "/scripts/local");
  return options;
}

EngineSetupService::EngineSetupService(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {}

EngineSetupService& EngineSetupService::instance() {
  static QPointer<EngineSetupService> service;
  if (!service) service = new EngineSetupService(defaultOptions(), QCoreApplication::instance());
  return *service;
}

QStringList EngineSetupService::scriptCandidates(const QString& name) const {
  const auto join = [](const QString& dir, const QString& rest) {
    return dir.endsWith(QLatin1Char('/')) ? dir + rest : dir + QLatin1Char('/') + rest;
  };
  QStringList candidates;
  const QString last = name.section(QLatin1Char('/'), -1);
  const QString exeDir = QFileInfo(options_.executablePath).absolutePath();
  const QString parent = QFileInfo(exeDir).absolutePath();
  const bool hasParent = parent != exeDir;
  if (hasParent) candidates << join(parent, name);
  candidates << join(exeDir, name);
  candidates << join(exeDir, QStringLiteral("scripts/local/") + last);
  if (hasParent) candidates << join(parent, QStringLiteral("scripts/local/") + last);
  if (!options_.developmentScriptsDir.isEmpty()) candidates << join(options_.developmentScriptsDir, last);
  return candidates;
}

QString EngineSetupService::findScript(const QString& name) const {
  for (const QString& candidate : scriptCandidates(name)) {
    if (QFileInfo(candidate).isFile()) return candidate;
  }
  return {};
}

QString EngineSetupService::explain(int exitCode, const std::optional<QString>& lastError) {
  const QString detail = lastError ? QStringLiteral("\n\n") + *lastError : QString();
  switch (exitCode) {
    case 5:
      return QStringLiteral("This machine cannot run the container engine yet.") + detail;
    case 6:
      return QStringLiteral("The container engine is not installed yet.") + detail;
    case 7:
      return QStringLiteral(
          "You already have a rootless containerd set up that is not running. Start it (systemctl --user start "
          "containerd) and try again — Halvenor will use it rather than replace it.");
    case 126:
      return QStringLiteral("The password prompt was closed, so nothing was installed.");
    case 127:
      return QStringLiteral(
                 "No password prompt could be shown (no desktop permission agent). Run the command below in a "
                 "terminal instead.") +
             detail;
    default:
      return QStringLiteral("Setup exited with code %1.").arg(exitCode) + detail;
  }
}

void EngineSetupService::_onLine(const QString& line) {
  if (line.startsWith(QLatin1String("PROGRESS "))) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList fields = line.split(blanks);
    if (fields.size() >= 3) {
      bool ok = false;
      const int percent = fields[2].toInt(&ok);
      if (ok) emit progress(EngineProgress{fields[1], percent});
    }
    return;
  }
  if (line.contains(QLatin1String("ERROR")) || line.contains(QLatin1String("error"))) lastError_ = line.trimmed();
}

QCoro::Task<int> EngineSetupService::_runExit(const QString& script, const QStringList& arguments, bool stream,
                                              bool elevated) {
  QPointer<EngineSetupService> self(this);
  ProcessSpec spec{.program = elevated ? kPkexec : kBash,
                   .arguments = QStringList{script} + arguments,
                   .output = stream ? ProcessSpec::Output::Lines : ProcessSpec::Output::Discard};
  if (stream) {
    spec.onStdoutLine = [self](const QString& line) {
      if (self) self->_onLine(line);
    };
    spec.onStderrLine = [self](const QString& line) {
      if (self) self->lastError_ = line;
    };
  }
  const ProcessOutcome outcome = co_await runProcess(std::move(spec));
  if (!self) co_return -1;
  if (!outcome.started || outcome.crashed) {
    lastError_ = outcome.errorText;
    hvLog("EngineSetup") << "failed to run " << script << ": " << outcome.errorText;
    co_return -1;
  }
  co_return outcome.exitCode;
}

QCoro::Task<EngineState> EngineSetupService::check() {
  QPointer<EngineSetupService> self(this);
  const QString installer = findScript(QString::fromLatin1(kInstallerName));
  if (installer.isEmpty()) co_return EngineState::unknown;
  const int code = co_await _runExit(installer, kCheckArgs, false, false);
  if (!self) co_return EngineState::unknown;
  switch (code) {
    case 0:
      co_return (co_await isSandboxUp()) ? EngineState::ready : EngineState::sandboxMissing;
    case 2:
      co_return EngineState::rebootRequired;
    case 5:
      co_return EngineState::unsupported;
    default:
      co_return EngineState::engineMissing;
  }
}

QCoro::Task<bool> EngineSetupService::isSandboxUp() {
  // Its own client: a short-lived probe with its own time-outs, 2 s to connect and 3 s
  // more for the answer, so 5 s in all.
  const QUrl url(options_.healthUrl);
  co_await TlsGate::before(url);
  QNetworkAccessManager nam;
  QNetworkRequest request{url};
  request.setTransferTimeout(5000);
  std::unique_ptr<QNetworkReply> reply(nam.get(request));
  co_await qCoro(reply.get()).waitForFinished();
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  co_return status.isValid() && status.toInt() == 200;
}

QCoro::Task<EngineState> EngineSetupService::install() {
  QPointer<EngineSetupService> self(this);
  const QString installer = findScript(QString::fromLatin1(kInstallerName));
  if (installer.isEmpty()) co_return EngineState::unknown;

  const int checked = co_await _runExit(installer, kCheckArgs, false, false);
  if (!self) co_return EngineState::unknown;
  if (checked == 1) {
    const int code = co_await _runExit(installer, kInstallArgs, true, true);
    if (!self) co_return EngineState::unknown;
    if (code != 0) {
      lastError_ = _explainLinux(code);
      co_return code == 5 ? EngineState::unsupported : EngineState::engineMissing;
    }
  }

  const int code = co_await _runExit(installer, kUserSetupArgs, true, false);
  if (!self) co_return EngineState::unknown;
  if (code != 0) {
    lastError_ = _explainLinux(code);
    co_return code == 5 ? EngineState::unsupported : EngineState::engineMissing;
  }
  co_return co_await check();
}

QCoro::Task<bool> EngineSetupService::provisionSandbox() {
  QPointer<EngineSetupService> self(this);
  const QString provisioner = findScript(QString::fromLatin1(kProvisionerName));
  if (provisioner.isEmpty()) co_return false;
  const QStringList noArguments;
  const int code = co_await _runExit(provisioner, noArguments, true, false);
  if (!self) co_return false;
  if (code == 0) co_return true;
  lastError_ = _explainLinux(code);
  co_return false;
}

QCoro::Task<bool> EngineSetupService::rebootNow() { co_return false; }

}  // namespace hv
