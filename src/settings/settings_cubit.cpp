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

void SettingsCubit::load() {
  SettingsState loaded;
  try {
    loaded.showContextIndicator = store_.getBool(key(kShowContextIndicatorKey)).value_or(true);
    loaded.sandboxDownloadPath = store_.getString(key(kSandboxDownloadPathKey)).value_or(QString());
    loaded.showProjectTabsForDefault = store_.getBool(key(kShowProjectTabsForDefaultKey)).value_or(false);
    loaded.uiCanvasEnabled = store_.getBool(key(kUiCanvasEnabledKey)).value_or(true);
    loaded.gitInitEnabled = store_.getBool(key(kGitInitEnabledKey)).value_or(true);
    loaded.floatingInputMode = store_.getBool(key(kFloatingInputModeKey)).value_or(false);
    // Used as stored: the supervisor normalises it.
    loaded.sandboxMode = store_.getString(key(kSandboxModeKey)).value_or(QStringLiteral("local"));
  } catch (const std::exception& e) {
    hvLog(kTag) << "preferences are unreadable (" << e.what()
                << ") — using defaults and restoring Desktop capabilities from the default entry.";
    SettingsState defaults;
    defaults.mcpServers = McpServerEntry::defaults();
    publish(defaults);
    applyDesktopCapabilities(defaults.mcpServers);
    return;
  }

  runDetached(bridge_.setSandboxMode(loaded.sandboxMode), QStringLiteral("setSandboxMode"));

  std::exception_ptr failure;
  try {
    const QString stored = store_.getString(key(kMcpServersKey)).value_or(QString());
    if (stored.isEmpty()) {
      // First run: the defaults, and nothing is written until the user changes something.
      loaded.mcpServers = McpServerEntry::defaults();
      publish(loaded);
      runDetached(bridge_.setDesktopCapabilities(true, false, false), QStringLiteral("setDesktopCapabilities"));
      return;
    }

    QList<McpServerEntry> list = parseStoredList(stored);

    // Complete the list with the built-ins it lacks.
    if (std::none_of(list.begin(), list.end(), [](const McpServerEntry& e) { return e.isBuiltIn; }))
      list.prepend(McpServerEntry::builtinFileTools());
    if (!hasId(list, McpServerEntry::kIntellijId)) list.append(McpServerEntry::intellij());
    if (!hasId(list, McpServerEntry::kVsCodeId)) list.append(McpServerEntry::vsCode());
    if (!hasId(list, McpServerEntry::kDesktopFilesId)) list.append(McpServerEntry::desktopFiles());

    // Built-in entries carry one name; older versions stored others.
    bool renamed = false;
    const QString fileSystem = QStringLiteral("File System");
    for (auto& e : list) {
      if (!e.isBuiltIn || e.name == fileSystem) continue;
      e = McpServerEntry{.id = e.id,
                         .name = fileSystem,
                         .url = e.url,
                         .enabled = e.enabled,
                         .isBuiltIn = true,
                         .type = McpServerType::builtIn};
      renamed = true;
    }
    if (renamed) persist(list);

    loaded.mcpServers = list;
  } catch (...) {
    failure = currentError();
  }

  if (failure) {
    hvLog(kTag) << "could not load persisted settings (" << errorText(failure)
                << ") — falling back to defaults AND restoring Desktop capabilities from the default entry.";
    // The stored text stays as it is: the user's list is not overwritten by defaults.
    loaded.mcpServers = McpServerEntry::defaults();
  }
  publish(loaded);
  applyDesktopCapabilities(loaded.mcpServers);
}

void SettingsCubit::applyDesktopCapabilities(const QList<McpServerEntry>& list) {
  McpServerEntry desktop = McpServerEntry::desktopFiles();
  const QString id = QString::fromLatin1(McpServerEntry::kDesktopFilesId);
  for (const auto& e : list)
    if (e.id == id) {
      desktop = e;
      break;
    }
  runDetached(bridge_.setDesktopCapabilities(desktop.hasCapability(DesktopCapability::read),
                                             desktop.hasCapability(DesktopCapability::write),
                                             desktop.hasCapability(DesktopCapability::exec)),
              QStringLiteral("setDesktopCapabilities"));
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
