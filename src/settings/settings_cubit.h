#pragma once

#include "core/cubit.h"
#include "core/json.h"
#include "settings/settings_state.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace hv {

class McpServerControl;
class PreferencesStore;

/// The app-wide container of the local settings. It reads its values from the
/// preferences store at construction, writes every change back at once, and is the
/// one place that hands the sandbox mode and the desktop capabilities to the bridge
/// supervisor.
///
/// Every operation publishes its new state before it writes, so quick successive calls
/// build on each other and reach the store in call order. A failed write leaves the new
/// state published and is thrown to the caller.
class SettingsCubit : public Cubit<SettingsState> {
 public:
  /// Sends the interactive-widgets switch to the service; its failures are its own to log.
  using PreferencesUpdater = std::function<QCoro::Task<void>(bool uiCanvasEnabled)>;

  /// The flags of setDesktopCapabilities.
  struct DesktopFlags {
    bool read = false;
    bool write = false;
    bool exec = false;
  };

  /// Optional routing details; an absent one keeps the entry's value.
  struct RoutingDetails {
    std::optional<QStringList> assignedAgents;
    std::optional<int> discoveredToolCount;
    std::optional<QString> lowConfidenceReason;
  };

  // Preference keys owned here.
  static constexpr const char* kShowContextIndicatorKey = "showContextIndicator";
  static constexpr const char* kSandboxDownloadPathKey = "sandboxDownloadPath";
  static constexpr const char* kShowProjectTabsForDefaultKey = "showProjectTabsForDefault";
  static constexpr const char* kUiCanvasEnabledKey = "uiCanvasEnabled";
  static constexpr const char* kGitInitEnabledKey = "gitInitEnabled";
  static constexpr const char* kFloatingInputModeKey = "floatingInputMode";
  static constexpr const char* kSandboxModeKey = "sandboxMode";
  static constexpr const char* kMcpServersKey = "mcpServers";

  /// What load() reads from the store, before it publishes, writes or tells the bridge.
  struct StoredSettings {
    /// The state load() publishes.
    SettingsState state;
    /// The mode handed to the bridge supervisor; none when the store could not be read
    /// (the supervisor keeps its own).
    std::optional<QString> sandboxMode;
    /// The desktop entry's capabilities, handed to the bridge supervisor.
    DesktopFlags desktop;
    /// The plain values could not be read: everything is the defaults.
    bool unreadable = false;
    /// Built-in entries carried an older name: the completed list is written back.
    bool renamed = false;
    /// Why the store or the server list could not be read; empty when all was read.
    QString problem;
  };
  /// Reads the stored settings as load() does, without side effects.
  [[nodiscard]] static StoredSettings readStored(PreferencesStore& store);
  /// The desktop entry's flags (the default desktop entry's when the list has none).
  [[nodiscard]] static DesktopFlags desktopFlagsOf(const QList<McpServerEntry>& list);
  /// Hands `bridge` the sandbox mode and desktop capabilities that loading the settings
  /// will push. Called before the bridge's first start, it spawns with them, and the
  /// settings' own load later changes nothing (no second spawn at start-up).
  static void applyStoredToBridge(PreferencesStore& store, McpServerControl& bridge);

  /// Publishes the defaults (with an empty server list), then loads. `bridge` and
  /// `store` must outlive the container. Without `updatePreferences` the switch goes to
  /// the service through ViRoZedi::updatePreferences.
  SettingsCubit(PreferencesStore& store, McpServerControl& bridge, PreferencesUpdater updatePreferences = {},
                QObject* parent = nullptr);

  /// Reads the stored settings, completes and migrates the server list, publishes exactly
  /// one state and pushes the sandbox mode and desktop capabilities to the bridge. Run by
  /// the constructor; never throws.
  void load();

  void toggleContextIndicator();
  void toggleFloatingInputMode();
  /// Also mirrors the new value to the service, without waiting for it.
  void toggleUiCanvas();
  void toggleGitInit();
  void toggleProjectTabsForDefault();

  /// "local" stays "local", any other text becomes "cloud"; an unchanged mode does
  /// nothing at all. Completes when the bridge supervisor has taken the mode.
  QCoro::Task<void> setSandboxMode(QString mode);

  /// Appends an enabled custom server with a fresh random id.
  void addServer(const QString& name, const QString& url);
  /// Drops a user-added server; built-in, IDE and desktop entries stay (the list is
  /// still published and written).
  void removeServer(const QString& id);
  void toggleServer(const QString& id);
  void updateServerUrl(const QString& id, const QString& url);
  /// An empty object removes the entry's voice settings; any other object replaces them.
  void updateServerVoice(const QString& id, const Json& voice);

  /// Sets the desktop entry's capabilities (enabled when any is set) and hands the flags
  /// to the bridge supervisor, which restarts a running bridge when they changed.
  QCoro::Task<void> setDesktopCapabilities(DesktopFlags flags);

  /// Writes a registration result into every entry named `serverName`. Only published:
  /// routing results live for the run.
  void updateRoutingStatus(const QString& serverName, McpServerRoutingStatus status,
                           const RoutingDetails& details = {});

 private:
  void persist(const QList<McpServerEntry>& list);
  void publishServers(QList<McpServerEntry> list);
  template <typename Fn>
  void mapServer(const QString& id, Fn&& fn);

  PreferencesStore& store_;
  McpServerControl& bridge_;
  PreferencesUpdater updatePreferences_;
};

}  // namespace hv
