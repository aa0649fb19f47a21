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
  }
  return {};
}

}  // namespace

QPixmap glyphPixmap(GlyphIcon icon, int size, const QColor& color, qreal devicePixelRatio) {
  return lineIconPixmap(body(icon), size, color, devicePixelRatio);
}

QIcon glyphIcon(GlyphIcon icon, int size, const QColor& color) { return lineIcon(body(icon), size, color); }

}  // namespace hv
