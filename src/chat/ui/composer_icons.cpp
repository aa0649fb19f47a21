#include "chat/ui/composer_icons.h"

#include "shared/ui/line_icon.h"

namespace hv {

namespace {

// Outlines on a 24-unit grid, stroked (class "s") or filled (class "f").
QString body(ComposerIcon icon) {
  switch (icon) {
    case ComposerIcon::AttachFile:
      return QStringLiteral(
          R"(<path class="s" d="M16.5 6.5v10a4.5 4.5 0 0 1-9 0V5.5a3 3 0 0 1 6 0V16a1.5 1.5 0 0 1-3 0V7"/>)");
    case ComposerIcon::Tune:
      return QStringLiteral(
          R"(<path class="s" d="M3 6h11M18 6h3M3 12h4M11 12h10M3 18h9M16 18h5"/><circle class="s" cx="16" cy="6" r="2"/>)"
          R"(<circle class="s" cx="9" cy="12" r="2"/><circle class="s" cx="14" cy="18" r="2"/>)");
    case ComposerIcon::ChatBubble:
      return QStringLiteral(R"(<path class="s" d="M4 5h16v11H9l-5 4z"/>)");
    case ComposerIcon::Clipboard:
      return QStringLiteral(
          R"(<path class="s" d="M9 4H6v17h12V4h-3"/><rect class="s" x="9" y="2.5" width="6" height="3" rx="1"/>)"
          R"(<path class="s" d="M9 11h6M9 15h6"/>)");
    case ComposerIcon::SchoolCap:
      return QStringLiteral(
          R"(<path class="s" d="M2 9l10-5 10 5-10 5z"/><path class="s" d="M6 11v5c2 2 10 2 12 0v-5M22 9v6"/>)");
    case ComposerIcon::Folder:
      return QStringLiteral(R"(<path class="s" d="M3 6h6l2 2h10v11H3z"/>)");
    case ComposerIcon::Close:
      return QStringLiteral(R"(<path class="s" d="M6 6l12 12M18 6L6 18"/>)");
    case ComposerIcon::Warning:
      return QStringLiteral(R"(<path class="s" d="M12 3l10 18H2z"/><path class="s" d="M12 10v5"/>)"
                            R"(<circle class="f" cx="12" cy="18" r="1.1"/>)");
    case ComposerIcon::Image:
      return QStringLiteral(R"(<rect class="s" x="3" y="4" width="18" height="16" rx="2"/>)"
                            R"(<path class="s" d="M3 17l5-5 4 4 3-3 6 6"/><circle class="s" cx="15.5" cy="8.5" r="1.5"/>)");
    case ComposerIcon::Videocam:
      return QStringLiteral(R"(<rect class="s" x="2.5" y="6" width="13" height="12" rx="2"/>)"
                            R"(<path class="s" d="M15.5 10.5l6-3.5v10l-6-3.5"/>)");
    case ComposerIcon::MusicNote:
      return QStringLiteral(R"(<path class="s" d="M10 17V4l9-1.5V15"/><circle class="s" cx="7.5" cy="17.5" r="2.5"/>)"
                            R"(<circle class="s" cx="16.5" cy="15.5" r="2.5"/>)");
    case ComposerIcon::Pdf:
      return QStringLiteral(R"(<path class="s" d="M6 2.5h8l5 5V21.5H6z M14 2.5v5h5"/>)"
                            R"(<path class="s" d="M9 17v-4h1.5a1.2 1.2 0 0 1 0 2.5H9M13.5 17v-4h1a2 2 0 0 1 0 4z"/>)");
    case ComposerIcon::Document:
      return QStringLiteral(R"(<path class="s" d="M6 2.5h8l5 5V21.5H6z M14 2.5v5h5"/><path class="s" d="M9 13h7M9 17h7"/>)");
    case ComposerIcon::Send:
      return QStringLiteral(R"(<path class="s" d="M12 19V5M6 11l6-6 6 6"/>)");
    case ComposerIcon::Stop:
      return QStringLiteral(R"(<rect class="f" x="6.5" y="6.5" width="11" height="11" rx="2"/>)");
    case ComposerIcon::Check:
      return QStringLiteral(R"(<path class="s" d="M5 12.5l4.5 4.5L19 7"/>)");
    case ComposerIcon::ArrowDropDown:
      return QStringLiteral(R"(<path class="f" d="M7 10l5 5 5-5z"/>)");
    case ComposerIcon::Psychology:
      return QStringLiteral(
          R"(<path class="s" d="M9 18h6M10 21h4M12 3a6 6 0 0 0-3.5 10.9c.6.5 1 1.2 1 2.1h5c0-.9.4-1.6 1-2.1A6 6 0 0 0 12 3z"/>)");
    case ComposerIcon::Receipt:
      return QStringLiteral(R"(<path class="s" d="M5 2.5v19l2-1.5 2 1.5 2-1.5 2 1.5 2-1.5 2 1.5 2-1.5v-19z"/>)"
                            R"(<path class="s" d="M8.5 8h7M8.5 12h7M8.5 16h4"/>)");
    case ComposerIcon::Map:
      return QStringLiteral(R"(<path class="s" d="M3 6l6-2.5 6 2.5 6-2.5v15l-6 2.5-6-2.5-6 2.5z M9 3.5v15M15 6v15"/>)");
    case ComposerIcon::CheckCircle:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M8 12.5l3 3 5-6"/>)");
    case ComposerIcon::Lightbulb:
      return QStringLiteral(
          R"(<path class="s" d="M9 18h6M10 21h4M12 3a6 6 0 0 0-3.5 10.9c.6.5 1 1.2 1 2.1h5c0-.9.4-1.6 1-2.1A6 6 0 0 0 12 3z"/>)");
    case ComposerIcon::StickyNote:
      return QStringLiteral(R"(<path class="s" d="M4 4h16v10l-6 6H4z M14 20v-6h6"/>)");
    case ComposerIcon::Forum:
      return QStringLiteral(R"(<path class="s" d="M3 4h12v8H7l-4 3z"/><path class="s" d="M9 15h8l4 3V8h-3"/>)");
    case ComposerIcon::Rule:
      return QStringLiteral(R"(<path class="s" d="M3 7l2 2 3-4M3 16l2 2 3-4M12 8h9M12 17h9"/>)");
    case ComposerIcon::Flag:
      return QStringLiteral(R"(<path class="s" d="M5 21V4M5 4h12l-2 4 2 4H5"/>)");
    case ComposerIcon::BubbleChart:
      return QStringLiteral(R"(<circle class="s" cx="8" cy="14" r="4.5"/><circle class="s" cx="16.5" cy="7.5" r="3.5"/>)"
                            R"(<circle class="s" cx="17" cy="17" r="2.2"/>)");
  }
  return {};
}

}  // namespace

QPixmap composerPixmap(ComposerIcon icon, int size, const QColor& color, qreal devicePixelRatio) {
  return lineIconPixmap(body(icon), size, color, devicePixelRatio);
}

QIcon composerIcon(ComposerIcon icon, int size, const QColor& color) { return lineIcon(body(icon), size, color); }

ComposerIcon iconForContextRef(ContextRefIcon icon) {
  switch (icon) {
    case ContextRefIcon::Receipt: return ComposerIcon::Receipt;
    case ContextRefIcon::Map: return ComposerIcon::Map;
    case ContextRefIcon::CheckCircle: return ComposerIcon::CheckCircle;
    case ContextRefIcon::LightbulbOutline: return ComposerIcon::Lightbulb;
    case ContextRefIcon::StickyNote: return ComposerIcon::StickyNote;
    case ContextRefIcon::ChatBubble: return ComposerIcon::ChatBubble;
    case ContextRefIcon::Forum: return ComposerIcon::Forum;
    case ContextRefIcon::Lightbulb: return ComposerIcon::Lightbulb;
    case ContextRefIcon::Rule: return ComposerIcon::Rule;
    case ContextRefIcon::Flag: return ComposerIcon::Flag;
    case ContextRefIcon::BubbleChart: return ComposerIcon::BubbleChart;
    case ContextRefIcon::Document: return ComposerIcon::Document;
    case ContextRefIcon::Folder: return ComposerIcon::Folder;
    case ContextRefIcon::PaperClip: return ComposerIcon::AttachFile;
  }
  return ComposerIcon::AttachFile;
}

}  // namespace hv
