#pragma once

#include "models/project_context_ref.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace hv {

/// The line icons of the composer, drawn from small vector outlines in any colour so
/// they follow the theme.
enum class ComposerIcon {
  AttachFile,
  Tune,
  ChatBubble,
  Clipboard,
  SchoolCap,
  Folder,
  Close,
  Warning,
  Image,
  Videocam,
  MusicNote,
  Pdf,
  Document,
  Send,
  Stop,
  Check,
  ArrowDropDown,
  Psychology,
  Receipt,
  Map,
  CheckCircle,
  Lightbulb,
  StickyNote,
  Forum,
  Rule,
  Flag,
  BubbleChart,
  Cloud,
  Brain,
  Search,
  Mic,
  Person,
  Copy,
  ExpandMore,
  ExpandLess,
  UnfoldMore,
  UnfoldLess,
  ManageAccounts,
  History,
  Add,
  DragIndicator,
  Remove,
};

/// `icon` drawn `size` logical pixels square in `color` at the device pixel ratio.
[[nodiscard]] QPixmap composerPixmap(ComposerIcon icon, int size, const QColor& color, qreal devicePixelRatio = 2.0);
[[nodiscard]] QIcon composerIcon(ComposerIcon icon, int size, const QColor& color);

/// The composer icon that stands for a context reference's kind.
[[nodiscard]] ComposerIcon iconForContextRef(ContextRefIcon icon);

}  // namespace hv
