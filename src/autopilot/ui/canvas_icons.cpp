#include "autopilot/ui/canvas_icons.h"

#include "shared/ui/line_icon.h"

namespace hv {

namespace {

// Outlines on a 24-unit grid, stroked (class "s") or filled (class "f").
QString body(CanvasIcon icon) {
  switch (icon) {
    case CanvasIcon::close:
      return QStringLiteral(R"(<path class="s" d="M6 6l12 12M18 6L6 18"/>)");
    case CanvasIcon::gavel:
      return QStringLiteral(
          R"(<path class="s" d="M13 4l7 7M10 7l7 7M11.5 5.5l-4 4 7 7 4-4M9 11l-6 6 2 2 6-6M4 21h9"/>)");
    case CanvasIcon::check:
      return QStringLiteral(R"(<path class="s" d="M5 12.5l4.5 4.5L19 7.5"/>)");
    case CanvasIcon::play:
      return QStringLiteral(R"(<path class="f" d="M8 5v14l11-7z"/>)");
    case CanvasIcon::group:
      return QStringLiteral(R"(<circle class="s" cx="9" cy="8" r="3"/><circle class="s" cx="17" cy="9" r="2.5"/>)"
                            R"(<path class="s" d="M3 19c0-3.3 2.7-5 6-5s6 1.7 6 5M15 14.5c3 0 6 1.2 6 4.5"/>)");
    case CanvasIcon::flag:
      return QStringLiteral(R"(<path class="s" d="M5 21V4M5 4h11l-2 4 2 4H5"/>)");
    case CanvasIcon::chevronRight:
      return QStringLiteral(R"(<path class="s" d="M9 6l6 6-6 6"/>)");
    case CanvasIcon::chevronLeft:
      return QStringLiteral(R"(<path class="s" d="M15 6l-6 6 6 6"/>)");
    case CanvasIcon::expandMore:
      return QStringLiteral(R"(<path class="s" d="M6 9l6 6 6-6"/>)");
    case CanvasIcon::expandLess:
      return QStringLiteral(R"(<path class="s" d="M6 15l6-6 6 6"/>)");
    case CanvasIcon::tree:
      return QStringLiteral(
          R"(<rect class="s" x="3" y="3" width="6" height="5" rx="1"/><rect class="s" x="15" y="9.5" width="6" height="5" rx="1"/>)"
          R"(<rect class="s" x="15" y="16" width="6" height="5" rx="1"/><path class="s" d="M6 8v10.5h9M6 12h9"/>)");
    case CanvasIcon::errorOutline:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M12 7.5v5.5"/>)"
                            R"(<circle class="f" cx="12" cy="16.5" r="1.1"/>)");
  }
  return {};
}

}  // namespace

QPixmap canvasIcon(CanvasIcon icon, int size, const QColor& color) { return lineIconPixmap(body(icon), size, color); }

}  // namespace hv
