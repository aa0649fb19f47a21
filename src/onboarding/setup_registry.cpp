#include "onboarding/setup_registry.h"

#include "onboarding/engine_setup_gate.h"
#include "onboarding/ui/coder_tools_install_flow.h"

namespace hv {

namespace {

// Both run on copies of the options: the registry that started them may be gone
// before the checks end.
QCoro::Task<SetupItem> coderToolsEntry(SetupRegistryOptions options) {
  QPointer<CoderToolsService> service = options.coderTools;
  CoderToolsState state = CoderToolsState::notInstalled;
  if (service) state = co_await service->check();
  // The probe list is read only when it is shown.
  QStringList probes;
  if (service && state == CoderToolsState::noLanguageServer) probes = service->knownLanguageServerProbes();
  SetupItem item = SetupRegistry::coderToolsItem(state, probes);
  item.action = options.coderToolsAction;
  co_return item;
}

QCoro::Task<SetupItem> sandboxEntry(SetupRegistryOptions options) {
  QPointer<EngineSetupService> service = options.engine;
  EngineState state = EngineState::unknown;
  if (service) state = co_await service->check();
  SetupItem item = SetupRegistry::sandboxItem(state);
  item.action = options.sandboxAction;
  co_return item;
}

QCoro::Task<QList<SetupItem>> buildItems(SetupRegistryOptions options) {
  QCoro::Task<SetupItem> coderTools = coderToolsEntry(options);
  QCoro::Task<SetupItem> sandbox = sandboxEntry(options);
  QList<SetupItem> items;
  items.append(co_await coderTools);
  items.append(co_await sandbox);
  co_return items;
}

QCoro::Task<QList<SetupItem>> buildOutstanding(SetupRegistryOptions options) {
  const QList<SetupItem> all = co_await buildItems(std::move(options));
  QList<SetupItem> open;
  for (const SetupItem& item : all) {
    if (item.status != SetupStatus::done) open.append(item);
  }
  co_return open;
}

}  // namespace

SetupRegistry::SetupRegistry(SetupRegistryOptions options) : options_(std::move(options)) {
  if (!options_.coderTools) options_.coderTools = &CoderToolsService::instance();
  if (!options_.engine) options_.engine = &EngineSetupService::instance();
  if (!options_.coderToolsAction) {
    QPointer<CoderToolsService> service = options_.coderTools;
    options_.coderToolsAction = [service](QWidget* context) -> QCoro::Task<bool> {
      if (!service) co_return false;
      const bool installed = co_await CoderToolsInstallFlow::run(context, service.data());
      co_return installed;
    };
  }
  if (!options_.sandboxAction) options_.sandboxAction = &EngineSetupGate::ensureInstalled;
}

QCoro::Task<QList<SetupItem>> SetupRegistry::items() const { return buildItems(options_); }

QCoro::Task<QList<SetupItem>> SetupRegistry::outstanding() const { return buildOutstanding(options_); }

SetupItem SetupRegistry::coderToolsItem(CoderToolsState state, const QStringList& probes) {
  SetupItem item{
      .id = QStringLiteral("coder-tools"),
      .title = QStringLiteral("Code intelligence"),
      .description = QStringLiteral(
          "Let the agent find symbols, callers and errors in your code instead of searching it as text."),
      .skipNote = QStringLiteral("Coding still works — the agent falls back to text search."),
      .icon = GlyphIcon::AccountTree,
  };
  switch (state) {
    case CoderToolsState::ready:
      item.status = SetupStatus::done;
      item.statusText = QStringLiteral("Ready");
      break;
    case CoderToolsState::noLanguageServer:
      item.status = SetupStatus::unavailable;
      item.statusText = probes.isEmpty()
                            ? QStringLiteral("Installed — waiting for a language server from your toolchain")
                            : QStringLiteral("Installed, but your toolchain has no language server yet. Looked for: ") +
                                  probes.join(QStringLiteral(", ")) +
                                  QStringLiteral(
                                      ". Install the one for your language and it is used automatically — nothing to "
                                      "re-run here.");
      break;
    case CoderToolsState::notInstalled:
      item.status = SetupStatus::pending;
      item.statusText = QStringLiteral("About 15 MB");
      break;
    case CoderToolsState::unsupported:
      item.status = SetupStatus::unavailable;
      item.statusText = QStringLiteral("Not available for this platform yet");
      break;
  }
  return item;
}

SetupItem SetupRegistry::sandboxItem(EngineState state) {
  SetupItem item{
      .id = QStringLiteral("sandbox"),
      .title = QStringLiteral("Run things on this computer"),
      .description = QStringLiteral("Generate video, audio and images, run scripts, and read documents — all on your "
                                    "own machine, so your files never leave it."),
      .skipNote = QStringLiteral("Chat, projects and coding still work."),
      .icon = GlyphIcon::Server,
  };
  switch (state) {
    // An engine whose sandbox is not running counts as done: the engine gate starts it.
    case EngineState::ready:
    case EngineState::sandboxMissing:
      item.status = SetupStatus::done;
      item.statusText = QStringLiteral("Ready");
      break;
    case EngineState::engineMissing:
      item.status = SetupStatus::pending;
      item.statusText = QStringLiteral("About 1 GB");
      break;
    case EngineState::rebootRequired:
      item.status = SetupStatus::pending;
      item.statusText = QStringLiteral("Needs a restart to finish");
      break;
    case EngineState::unsupported:
      item.status = SetupStatus::unavailable;
      item.statusText = QStringLiteral("Not supported on this system");
      break;
    case EngineState::unknown:
      item.status = SetupStatus::unavailable;
      item.statusText = QStringLiteral("Could not be checked");
      break;
  }
  return item;
}

}  // namespace hv
