#include "plans/ui/plan_viewer_icons.h"

#include "shared/ui/line_icon.h"

namespace hv {

namespace {

QString svgOf(PlanViewerIcon icon) {
  switch (icon) {
    case PlanViewerIcon::arrowBack:
      return QStringLiteral(R"(<path class="s" d="M20 12H4M10 6l-6 6 6 6"/>)");
    case PlanViewerIcon::pencil:
      return QStringLiteral(R"(<path class="s" d="M4 20h4L19 9l-4-4L4 16zM13.5 6.5l4 4"/>)");
    case PlanViewerIcon::swap:
      return QStringLiteral(R"(<path class="s" d="M4 8h14M14 4l4 4-4 4M20 16H6M10 12l-4 4 4 4"/>)");
    case PlanViewerIcon::bin:
      return QStringLiteral(
          R"(<path class="s" d="M4 6.5h16M9 6.5V4h6v2.5M6 6.5l1 13.5h10l1-13.5M10 10.5v6M14 10.5v6"/>)");
    case PlanViewerIcon::renew:
      return QStringLiteral(R"(<path class="s" d="M19 12a7 7 0 1 1-2.05-4.95M19 4.5V8h-3.5"/>)");
    case PlanViewerIcon::calendar:
      return QStringLiteral(
          R"(<rect class="s" x="3.5" y="5" width="17" height="15" rx="2"/><path class="s" d="M3.5 10h17M8 3v4M16 3v4"/>)");
    case PlanViewerIcon::update:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="8.5"/><path class="s" d="M12 7v5l3.5 2"/>)");
    case PlanViewerIcon::receipt:
      return QStringLiteral(R"(<path class="s" d="M6 3h12v18l-3-2-3 2-3-2-3 2zM9 8h6M9 12h6M9 16h4"/>)");
    case PlanViewerIcon::tree:
      return QStringLiteral(
          R"(<rect class="s" x="3" y="3.5" width="7" height="5" rx="1"/><rect class="s" x="14" y="9.5" width="7" height="5" rx="1"/>)"
          R"(<rect class="s" x="14" y="16" width="7" height="5" rx="1"/><path class="s" d="M6.5 8.5V18.5H14M6.5 12H14"/>)");
    case PlanViewerIcon::tag:
      return QStringLiteral(
          R"(<path class="s" d="M3.5 12.5V4h8.5l8.5 8.5-8 8z"/><circle class="f" cx="8" cy="8.5" r="1.4"/>)");
    case PlanViewerIcon::lock:
      return QStringLiteral(
          R"(<rect class="s" x="5" y="10.5" width="14" height="10" rx="2"/><path class="s" d="M8 10.5V7.5a4 4 0 0 1 8 0v3"/>)");
    case PlanViewerIcon::info:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M12 11v6"/>)"
                            R"(<circle class="f" cx="12" cy="7.6" r="1.1"/>)");
  }
  return {};
}

}  // namespace

QIcon planViewerIcon(PlanViewerIcon icon, int size, const QColor& color) { return lineIcon(svgOf(icon), size, color); }

QPixmap planViewerIconPixmap(PlanViewerIcon icon, int size, const QColor& color, qreal devicePixelRatio) {
  return lineIconPixmap(svgOf(icon), size, color, devicePixelRatio);
}

}  // namespace hv
