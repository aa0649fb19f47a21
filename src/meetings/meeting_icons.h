#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace hv {

/// The line icons of the meeting views, drawn in any colour so they follow the theme.
enum class MeetingIcon {
  ArrowBack,
  ChevronLeft,
  ChevronRight,
  Groups,
  Forum,
  Pause,
  Play,
  Stop,
  FastForward,
  Refresh,
  Sparkle,
  Robot,
  Briefcase,
  MemoryChip,
  Assignment,
  Beetle,
  Map,
  Check,
  Lightbulb,
  StickyNote,
  PauseCircle,
  Error,
  CheckCircle,
  MoreHoriz,
  ChatBubble,
  Slideshow,
  Copy,
  Close,
  Edit,
  Loop,
  Warning,
  Add,
  DragHandle,
  Search,
  Minus,
  Checklist,
  Gavel,
  Summary,
};

[[nodiscard]] QPixmap meetingPixmap(MeetingIcon icon, int size, const QColor& color, qreal devicePixelRatio = 2.0);
[[nodiscard]] QIcon meetingIcon(MeetingIcon icon, int size, const QColor& color);

}  // namespace hv
