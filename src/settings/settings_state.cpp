#include "settings/settings_state.h"

namespace hv {

QList<McpServerEntry> SettingsState::enabledServers() const {
  QList<McpServerEntry> out;
  for (const auto& e : mcpServers)
    if (e.enabled) out.push_back(e);
  return out;
}

SettingsState SettingsState::copyWith(const Changes& changes) const {
  SettingsState next = *this;
  if (changes.mcpServers) next.mcpServers = *changes.mcpServers;
  if (changes.showContextIndicator) next.showContextIndicator = *changes.showContextIndicator;
  if (changes.showProjectTabsForDefault) next.showProjectTabsForDefault = *changes.showProjectTabsForDefault;
  if (changes.uiCanvasEnabled) next.uiCanvasEnabled = *changes.uiCanvasEnabled;
  if (changes.gitInitEnabled) next.gitInitEnabled = *changes.gitInitEnabled;
  if (changes.floatingInputMode) next.floatingInputMode = *changes.floatingInputMode;
  if (changes.sandboxMode) next.sandboxMode = *changes.sandboxMode;
  return next;
}

}  // namespace hv
