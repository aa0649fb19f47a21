#pragma once

#include "taskplans/task_plan_rules.h"

#include <QColor>
#include <QPixmap>

namespace hv {

/// `icon` drawn `size` logical pixels square in `color`.
[[nodiscard]] QPixmap taskPlanIcon(TaskPlanIcon icon, int size, const QColor& color, qreal devicePixelRatio = 2.0);

}  // namespace hv
