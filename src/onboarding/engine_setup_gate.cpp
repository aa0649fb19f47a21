#include "onboarding/engine_setup_gate.h"

#include "core/first_frame.h"
#include "onboarding/ui/setup_dialogs.h"

#include <QVBoxLayout>

#include <memory>

namespace hv {

namespace {

// Once per process, not once per sign-in: a new gate after signing out and in again
// checks nothing, and a "Not now" holds until the program restarts.
struct GateFlags {
  bool ran = false;
  bool declined = false;
};

GateFlags& flags() {
  static GateFlags f;
  return f;
}

}  // namespace

EngineSetupGate::EngineSetupGate(QWidget* child, EngineSetupGateOptions options, QWidget* parent)
    : QWidget(parent), child_(child), service_(options.service ? options.service : &EngineSetupService::instance()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (child_) layout->addWidget(child_);
  if (flags().ran) return;
  flags().ran = true;
  // After the first frame: the window shows before any check or dialog, and the check's
  // child processes do not compete with it.
  FirstFrame::after(this, [this] { [[maybe_unused]] auto run = _run(); });
}

EngineSetupGate::EngineSetupGate(const ChildBuilder& child, EngineSetupGateOptions options, QWidget* parent)
    : EngineSetupGate(static_cast<QWidget*>(nullptr), std::move(options), parent) {
  child_ = child ? child(this) : nullptr;
  if (child_) layout()->addWidget(child_);
}

void EngineSetupGate::resetForTesting() { flags() = {}; }

EngineSetupGate* EngineSetupGate::of(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* gate = qobject_cast<EngineSetupGate*>(w)) return gate;
  }
  return nullptr;
}

QCoro::Task<void> EngineSetupGate::_run() {
  QPointer<EngineSetupGate> self(this);
  QPointer<EngineSetupService> service = service_;
  if (!service) co_return;
  const EngineState state = co_await service->check();
  if (!self || !service) co_return;
  if (state == EngineState::sandboxMissing) {
    // No dialog and no waiting: the sandbox comes up while the user works.
    [[maybe_unused]] auto provisioning = service->provisionSandbox();
  } else if (state == EngineState::rebootRequired) {
    co_await _tellRebootNeeded();
    if (!self) co_return;
  }
  emit startupCheckEnded(state);
}

QCoro::Task<bool> EngineSetupGate::ensureInstalled(QWidget* context) {
  QPointer<QWidget> guard(context);
  EngineSetupGate* above = of(context);
  QPointer<EngineSetupService> service = above ? above->service_.data() : &EngineSetupService::instance();
  if (!service) co_return false;
  const EngineState state = co_await service->check();
  if (!service) co_return false;
  switch (state) {
    case EngineState::ready:
      co_return true;
    case EngineState::sandboxMissing: {
      // What provisioning yielded: a sandbox that did not come up is not usable.
      const bool up = co_await service->provisionSandbox();
      co_return up;
    }
    case EngineState::unsupported:
    case EngineState::unknown:
      co_return false;
    case EngineState::engineMissing:
    case EngineState::rebootRequired:
      break;
  }
  if (flags().declined || !guard) co_return false;
  QPointer<EngineSetupGate> gate = of(guard.data());
  if (!gate) co_return false;
  const bool usable = co_await gate->_runOnDemand(state);
  co_return usable;
}

QCoro::Task<bool> EngineSetupGate::_runOnDemand(EngineState state) {
  QPointer<EngineSetupGate> self(this);
  QPointer<EngineSetupService> service = service_;
  if (state == EngineState::rebootRequired) {
    co_await _tellRebootNeeded();
    co_return false;
  }
  const std::optional<bool> answer = co_await _askConsent();
  if (answer == true && self && service) {
    co_await _installWithProgress();
    if (!service) co_return false;
    const EngineState fresh = co_await service->check();
    co_return fresh == EngineState::ready;
  }
  flags().declined = true;
  co_return false;
}

QCoro::Task<std::optional<bool>> EngineSetupGate::_askConsent() {
  ChoiceDialogSpec spec = engineConsentDialog();
  const std::optional<bool> answer = co_await askChoice(this, std::move(spec));
  co_return answer;
}

QCoro::Task<void> EngineSetupGate::_installWithProgress() {
  QPointer<EngineSetupGate> self(this);
  QPointer<EngineSetupService> service = service_;
  auto dialogOpen = std::make_shared<bool>(true);
  QPointer<SetupProgressDialog> dialog = new SetupProgressDialog(*service, this);
  connect(dialog, &QDialog::finished, dialog, [dialogOpen, d = dialog.data()] {
    *dialogOpen = false;
    d->deleteLater();
  });
  connect(dialog, &QObject::destroyed, [dialogOpen] { *dialogOpen = false; });
  dialog->open();

  const EngineState state = co_await service->install();
  if (!service) co_return;
  if (state == EngineState::ready || state == EngineState::sandboxMissing) {
    co_await service->provisionSandbox();
    if (!service) co_return;
  }
  if (!self) co_return;
  if (*dialogOpen && dialog) dialog->done(QDialog::Accepted);
  const bool up = co_await service->isSandboxUp();
  if (!self || !service) co_return;
  if (state == EngineState::rebootRequired) {
    co_await _tellRebootNeeded();
  } else if (!up) {
    co_await _tellFailed(service->lastError().value_or(QString()));
  }
}

QCoro::Task<void> EngineSetupGate::_tellFailed(QString message) {
  ChoiceDialogSpec spec = setupFailedDialog(message);
  co_await askChoice(this, std::move(spec));
}

QCoro::Task<void> EngineSetupGate::_tellRebootNeeded() {
  QPointer<EngineSetupGate> self(this);
  QPointer<EngineSetupService> service = service_;
  ChoiceDialogSpec spec = restartDialog();
  const std::optional<bool> answer = co_await askChoice(this, std::move(spec));
  if (answer != true || !self || !service) co_return;
  const bool restarting = co_await service->rebootNow();
  if (restarting || !self || !service) co_return;
  co_await _tellFailed(service->lastError().value_or(restartYourselfText()));
}

}  // namespace hv
