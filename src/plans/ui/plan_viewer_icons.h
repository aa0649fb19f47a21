#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace hv {

/// The line icons of the plan viewer and its edit form.
enum class PlanViewerIcon { arrowBack, pencil, swap, bin, renew, calendar, update, receipt, tree, tag, lock, info };

[[nodiscard]] QIcon planViewerIcon(PlanViewerIcon icon, int size, const QColor& color);
[[nodiscard]] QPixmap planViewerIconPixmap(PlanViewerIcon icon, int size, const QColor& color,
                                           qreal devicePixelRatio = 2.0);

}  // namespace hv
