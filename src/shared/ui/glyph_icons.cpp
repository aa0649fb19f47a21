#include "shared/ui/glyph_icons.h"

#include "shared/ui/line_icon.h"

namespace hv {

namespace {

// Outlines on a 24-unit grid, stroked (class "s") or filled (class "f").
QString body(GlyphIcon icon) {
  switch (icon) {
    case GlyphIcon::Tune:
      return QStringLiteral(
          R"(<path class="s" d="M3 6h11M18 6h3M3 12h4M11 12h10M3 18h9M16 18h5"/><circle class="s" cx="16" cy="6" r="2"/>)"
          R"(<circle class="s" cx="9" cy="12" r="2"/><circle class="s" cx="14" cy="18" r="2"/>)");
    case GlyphIcon::AccountTree:
      return QStringLiteral(
          R"(<rect class="s" x="3" y="3" width="6" height="5" rx="1"/><rect class="s" x="15" y="9.5" width="6" height="5" rx="1"/>)"
          R"(<rect class="s" x="15" y="16" width="6" height="5" rx="1"/><path class="s" d="M6 8v10.5h9M6 12h9"/>)");
    case GlyphIcon::Server:
      return QStringLiteral(
          R"(<rect class="s" x="3.5" y="4" width="17" height="6.5" rx="1.5"/><rect class="s" x="3.5" y="13.5" width="17" height="6.5" rx="1.5"/>)"
          R"(<circle class="f" cx="7.5" cy="7.25" r="1.1"/><circle class="f" cx="7.5" cy="16.75" r="1.1"/>)"
          R"(<path class="s" d="M12 7.25h5M12 16.75h5"/>)");
    case GlyphIcon::Key:
      return QStringLiteral(
          R"(<circle class="s" cx="8" cy="15" r="4"/><path class="s" d="M11 12l9-9M16.5 6.5l2.5 2.5M14 9l2 2"/>)");
    case GlyphIcon::Restart:
      return QStringLiteral(R"(<path class="s" d="M5.5 9.5A7 7 0 1 1 5 14"/><path class="s" d="M5 4.5v5h5"/>)");
    case GlyphIcon::ErrorOutline:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M12 7.5v5.5"/>)"
                            R"(<circle class="f" cx="12" cy="16.5" r="1.1"/>)");
    case GlyphIcon::ArrowBack:
      return QStringLiteral(R"(<path class="s" d="M20 12H4M10 6l-6 6 6 6"/>)");
    case GlyphIcon::BrokenImage:
      return QStringLiteral(
          R"(<path class="s" d="M4 12V5a1 1 0 0 1 1-1h14a1 1 0 0 1 1 1v6l-3 2.5-3-2.5-3 2.5-3-2.5z"/>)"
          R"(<path class="s" d="M4 16.5l3-2.5 3 2.5 3-2.5 3 2.5 4-3.5V19a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1z"/>)");
    case GlyphIcon::Close:
      return QStringLiteral(R"(<path class="s" d="M6 6l12 12M18 6L6 18"/>)");
    case GlyphIcon::Send:
      return QStringLiteral(R"(<path class="s" d="M4 12L3 4l18 8-18 8zM4 12h7"/>)");
    case GlyphIcon::ChatBubbleOutline:
      return QStringLiteral(
          R"(<path class="s" d="M4 5h16a1 1 0 0 1 1 1v10a1 1 0 0 1-1 1H8l-4 3.5V6a1 1 0 0 1 1-1z"/>)");
    case GlyphIcon::Check:
      return QStringLiteral(R"(<path class="s" d="M5 12.5l4.5 4.5L19 7.5"/>)");
    case GlyphIcon::Sparkle:
      return QStringLiteral(R"(<path class="f" d="M10 3l1.8 5.2L17 10l-5.2 1.8L10 17l-1.8-5.2L3 10l5.2-1.8z"/>)"
                            R"(<path class="f" d="M18 14l.9 2.1L21 17l-2.1.9L18 20l-.9-2.1L15 17l2.1-.9z"/>)");
    case GlyphIcon::SmartToy:
      return QStringLiteral(
          R"(<rect class="s" x="4" y="7.5" width="16" height="12" rx="3"/><path class="s" d="M12 7.5V4"/>)"
          R"(<circle class="f" cx="12" cy="3.5" r="1.2"/><circle class="f" cx="9" cy="13" r="1.4"/>)"
          R"(<circle class="f" cx="15" cy="13" r="1.4"/><path class="s" d="M2 12.5v3M22 12.5v3M9.5 16.5h5"/>)");
    case GlyphIcon::FolderOpen:
      return QStringLiteral(R"(<path class="s" d="M3 18V6.5A1.5 1.5 0 0 1 4.5 5h4l2 2.5h7A1.5 1.5 0 0 1 19 9v1.5"/>)"
                            R"(<path class="s" d="M3 18l2.6-7a1.5 1.5 0 0 1 1.4-1h13.5l-2.8 8z"/>)");
    case GlyphIcon::Bell:
      return QStringLiteral(
          R"(<path class="s" d="M6 16.5V11a6 6 0 0 1 12 0v5.5l1.5 1.5h-15z"/><path class="s" d="M10 20.5a2 2 0 0 0 4 0"/>)");
    case GlyphIcon::BellActive:
      return QStringLiteral(
          R"(<path class="s" d="M6 16.5V11a6 6 0 0 1 12 0v5.5l1.5 1.5h-15z"/><path class="s" d="M10 20.5a2 2 0 0 0 4 0"/>)"
          R"(<path class="s" d="M4.5 4.5A9 9 0 0 0 2 10M19.5 4.5A9 9 0 0 1 22 10"/>)");
    case GlyphIcon::PendingActions:
      return QStringLiteral(
          R"(<rect class="s" x="5" y="4.5" width="14" height="16.5" rx="1.5"/><path class="s" d="M9 4.5V3h6v1.5"/>)"
          R"(<circle class="f" cx="8.5" cy="13" r="1.2"/><circle class="f" cx="12" cy="13" r="1.2"/><circle class="f" cx="15.5" cy="13" r="1.2"/>)");
    case GlyphIcon::Autorenew:
      return QStringLiteral(R"(<path class="s" d="M19 12a7 7 0 0 1-11.9 5M5 12a7 7 0 0 1 11.9-5"/>)"
                            R"(<path class="s" d="M17 3v4h-4M7 21v-4h4"/>)");
    case GlyphIcon::CheckCircle:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M8 12.5l2.7 2.7L16 9.8"/>)");
    case GlyphIcon::Info:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M12 11v5.5"/>)"
                            R"(<circle class="f" cx="12" cy="7.8" r="1.1"/>)");
    case GlyphIcon::CloudOff:
      return QStringLiteral(
          R"(<path class="s" d="M8 8.3A5.5 5.5 0 0 0 6.5 19h10M17.6 12.2A4 4 0 0 1 19.8 17M10 6.5a5.5 5.5 0 0 1 7.7 4.6"/>)"
          R"(<path class="s" d="M3 3l18 18"/>)");
    case GlyphIcon::Search:
      return QStringLiteral(R"(<circle class="s" cx="10.5" cy="10.5" r="6.5"/><path class="s" d="M15.5 15.5L20 20"/>)");
    case GlyphIcon::Folder:
      return QStringLiteral(
          R"(<path class="s" d="M3 18V6.5A1.5 1.5 0 0 1 4.5 5h4l2 2.5h9A1.5 1.5 0 0 1 21 9v9a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 18z"/>)");
    case GlyphIcon::Download:
      return QStringLiteral(R"(<path class="s" d="M12 4v11M7 10.5l5 5 5-5M5 19.5h14"/>)");
    case GlyphIcon::Refresh:
      return QStringLiteral(R"(<path class="s" d="M19 12a7 7 0 1 1-2.1-5"/><path class="s" d="M19 4v4.5h-4.5"/>)");
    case GlyphIcon::Receipt:
      return QStringLiteral(R"(<path class="s" d="M6 3h12v18l-2-1.5-2 1.5-2-1.5-2 1.5-2-1.5-2 1.5z"/>)"
                            R"(<path class="s" d="M9 8h6M9 12h6M9 16h4"/>)");
    case GlyphIcon::Map:
      return QStringLiteral(
          R"(<path class="s" d="M3 6l6-2 6 2 6-2v14l-6 2-6-2-6 2z"/><path class="s" d="M9 4v14M15 6v14"/>)");
    case GlyphIcon::Lightbulb:
      return QStringLiteral(
          R"(<path class="s" d="M9 17.5h6M10 21h4M9 17.5c0-2.5-3-3.8-3-7.5a6 6 0 0 1 12 0c0 3.7-3 5-3 7.5"/>)");
    case GlyphIcon::StickyNote:
      return QStringLiteral(
          R"(<path class="s" d="M4 5.5A1.5 1.5 0 0 1 5.5 4h13A1.5 1.5 0 0 1 20 5.5V14l-6 6H5.5A1.5 1.5 0 0 1 4 18.5z"/>)"
          R"(<path class="s" d="M14 20v-6h6M8 9h8M8 12.5h4"/>)");
    case GlyphIcon::Article:
      return QStringLiteral(
          R"(<rect class="s" x="4.5" y="3.5" width="15" height="17" rx="1.5"/><path class="s" d="M8 8h8M8 12h8M8 16h5"/>)");
    case GlyphIcon::SearchOff:
      return QStringLiteral(
          R"(<circle class="s" cx="10.5" cy="10.5" r="6.5"/><path class="s" d="M15.5 15.5L20 20M3 3l18 18"/>)");
    case GlyphIcon::Person:
      return QStringLiteral(
          R"(<circle class="s" cx="12" cy="8" r="4"/><path class="s" d="M4.5 20c.8-3.8 3.8-6 7.5-6s6.7 2.2 7.5 6"/>)");
    case GlyphIcon::Palette:
      return QStringLiteral(
          R"(<path class="s" d="M12 3a9 9 0 0 0 0 18c1.2 0 1.8-.8 1.8-1.7 0-1.3-1-1.6-1-2.8 0-1 .8-1.5 1.8-1.5H17a4 4 0 0 0 4-4c0-4.4-4-8-9-8z"/>)"
          R"(<circle class="f" cx="7.5" cy="11.5" r="1.2"/><circle class="f" cx="10" cy="7.5" r="1.2"/>)"
          R"(<circle class="f" cx="14.5" cy="7.5" r="1.2"/><circle class="f" cx="17" cy="11" r="1.2"/>)");
    case GlyphIcon::Dashboard:
      return QStringLiteral(
          R"(<rect class="s" x="3.5" y="3.5" width="7" height="9" rx="1"/><rect class="s" x="13.5" y="3.5" width="7" height="5" rx="1"/>)"
          R"(<rect class="s" x="3.5" y="15.5" width="7" height="5" rx="1"/><rect class="s" x="13.5" y="11.5" width="7" height="9" rx="1"/>)");
    case GlyphIcon::Plug:
      return QStringLiteral(R"(<path class="s" d="M9 3v5M15 3v5M6.5 8h11v3a5.5 5.5 0 0 1-11 0zM12 16.5V21"/>)");
    case GlyphIcon::Terminal:
      return QStringLiteral(
          R"(<rect class="s" x="3" y="4.5" width="18" height="15" rx="1.5"/><path class="s" d="M7 9.5l3 2.5-3 2.5M12.5 15h4.5"/>)");
    case GlyphIcon::Storage:
      return QStringLiteral(
          R"(<rect class="s" x="3.5" y="4" width="17" height="4.5" rx="1"/><rect class="s" x="3.5" y="9.75" width="17" height="4.5" rx="1"/>)"
          R"(<rect class="s" x="3.5" y="15.5" width="17" height="4.5" rx="1"/><circle class="f" cx="7" cy="6.25" r="0.9"/>)"
          R"(<circle class="f" cx="7" cy="12" r="0.9"/><circle class="f" cx="7" cy="17.75" r="0.9"/>)");
    case GlyphIcon::SystemUpdate:
      return QStringLiteral(
          R"(<rect class="s" x="6" y="2.5" width="12" height="19" rx="2"/><path class="s" d="M12 7v7M9 11l3 3 3-3"/>)");
    case GlyphIcon::AccountCircle:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><circle class="s" cx="12" cy="10" r="3"/>)"
                            R"(<path class="s" d="M6.3 18.5c1.3-2 3.3-3 5.7-3s4.4 1 5.7 3"/>)");
    case GlyphIcon::LightMode:
      return QStringLiteral(
          R"(<circle class="s" cx="12" cy="12" r="4"/><path class="s" d="M12 2.5v2.5M12 19v2.5M2.5 12H5M19 12h2.5)"
          R"(M5.3 5.3l1.8 1.8M16.9 16.9l1.8 1.8M5.3 18.7l1.8-1.8M16.9 7.1l1.8-1.8"/>)");
    case GlyphIcon::DarkMode:
      return QStringLiteral(R"(<path class="s" d="M20 14.5A8.5 8.5 0 0 1 9.5 4a8.5 8.5 0 1 0 10.5 10.5z"/>)");
    case GlyphIcon::BrightnessAuto:
      return QStringLiteral(
          R"(<path class="s" d="M12 2.5l2.8 2.7h4v4L21.5 12l-2.7 2.8v4h-4L12 21.5l-2.8-2.7h-4v-4L2.5 12l2.7-2.8v-4h4z"/>)"
          R"(<path class="s" d="M9.5 15l2.5-6.5 2.5 6.5M10.3 13h3.4"/>)");
    case GlyphIcon::Brightness:
      return QStringLiteral(
          R"(<path class="s" d="M12 2.5l2.8 2.7h4v4L21.5 12l-2.7 2.8v4h-4L12 21.5l-2.8-2.7h-4v-4L2.5 12l2.7-2.8v-4h4z"/>)"
          R"(<path class="f" d="M12 7.5a4.5 4.5 0 0 1 0 9z"/><circle class="s" cx="12" cy="12" r="4.5"/>)");
    case GlyphIcon::Logout:
      return QStringLiteral(
          R"(<path class="s" d="M10 4H5.5A1.5 1.5 0 0 0 4 5.5v13A1.5 1.5 0 0 0 5.5 20H10M15 8l4 4-4 4M19 12H9"/>)");
    case GlyphIcon::Login:
      return QStringLiteral(
          R"(<path class="s" d="M14 4h4.5A1.5 1.5 0 0 1 20 5.5v13a1.5 1.5 0 0 1-1.5 1.5H14M10 8l4 4-4 4M14 12H4"/>)");
    case GlyphIcon::Memory:
      return QStringLiteral(
          R"(<rect class="s" x="6" y="6" width="12" height="12" rx="1.5"/><rect class="s" x="9.5" y="9.5" width="5" height="5"/>)"
          R"(<path class="s" d="M9 3v3M15 3v3M9 18v3M15 18v3M3 9h3M3 15h3M18 9h3M18 15h3"/>)");
    case GlyphIcon::CenterFocus:
      return QStringLiteral(
          R"(<path class="s" d="M4 8.5V5.5A1.5 1.5 0 0 1 5.5 4h3M15.5 4h3A1.5 1.5 0 0 1 20 5.5v3M20 15.5v3a1.5 1.5 0 0 1-1.5 1.5h-3)"
          R"(M8.5 20h-3A1.5 1.5 0 0 1 4 18.5v-3"/><circle class="s" cx="12" cy="12" r="3"/>)");
    case GlyphIcon::Widgets:
      return QStringLiteral(
          R"(<rect class="s" x="3.5" y="3.5" width="7" height="7" rx="1"/><rect class="s" x="3.5" y="13.5" width="7" height="7" rx="1"/>)"
          R"(<rect class="s" x="13.5" y="13.5" width="7" height="7" rx="1"/><path class="s" d="M17 3l4 4-4 4-4-4z"/>)");
  }
  return {};
}

}  // namespace

QPixmap glyphPixmap(GlyphIcon icon, int size, const QColor& color, qreal devicePixelRatio) {
  return lineIconPixmap(body(icon), size, color, devicePixelRatio);
}

QIcon glyphIcon(GlyphIcon icon, int size, const QColor& color) { return lineIcon(body(icon), size, color); }

}  // namespace hv
