#include "settings/settings_cubit.h"

#include "api/vi_ro_zedi_preferences.h"
#include "core/error_text.h"
#include "core/log.h"
#include "platform/preferences.h"
#include "services/mcp_server_control.h"

#include <QUuid>

#include <algorithm>
#include <exception>

namespace hv {

namespace {

constexpr const char* kTag = "SettingsCubit";

QString key(const char* k) { return QString::fromLatin1(k); }

// Runs a call that nobody waits for; a failure only becomes a log line.
QCoro::Task<void> runDetached(QCoro::Task<void> task, QString what) {
  try {
    co_await std::move(task);
  } catch (const std::exception& e) {
    hvLog(kTag) << what << " failed: " << e.what();
  }
}

std::exception_ptr currentError() { return std::current_exception(); }

QList<McpServerEntry> parseStoredList(const QString& text) {
  const Json decoded = json::parse(text.toUtf8());
  if (!decoded.is_array()) throw JsonFormatError("stored server list is not a JSON array");
  QList<McpServerEntry> list;
  for (const auto& element : decoded) list.push_back(McpServerEntry::fromJson(element));
  return list;
}

bool hasId(const QList<McpServerEntry>& list, const char* id) {
  const QString wanted = QString::fromLatin1(id);
  return std::any_of(list.begin(), list.end(), [&](const McpServerEntry& e) { return e.id == wanted; });
}

}  // namespace

SettingsCubit::SettingsCubit(PreferencesStore& store, McpServerControl& bridge, PreferencesUpdater updatePreferences,
                             QObject* parent)
    : Cubit(SettingsState{}, parent), store_(store), bridge_(bridge), updatePreferences_(std::move(updatePreferences)) {
  if (!updatePreferences_) updatePreferences_ = [](bool enabled) { return ViRoZedi::updatePreferences(enabled); };
  load();
}

SettingsCubit::StoredSettings SettingsCubit::readStored(PreferencesStore& store) {
  StoredSettings out;
  SettingsState& loaded = out.state;
  try {
    loaded.showContextIndicator = store.getBool(key(kShowContextIndicatorKey)).value_or(true);
    loaded.sandboxDownloadPath = store.getString(key(kSandboxDownloadPathKey)).value_or(QString());
    loaded.showProjectTabsForDefault = store.getBool(key(kShowProjectTabsForDefaultKey)).value_or(false);
    loaded.uiCanvasEnabled = store.getBool(key(kUiCanvasEnabledKey)).value_or(true);
    loaded.gitInitEnabled = store.getBool(key(kGitInitEnabledKey)).value_or(true);
    loaded.floatingInputMode = store.getBool(key(kFloatingInputModeKey)).value_or(false);
    // Used as stored: the supervisor normalises it.
    loaded.sandboxMode = store.getString(key(kSandboxModeKey)).value_or(QStringLiteral("local"));
  } catch (const std::exception& e) {
    out.state = SettingsState{};
    out.state.mcpServers = McpServerEntry::defaults();
    out.unreadable = true;
    out.problem = QString::fromUtf8(e.what());
    out.desktop = desktopFlagsOf(out.state.mcpServers);
    return out;
  }
  out.sandboxMode = loaded.sandboxMode;

  std::exception_ptr failure;
  try {
    const QString stored = store.getString(key(kMcpServersKey)).value_or(QString());
    if (stored.isEmpty()) {
      // First run: the defaults, and nothing is written until the user changes something.
      loaded.mcpServers = McpServerEntry::defaults();
      out.desktop = DesktopFlags{.read = true, .write = false, .exec = false};
      return out;
    }

    QList<McpServerEntry> list = parseStoredList(stored);

    // Complete the list with the built-ins it lacks.
    if (std::none_of(list.begin(), list.end(), [](const McpServerEntry& e) { return e.isBuiltIn; }))
      list.prepend(McpServerEntry::builtinFileTools());
    if (!hasId(list, McpServerEntry::kIntellijId)) list.append(McpServerEntry::intellij());
    if (!hasId(list, McpServerEntry::kVsCodeId)) list.append(McpServerEntry::vsCode());
    if (!hasId(list, McpServerEntry::kDesktopFilesId)) list.append(McpServerEntry::desktopFiles());

    // Built-in entries carry one name; older versions stored others.
    const QString fileSystem = QStringLiteral("File System");
    for (auto& e : list) {
      if (!e.isBuiltIn || e.name == fileSystem) continue;
      e = McpServerEntry{.id = e.id,
                         .name = fileSystem,
                         .url = e.url,
                         .enabled = e.enabled,
                         .isBuiltIn = true,
                         .type = McpServerType::builtIn};
      out.renamed = true;
    }

    loaded.mcpServers = list;
  } catch (...) {
    failure = currentError();
  }

  if (failure) {
    out.problem = errorText(failure);
    out.renamed = false;
    // The stored text stays as it is: the user's list is not overwritten by defaults.
    loaded.mcpServers = McpServerEntry::defaults();
  }
  out.desktop = desktopFlagsOf(loaded.mcpServers);
  return out;
}

SettingsCubit::DesktopFlags SettingsCubit::desktopFlagsOf(const QList<McpServerEntry>& list) {
  McpServerEntry desktop = McpServerEntry::desktopFiles();
  const QString id = QString::fromLatin1(McpServerEntry::kDesktopFilesId);
  for (const auto& e : list)
    if (e.id == id) {
      desktop = e;
      break;
    }
  return DesktopFlags{.read = desktop.hasCapability(DesktopCapability::read),
                      .write = desktop.hasCapability(DesktopCapability::write),
                      .exec = desktop.hasCapability(DesktopCapability::exec)};
}

void SettingsCubit::applyStoredToBridge(PreferencesStore& store, McpServerControl& bridge) {
  const StoredSettings stored = readStored(store);
  if (stored.sandboxMode) runDetached(bridge.setSandboxMode(*stored.sandboxMode), QStringLiteral("setSandboxMode"));
  runDetached(bridge.setDesktopCapabilities(stored.desktop.read, stored.desktop.write, stored.desktop.exec),
              QStringLiteral("setDesktopCapabilities"));
}

void SettingsCubit::load() {
  StoredSettings stored = readStored(store_);
  if (stored.unreadable) {
    hvLog(kTag) << "preferences are unreadable (" << stored.problem
                << ") — using defaults and restoring Desktop capabilities from the default entry.";
  } else {
    runDetached(bridge_.setSandboxMode(*stored.sandboxMode), QStringLiteral("setSandboxMode"));
    if (stored.renamed) {
      try {
        persist(stored.state.mcpServers);
      } catch (...) {
        stored.problem = errorText(std::current_exception());
        stored.state.mcpServers = McpServerEntry::defaults();
        stored.desktop = desktopFlagsOf(stored.state.mcpServers);
      }
    }
    if (!stored.problem.isEmpty())
      hvLog(kTag) << "could not load persisted settings (" << stored.problem
                  << ") — falling back to defaults AND restoring Desktop capabilities from the default entry.";
  }
  publish(stored.state);
  const DesktopFlags& d = stored.desktop;
  runDetached(bridge_.setDesktopCapabilities(d.read, d.write, d.exec), QStringLiteral("setDesktopCapabilities"));
}

void SettingsCubit::persist(const QList<McpServerEntry>& list) {
  Json array = Json::array();
  for (const auto& e : list) array.push_back(e.toJson());
  store_.setString(key(kMcpServersKey), QString::fromUtf8(json::dump(array)));
}

void SettingsCubit::publishServers(QList<McpServerEntry> list) {
  publish(state().copyWith({.mcpServers = list}));
  persist(list);
}

template <typename Fn>
void SettingsCubit::mapServer(const QString& id, Fn&& fn) {
  QList<McpServerEntry> list = state().mcpServers;
  for (auto& e : list)
    if (e.id == id) e = fn(e);
  publishServers(std::move(list));
}

void SettingsCubit::toggleContextIndicator() {
  const bool next = !state().showContextIndicator;
  publish(state().copyWith({.showContextIndicator = next}));
  store_.setBool(key(kShowContextIndicatorKey), next);
}

void SettingsCubit::toggleFloatingInputMode() {
  const bool next = !state().floatingInputMode;
  publish(state().copyWith({.floatingInputMode = next}));
  store_.setBool(key(kFloatingInputModeKey), next);
}

void SettingsCubit::toggleUiCanvas() {
  const bool next = !state().uiCanvasEnabled;
  publish(state().copyWith({.uiCanvasEnabled = next}));
  store_.setBool(key(kUiCanvasEnabledKey), next);
  runDetached(updatePreferences_(next), QStringLiteral("updatePreferences"));
}

void SettingsCubit::toggleGitInit() {
  const bool next = !state().gitInitEnabled;
  publish(state().copyWith({.gitInitEnabled = next}));
  store_.setBool(key(kGitInitEnabledKey), next);
}

void SettingsCubit::toggleProjectTabsForDefault() {
  const bool next = !state().showProjectTabsForDefault;
  publish(state().copyWith({.showProjectTabsForDefault = next}));
  store_.setBool(key(kShowProjectTabsForDefaultKey), next);
}

QCoro::Task<void> SettingsCubit::setSandboxMode(QString mode) {
  // Exact comparison: "LOCAL" is not "local".
  const QString next = mode == QLatin1String("local") ? QStringLiteral("local") : QStringLiteral("cloud");
  if (next == state().sandboxMode) co_return;
  publish(state().copyWith({.sandboxMode = next}));
  store_.setString(key(kSandboxModeKey), next);
  McpServerControl& bridge = bridge_;
  co_await bridge.setSandboxMode(next);
}

void SettingsCubit::addServer(const QString& name, const QString& url) {
  QList<McpServerEntry> list = state().mcpServers;
  list.append(McpServerEntry{.id = QUuid::createUuid().toString(QUuid::WithoutBraces),
                             .name = name.trimmed(),
                             .url = url.trimmed(),
                             .enabled = true,
                             .isBuiltIn = false,
                             .type = McpServerType::custom});
  publishServers(std::move(list));
}

void SettingsCubit::removeServer(const QString& id) {
  QList<McpServerEntry> list = state().mcpServers;
  list.removeIf([&](const McpServerEntry& e) {
    return e.id == id && !e.isBuiltIn && e.type != McpServerType::ide && e.type != McpServerType::desktop;
  });
  publishServers(std::move(list));
}

void SettingsCubit::toggleServer(const QString& id) {
  mapServer(id, [](const McpServerEntry& e) { return e.copyWith({.enabled = !e.enabled}); });
}

void SettingsCubit::updateServerUrl(const QString& id, const QString& url) {
  mapServer(id, [&](const McpServerEntry& e) { return e.copyWith({.url = url.trimmed()}); });
}

void SettingsCubit::updateServerVoice(const QString& id, const Json& voice) {
  const bool clear = !voice.is_object() || voice.empty();
  mapServer(id, [&](const McpServerEntry& e) {
    return clear ? e.copyWith({.clearVoice = true}) : e.copyWith({.voice = voice});
  });
}

QCoro::Task<void> SettingsCubit::setDesktopCapabilities(DesktopFlags flags) {
  DesktopCapabilities caps;
  if (flags.read) caps.push_back(DesktopCapability::read);
  if (flags.write) caps.push_back(DesktopCapability::write);
  if (flags.exec) caps.push_back(DesktopCapability::exec);
  mapServer(QString::fromLatin1(McpServerEntry::kDesktopFilesId), [&](const McpServerEntry& e) {
    return e.copyWith({.enabled = !caps.isEmpty(), .enabledCapabilities = caps});
  });
  McpServerControl& bridge = bridge_;
  co_await bridge.setDesktopCapabilities(flags.read, flags.write, flags.exec);
}

void SettingsCubit::updateRoutingStatus(const QString& serverName, McpServerRoutingStatus status,
                                        const RoutingDetails& details) {
  QList<McpServerEntry> list = state().mcpServers;
  for (auto& e : list) {
    if (e.name != serverName) continue;
    e = e.copyWith({.routingStatus = status,
                    .assignedAgents = details.assignedAgents,
                    .discoveredToolCount = details.discoveredToolCount,
                    .lowConfidenceReason = details.lowConfidenceReason});
  }
  publish(state().copyWith({.mcpServers = list}));
}

}  // namespace hv
