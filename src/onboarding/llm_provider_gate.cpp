#include "onboarding/llm_provider_gate.h"

#include "api/vi_ro_zedi_llm_profiles.h"
#include "core/signal_wait.h"
#include "onboarding/ui/setup_dialogs.h"
#include "settings/ui/settings_page.h"

#include <QPointer>
#include <QStackedLayout>
#include <QTimer>

namespace hv {

namespace {
// Once per process, not once per sign-in.
bool& gateRan() {
  static bool ran = false;
  return ran;
}
}  // namespace

LlmProviderGate::LlmProviderGate(QWidget* child, LlmProviderGateOptions options, QWidget* parent)
    : QWidget(parent), child_(child), stack_(new QStackedLayout(this)), options_(std::move(options)) {
  if (!options_.fetchProfiles) options_.fetchProfiles = &ViRoZedi::fetchLlmProfiles;
  if (!options_.openSettings) {
    options_.openSettings = [](QWidget* gate, QString section) -> QCoro::Task<void> {
      QPointer<LlmProviderGate> self = qobject_cast<LlmProviderGate*>(gate);
      if (self) co_await self->pushSettings(std::move(section));
    };
  }
  stack_->setContentsMargins(0, 0, 0, 0);
  if (child_) stack_->addWidget(child_);
  if (gateRan()) return;
  gateRan() = true;
  // After the first frame: the window shows before any request or dialog.
  QTimer::singleShot(0, this, [this] { [[maybe_unused]] auto check = _checkProfiles(); });
}

LlmProviderGate::LlmProviderGate(const ChildBuilder& child, LlmProviderGateOptions options, QWidget* parent)
    : LlmProviderGate(static_cast<QWidget*>(nullptr), std::move(options), parent) {
  child_ = child ? child(this) : nullptr;
  if (child_) stack_->addWidget(child_);
}

void LlmProviderGate::resetForTesting() { gateRan() = false; }

QCoro::Task<void> LlmProviderGate::_checkProfiles() {
  QPointer<LlmProviderGate> self(this);
  auto fetch = options_.fetchProfiles;
  QList<Json> profiles;
  bool fetched = false;
  try {
    profiles = co_await fetch();
    fetched = true;
  } catch (const std::exception&) {
    // Not knowing is no reason to interrupt the user: say nothing.
  }
  if (!self) co_return;
  // The fetch yields no profiles also when the service failed or was unreachable, so
  // the prompt shows then too: without a provider nothing works either way.
  if (fetched && profiles.isEmpty()) {
    co_await _promptForProvider();
    if (!self) co_return;
  }
  emit profileCheckEnded();
}

QCoro::Task<void> LlmProviderGate::_promptForProvider() {
  QPointer<LlmProviderGate> self(this);
  ChoiceDialogSpec spec = providerDialog();
  const std::optional<bool> answer = co_await askChoice(this, std::move(spec));
  if (answer != true || !self) co_return;
  auto open = options_.openSettings;
  const QString section = QStringLiteral("providers");
  co_await open(this, section);
}

QCoro::Task<void> LlmProviderGate::pushSettings(QString section) {
  QPointer<LlmProviderGate> self(this);
  QPointer<SettingsPage> page = new SettingsPage(SettingsPageOptions{.initialSection = std::move(section)}, this);
  stack_->addWidget(page);
  stack_->setCurrentWidget(page);
  page->setFocus();
  SignalOrGone closed(
      page, [p = page.data()](std::function<void()> fire) { return QObject::connect(p, &SettingsPage::closed, fire); });
  co_await closed;
  if (!self || !page) co_return;
  stack_->removeWidget(page);
  if (child_) stack_->setCurrentWidget(child_);
  page->deleteLater();
}

}  // namespace hv
