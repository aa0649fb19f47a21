#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace hv {

/// The line icons of the agents board and editor that the shared sets lack.
enum class AgentIcon { Hub, Verified, Edit, Trash, Save, Wrench, LinkOff, Checklist, TaskDone, Gavel, Lock, Plus };

[[nodiscard]] QPixmap agentIconPixmap(AgentIcon icon, int size, const QColor& color, qreal devicePixelRatio = 2.0);
[[nodiscard]] QIcon agentIcon(AgentIcon icon, int size, const QColor& color);

}  // namespace hv
