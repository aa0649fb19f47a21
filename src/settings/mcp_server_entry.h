#pragma once

#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hv {

/// The kind of a configured MCP server. The JSON form is the value's name.
enum class McpServerType { builtIn, ide, custom, desktop };

/// What the bridge may do on the host for the desktop entry; handed to the bridge as
/// its read, write and exec flags.
enum class DesktopCapability { read, write, exec };

/// Result of the last registration of a server for a chat session; never stored.
enum class McpServerRoutingStatus { unregistered, routed, lowConfidence, failed };

[[nodiscard]] QString toName(McpServerType type);
[[nodiscard]] QString toName(DesktopCapability capability);
[[nodiscard]] QString toName(McpServerRoutingStatus status);
[[nodiscard]] std::optional<McpServerType> mcpServerTypeFromName(const QString& name);
[[nodiscard]] std::optional<DesktopCapability> desktopCapabilityFromName(const QString& name);

/// A set of desktop capabilities that keeps insertion order (as stored and shown).
using DesktopCapabilities = QList<DesktopCapability>;

/// One configured MCP server: the bridge's own file tools, an IDE, the bridge's desktop
/// file access, or a server the user added. The settings keep a list of these in the
/// preferences store as JSON; the chat registers the enabled ones per session and writes
/// the service's routing answer back into them.
///
/// A value: copies are made with copyWith(); id, name, isBuiltIn and type never change.
struct McpServerEntry {
  QString id;
  /// Display name, and the name the server is registered under with the service.
  QString name;
  /// Empty for the entries the bridge serves itself.
  QString url;
  bool enabled = true;
  /// The bridge's own file tools.
  bool isBuiltIn = false;
  McpServerType type = McpServerType::custom;
  /// Only the desktop entry has a set; none elsewhere.
  std::optional<DesktopCapabilities> enabledCapabilities;
  /// Voice settings written by the voice panel, kept as they come (a JSON object).
  std::optional<Json> voice;

  // Routing of the last registration: lives for the run, never stored.
  McpServerRoutingStatus routingStatus = McpServerRoutingStatus::unregistered;
  std::optional<QStringList> assignedAgents;
  std::optional<int> discoveredToolCount;
  std::optional<QString> lowConfidenceReason;

  /// Fields a copy may change; an absent field keeps the current value.
  struct Changes {
    std::optional<QString> url;
    std::optional<bool> enabled;
    std::optional<DesktopCapabilities> enabledCapabilities;
    std::optional<Json> voice;
    /// True drops the voice settings, whatever `voice` says.
    bool clearVoice = false;
    std::optional<McpServerRoutingStatus> routingStatus;
    std::optional<QStringList> assignedAgents;
    std::optional<int> discoveredToolCount;
    std::optional<QString> lowConfidenceReason;
  };
  [[nodiscard]] McpServerEntry copyWith(const Changes& changes) const;

  /// Keys in this order: "id", "name", "url", "enabled", "isBuiltIn", "serverType", then
  /// "enabledCapabilities" when there is a set (even an empty one) and "voice" when there
  /// are voice settings that are not empty. Routing fields are never written.
  [[nodiscard]] Json toJson() const;

  /// Reads a stored entry tolerantly: unknown or mistyped server types read as custom,
  /// unknown capability names are skipped, a desktop entry's enabled flag follows its
  /// capabilities. A missing or non-text "name", a non-text "id" or "url", or a
  /// non-boolean "isBuiltIn" or "enabled" throws JsonFormatError.
  [[nodiscard]] static McpServerEntry fromJson(const Json& object);

  /// For diagnostics.
  [[nodiscard]] QString toString() const;

  [[nodiscard]] bool hasCapability(DesktopCapability capability) const {
    return enabledCapabilities && enabledCapabilities->contains(capability);
  }

  bool operator==(const McpServerEntry&) const = default;

  // The fixed ids of the built-in entries.
  static constexpr const char* kFileToolsId = "__builtin_file_tools__";
  static constexpr const char* kIntellijId = "__ide_intellij__";
  static constexpr const char* kVsCodeId = "__ide_vscode__";
  static constexpr const char* kDesktopFilesId = "__desktop_files__";

  /// "File System": the bridge's own file tools, built in and enabled.
  [[nodiscard]] static McpServerEntry builtinFileTools();
  /// "IntelliJ IDEA", off until the user turns it on.
  [[nodiscard]] static McpServerEntry intellij();
  /// "VS Code", off until the user turns it on.
  [[nodiscard]] static McpServerEntry vsCode();
  /// "Desktop File Access" with read access.
  [[nodiscard]] static McpServerEntry desktopFiles();
  /// The four built-in entries in the order they are listed.
  [[nodiscard]] static QList<McpServerEntry> defaults();
};

}  // namespace hv
