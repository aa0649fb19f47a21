#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace hv {

/// The line icons of the workspace's settings, autopilot, notes and tasks views.
enum class ViewIcon {
  Settings,
  Refresh,
  Help,
  CheckCircle,
  ErrorOutline,
  Warning,
  DeleteForever,
  Play,
  Sparkle,
  Explore,
  ExpandLess,
  ExpandMore,
  ChevronRight,
  ArrowBack,
  Flag,
  Rule,
  Layers,
  Task,
  Checklist,
  Lightbulb,
  Circle,
};

/// `icon` drawn `size` logical pixels square in `color`.
[[nodiscard]] QIcon viewIcon(ViewIcon icon, int size, const QColor& color);
[[nodiscard]] QPixmap viewIconPixmap(ViewIcon icon, int size, const QColor& color, qreal devicePixelRatio = 2.0);

}  // namespace hv
