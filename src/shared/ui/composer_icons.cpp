#include "shared/ui/composer_icons.h"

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
      return QStringLiteral(
          R"(<rect class="s" x="3" y="4" width="18" height="16" rx="2"/>)"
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
      return QStringLiteral(
          R"(<path class="s" d="M6 2.5h8l5 5V21.5H6z M14 2.5v5h5"/><path class="s" d="M9 13h7M9 17h7"/>)");
    case ComposerIcon::Send:
      return QStringLiteral(R"(<path class="s" d="M12 19V5M6 11l6-6 6 6"/>)");
    case ComposerIcon::Stop:
      return QStringLiteral(R"(<rect class="f" x="6.5" y="6.5" width="11" height="11" rx="2"/>)");
    case ComposerIcon::Check:
      return QStringLiteral(R"(<path class="s" d="M5 12.5l4.5 4.5L19 7"/>)");
    case ComposerIcon::ArrowDropDown:
      return QStringLiteral(R"(<path class="f" d="M7 10l5 5 5-5z"/>)");
    case ComposerIcon::Psychology:
      // A head in profile with a gear inside.
      return QStringLiteral(
          R"(<path class="s" d="M14 21v-3.5h-3a1.5 1.5 0 0 1-1.5-1.5v-2.5H7.5l1.8-3.2A7 7 0 0 1 16 3a6 6 0 0 1 3 11.2V21"/>)"
          R"(<circle class="s" cx="15" cy="9" r="1.6"/>)"
          R"(<path class="s" d="M15 5.9v1.5M15 10.6v1.5M11.9 9h1.5M16.6 9h1.5M12.8 6.8l1 1M16.2 10.2l1 1M12.8 11.2l1-1M16.2 7.8l1-1"/>)");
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
      return QStringLiteral(
          R"(<circle class="s" cx="8" cy="14" r="4.5"/><circle class="s" cx="16.5" cy="7.5" r="3.5"/>)"
          R"(<circle class="s" cx="17" cy="17" r="2.2"/>)");
    case ComposerIcon::Cloud:
      return QStringLiteral(
          R"(<path class="s" d="M7 18.5h10.5a4 4 0 0 0 .6-7.95A6 6 0 0 0 6.6 9.1 4.7 4.7 0 0 0 7 18.5z"/>)");
    case ComposerIcon::Brain:
      return QStringLiteral(
          R"(<path class="s" d="M12 5.5a3 3 0 0 0-5.6-1.3A3 3 0 0 0 4 8.7a3.2 3.2 0 0 0 .6 5.6A3.2 3.2 0 0 0 8 19a3 3 0 0 0 4 .8z"/>)"
          R"(<path class="s" d="M12 5.5a3 3 0 0 1 5.6-1.3A3 3 0 0 1 20 8.7a3.2 3.2 0 0 1-.6 5.6A3.2 3.2 0 0 1 16 19a3 3 0 0 1-4 .8z"/>)"
          R"(<path class="s" d="M12 5.5v14.3M8.5 9.5a2 2 0 0 1 2 2M15.5 9.5a2 2 0 0 0-2 2"/>)");
    case ComposerIcon::Search:
      return QStringLiteral(R"(<circle class="s" cx="10.5" cy="10.5" r="6"/><path class="s" d="M15 15l5.5 5.5"/>)");
    case ComposerIcon::Mic:
      return QStringLiteral(R"(<rect class="s" x="9" y="3" width="6" height="11" rx="3"/>)"
                            R"(<path class="s" d="M5.5 11a6.5 6.5 0 0 0 13 0M12 17.5V21M9 21h6"/>)");
    case ComposerIcon::Person:
      return QStringLiteral(
          R"(<circle class="f" cx="12" cy="8" r="4"/><path class="f" d="M4 20c0-4 3.6-6 8-6s8 2 8 6z"/>)");
    case ComposerIcon::Copy:
      return QStringLiteral(R"(<rect class="s" x="8.5" y="8.5" width="11" height="12" rx="2"/>)"
                            R"(<path class="s" d="M15.5 5.5V5a2 2 0 0 0-2-2h-7a2 2 0 0 0-2 2v9a2 2 0 0 0 2 2h.5"/>)");
    case ComposerIcon::ExpandMore:
      return QStringLiteral(R"(<path class="s" d="M6.5 9.5l5.5 5.5 5.5-5.5"/>)");
    case ComposerIcon::ExpandLess:
      return QStringLiteral(R"(<path class="s" d="M6.5 14.5L12 9l5.5 5.5"/>)");
    case ComposerIcon::UnfoldMore:
      return QStringLiteral(R"(<path class="s" d="M7.5 9L12 4.5 16.5 9M7.5 15l4.5 4.5 4.5-4.5"/>)");
    case ComposerIcon::UnfoldLess:
      return QStringLiteral(R"(<path class="s" d="M7.5 4.5L12 9l4.5-4.5M7.5 19.5L12 15l4.5 4.5"/>)");
    case ComposerIcon::ManageAccounts:
      return QStringLiteral(
          R"(<circle class="s" cx="9.5" cy="8" r="3.5"/><path class="s" d="M3 20c0-3.6 2.9-5.5 6.5-5.5 1 0 2 .15 2.8.45"/>)"
          R"(<circle class="s" cx="17.5" cy="17" r="2"/>)"
          R"(<path class="s" d="M17.5 13v1.5M17.5 19.5V21M21 17h-1.5M15.5 17H14"/>)");
    case ComposerIcon::History:
      return QStringLiteral(
          R"(<path class="s" d="M4 12a8 8 0 1 0 2.4-5.7M4 4v4.5h4.5"/><path class="s" d="M12 8v4.5l3 2"/>)");
    case ComposerIcon::Add:
      return QStringLiteral(R"(<path class="s" d="M12 5v14M5 12h14"/>)");
    case ComposerIcon::DragIndicator:
      return QStringLiteral(R"(<circle class="f" cx="9" cy="6" r="1.6"/><circle class="f" cx="15" cy="6" r="1.6"/>)"
                            R"(<circle class="f" cx="9" cy="12" r="1.6"/><circle class="f" cx="15" cy="12" r="1.6"/>)"
                            R"(<circle class="f" cx="9" cy="18" r="1.6"/><circle class="f" cx="15" cy="18" r="1.6"/>)");
    case ComposerIcon::Remove:
      return QStringLiteral(R"(<path class="s" d="M5 12h14"/>)");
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
    case ContextRefIcon::Receipt:
      return ComposerIcon::Receipt;
    case ContextRefIcon::Map:
      return ComposerIcon::Map;
    case ContextRefIcon::CheckCircle:
      return ComposerIcon::CheckCircle;
    case ContextRefIcon::LightbulbOutline:
      return ComposerIcon::Lightbulb;
    case ContextRefIcon::StickyNote:
      return ComposerIcon::StickyNote;
    case ContextRefIcon::ChatBubble:
      return ComposerIcon::ChatBubble;
    case ContextRefIcon::Forum:
      return ComposerIcon::Forum;
    case ContextRefIcon::Lightbulb:
      return ComposerIcon::Lightbulb;
    case ContextRefIcon::Rule:
      return ComposerIcon::Rule;
    case ContextRefIcon::Flag:
      return ComposerIcon::Flag;
    case ContextRefIcon::BubbleChart:
      return ComposerIcon::BubbleChart;
    case ContextRefIcon::Document:
      return ComposerIcon::Document;
    case ContextRefIcon::Folder:
      return ComposerIcon::Folder;
    case ContextRefIcon::PaperClip:
      return ComposerIcon::AttachFile;
  }
  return ComposerIcon::AttachFile;
}

}  // namespace hv
