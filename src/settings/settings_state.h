#pragma once

#include "settings/mcp_server_entry.h"

#include <QList>
#include <QString>

#include <optional>

namespace hv {

/// The app-wide local settings owned by SettingsCubit: the MCP servers the service's
/// agents may use, a few display and workspace switches, and where the sandbox runs.
///
/// Deliberately without value equality: every published state counts as a change.
struct SettingsState {
  /// Configured MCP servers, in the order shown and registered.
  QList<McpServerEntry> mcpServers;
  /// Show the token usage of the context above the chat input.
  bool showContextIndicator = true;
  /// Folder for files downloaded from the sandbox; empty lets the reader choose.
  QString sandboxDownloadPath;
  /// Show the project tabs also in the home workspace.
  bool showProjectTabsForDefault = false;
  /// Let the agent answer with interactive widgets; mirrored to the service.
  bool uiCanvasEnabled = true;
  /// Run "git init" in a newly linked or created project folder that is not a repository.
  bool gitInitEnabled = true;
  /// Focus mode: the conversation in a workspace tab with a floating chat input.
  bool floatingInputMode = false;
  /// "local" (container on this machine) or "cloud".
  QString sandboxMode = QStringLiteral("local");

  /// The entries that take part in registration, in list order.
  [[nodiscard]] QList<McpServerEntry> enabledServers() const;

  /// Fields a copy may change; an absent field keeps the current value. The sandbox
  /// download folder only ever comes from the preferences store, so it is always kept.
  struct Changes {
    std::optional<QList<McpServerEntry>> mcpServers;
    std::optional<bool> showContextIndicator;
    std::optional<bool> showProjectTabsForDefault;
    std::optional<bool> uiCanvasEnabled;
    std::optional<bool> gitInitEnabled;
    std::optional<bool> floatingInputMode;
    std::optional<QString> sandboxMode;
  };
  [[nodiscard]] SettingsState copyWith(const Changes& changes) const;
};

}  // namespace hv
