#include "projects/ui/workspace_view_icons.h"

#include "shared/ui/line_icon.h"

namespace hv {

namespace {

QString svgOf(ViewIcon icon) {
  switch (icon) {
    case ViewIcon::Settings:
      return QStringLiteral(
          R"(<circle class="s" cx="12" cy="12" r="3"/>)"
          R"(<path class="s" d="M12 2.5v3M12 18.5v3M2.5 12h3M18.5 12h3M5.3 5.3l2.1 2.1M16.6 16.6l2.1 2.1M5.3 18.7l2.1-2.1M16.6 7.4l2.1-2.1"/>)");
    case ViewIcon::Refresh:
      return QStringLiteral(R"(<path class="s" d="M19 12a7 7 0 1 1-2.05-4.95M19 4.5V8h-3.5"/>)");
    case ViewIcon::Help:
      return QStringLiteral(
          R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.7.3-1 .9-1 1.6v.6"/>)"
          R"(<circle class="f" cx="12" cy="17" r="1.1"/>)");
    case ViewIcon::CheckCircle:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M8 12.5l2.7 2.7L16.5 9"/>)");
    case ViewIcon::ErrorOutline:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M12 7.5v5.5"/>)"
                            R"(<circle class="f" cx="12" cy="16.5" r="1.1"/>)");
    case ViewIcon::Warning:
      return QStringLiteral(R"(<path class="s" d="M12 3.5L2.5 20h19z"/><path class="s" d="M12 10v4.5"/>)"
                            R"(<circle class="f" cx="12" cy="17.3" r="1.1"/>)");
    case ViewIcon::DeleteForever:
      return QStringLiteral(
          R"(<path class="s" d="M4 6.5h16M9 6.5V4h6v2.5M6 6.5l1 13.5h10l1-13.5M10 11l4 4M14 11l-4 4"/>)");
    case ViewIcon::Play:
      return QStringLiteral(R"(<path class="f" d="M8 5v14l11-7z"/>)");
    case ViewIcon::Sparkle:
      return QStringLiteral(R"(<path class="s" d="M12 3l1.8 5.2L19 10l-5.2 1.8L12 17l-1.8-5.2L5 10l5.2-1.8z"/>)"
                            R"(<path class="s" d="M18.5 15.5l.7 1.8 1.8.7-1.8.7-.7 1.8-.7-1.8-1.8-.7 1.8-.7z"/>)");
    case ViewIcon::Explore:
      return QStringLiteral(
          R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M15.5 8.5l-2 5-5 2 2-5z"/>)");
    case ViewIcon::ExpandLess:
      return QStringLiteral(R"(<path class="s" d="M6 15l6-6 6 6"/>)");
    case ViewIcon::ExpandMore:
      return QStringLiteral(R"(<path class="s" d="M6 9l6 6 6-6"/>)");
    case ViewIcon::ChevronRight:
      return QStringLiteral(R"(<path class="s" d="M9 6l6 6-6 6"/>)");
    case ViewIcon::ArrowBack:
      return QStringLiteral(R"(<path class="s" d="M20 12H4M10 6l-6 6 6 6"/>)");
    case ViewIcon::Flag:
      return QStringLiteral(R"(<path class="s" d="M5 21V4M5 4h11l-2 4 2 4H5"/>)");
    case ViewIcon::Rule:
      return QStringLiteral(R"(<path class="s" d="M4 7h10M4 12h7M4 17h10M16 15l2 2 3.5-4"/>)");
    case ViewIcon::Layers:
      return QStringLiteral(R"(<path class="s" d="M12 4l9 5-9 5-9-5zM3 14l9 5 9-5"/>)");
    case ViewIcon::Task:
      return QStringLiteral(
          R"(<rect class="s" x="4" y="4" width="16" height="16" rx="3"/><path class="s" d="M8 12l3 3 5-6"/>)");
    case ViewIcon::Checklist:
      return QStringLiteral(
          R"(<path class="s" d="M3.5 6l1.5 1.5L8 4.5M3.5 13l1.5 1.5L8 11.5M11 6h9.5M11 13h9.5M11 19h9.5"/>)");
    case ViewIcon::Lightbulb:
      return QStringLiteral(
          R"(<path class="s" d="M9 18h6M10 21h4M8.5 14.5A6 6 0 1 1 15.5 14.5c-.8.7-1.5 1.5-1.5 2.5h-4c0-1-.7-1.8-1.5-2.5z"/>)");
    case ViewIcon::Circle:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="8"/>)");
  }
  return {};
}

}  // namespace

QIcon viewIcon(ViewIcon icon, int size, const QColor& color) { return lineIcon(svgOf(icon), size, color); }

QPixmap viewIconPixmap(ViewIcon icon, int size, const QColor& color, qreal devicePixelRatio) {
  return lineIconPixmap(svgOf(icon), size, color, devicePixelRatio);
}

}  // namespace hv
