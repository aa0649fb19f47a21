#pragma once

#include <QColor>
#include <QIcon>

namespace hv {

/// The icons of the workspace's strip and headers, drawn in `color`.
enum class WorkspaceIcon {
  Chat,
  History,
  Timeline,
  Plans,
  Notes,
  Tasks,
  Groups,
  Skills,
  Agents,
  Autopilot,
  Canvas,
  School,
  File,
  Search,
  Sync,
  Settings,
  Dashboard,
  Plus,
  Rocket,
  Sparkle,
  Error,
  Close
};
[[nodiscard]] QIcon workspaceIcon(WorkspaceIcon icon, int size, const QColor& color);

}  // namespace hv
