#include "services/docker_sandbox_manager.h"

#include "core/log.h"
#include "platform/preferences.h"
#include "platform/process_runner.h"
#include "services/http_deadline.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

namespace hv {

namespace {
// Built outside the coroutines: GCC 12 cannot put string-literal temporaries into a
// coroutine frame ("array used as initializer").
const QString kDocker = QStringLiteral("docker");
const QStringList kInfoArgs{QStringLiteral("info"), QStringLiteral("--format"), QStringLiteral("{{.ServerVersion}}")};
const QStringList kInspectArgs{QStringLiteral("inspect"), QStringLiteral("--format"),
                               QStringLiteral("{{.State.Status}}"),
                               QString::fromLatin1(DockerSandboxManager::kContainerName)};
const QStringList kImageArgs{QStringLiteral("image"), QStringLiteral("inspect"),
                             QString::fromLatin1(DockerSandboxManager::kImageName)};
}  // namespace

namespace {
SandboxStatus containerStatus(const QString& printed) {
  const QString state = printed.trimmed();
  if (state == QLatin1String("running") || state == QLatin1String("restarting")) return SandboxStatus::running;
  return SandboxStatus::stopped;
}
}  // namespace

DockerSandboxManager::DockerSandboxManager(Clock& clock, PreferencesStore* preferences, QObject* parent)
    : QObject(parent), clock_(clock), preferences_(preferences), nam_(new QNetworkAccessManager(this)) {}

DockerSandboxManager& DockerSandboxManager::instance() {
  static QPointer<DockerSandboxManager> manager;
  if (!manager) manager = new DockerSandboxManager(Clock::system(), nullptr, QCoreApplication::instance());
  return *manager;
}

QString DockerSandboxManager::healthUrl() const { return QStringLiteral("http://localhost:%1/health").arg(port_); }

QString DockerSandboxManager::hostFilesPath() {
  QString base;
  if (qEnvironmentVariableIsSet("HOME"))
    base = qEnvironmentVariable("HOME");
  else if (qEnvironmentVariableIsSet("USERPROFILE"))
    base = qEnvironmentVariable("USERPROFILE");
  return base + QStringLiteral("/halvenor-files");
}

QCoro::Task<void> DockerSandboxManager::init() {
  PreferencesStore& prefs = preferences_ ? *preferences_ : PreferencesStore::instance();
  const auto stored = prefs.getInt(QString::fromLatin1(kPortPreference));
  port_ = stored && *stored > 0 && *stored < 65536 ? static_cast<int>(*stored) : kDefaultPort;
  co_await refresh();
}

QCoro::Task<void> DockerSandboxManager::refresh() {
  QPointer<DockerSandboxManager> self(this);
  busy_ = true;
  emit changed();
  try {
    const DockerStatus docker = co_await _checkDocker();
    if (!self) co_return;
    dockerStatus_ = docker;
    if (docker == DockerStatus::available) {
      const SandboxStatus sandbox = co_await _checkSandbox();
      if (!self) co_return;
      sandboxStatus_ = sandbox;
      const bool up = co_await isHealthy();
      if (!self) co_return;
      healthy_ = up;
    }
  } catch (...) {
    if (self) {
      busy_ = false;
      emit changed();
    }
    throw;
  }
  busy_ = false;
  emit changed();
}

QCoro::Task<bool> DockerSandboxManager::isHealthy() {
  try {
    DeadlineRequest request{.url = QUrl(healthUrl()), .deadlineMs = kHealthTimeoutMs};
    const HttpResponse response = co_await sendWithDeadline(*nam_, clock_, std::move(request));
    co_return response.status == 200;
  } catch (...) {
    co_return false;
  }
}

QCoro::Task<DockerStatus> DockerSandboxManager::_checkDocker() {
  // Named, not a braced temporary inside co_await: GCC 12 destroys those twice.
  ProcessSpec spec{.program = kDocker, .arguments = kInfoArgs, .timeoutMs = kEngineProbeTimeoutMs, .clock = &clock_};
  const ProcessOutcome run = co_await runProcess(std::move(spec));
  if (!run.started) co_return DockerStatus::notInstalled;
  if (run.exitedWith(0)) co_return DockerStatus::available;
  co_return DockerStatus::notRunning;
}

QCoro::Task<SandboxStatus> DockerSandboxManager::_checkSandbox() {
  ProcessSpec inspectSpec{.program = kDocker, .arguments = kInspectArgs, .output = ProcessSpec::Output::Capture};
  const ProcessOutcome inspect = co_await runProcess(std::move(inspectSpec));
  if (!inspect.started || inspect.crashed) co_return SandboxStatus::unknown;
  if (inspect.exitCode != 0) {
    ProcessSpec imageSpec{.program = kDocker, .arguments = kImageArgs};
    const ProcessOutcome image = co_await runProcess(std::move(imageSpec));
    if (!image.started || image.crashed) co_return SandboxStatus::unknown;
    co_return image.exitCode == 0 ? SandboxStatus::notCreated : SandboxStatus::imageNotFound;
  }
  co_return containerStatus(QString::fromUtf8(inspect.standardOutput));
}

}  // namespace hv
