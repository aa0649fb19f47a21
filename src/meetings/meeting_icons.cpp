#include "meetings/meeting_icons.h"

#include "shared/ui/line_icon.h"

namespace hv {

namespace {

// Outlines on a 24-unit grid, stroked (class "s") or filled (class "f").
QString body(MeetingIcon icon) {
  switch (icon) {
    case MeetingIcon::Edit:
      return QStringLiteral(R"(<path class="s" d="M4 20h4L19 9l-4-4L4 16zM13.5 6.5l4 4"/>)");
    case MeetingIcon::Loop:
      return QStringLiteral(
          R"(<path class="s" d="M17 3l3 3-3 3M20 6H8a4 4 0 0 0-4 4v1M7 21l-3-3 3-3M4 18h12a4 4 0 0 0 4-4v-1"/>)");
    case MeetingIcon::Warning:
      return QStringLiteral(
          R"(<path class="s" d="M12 3L2 20h20zM12 10v4.5"/><circle class="f" cx="12" cy="17.2" r="1.1"/>)");
    case MeetingIcon::Add:
      return QStringLiteral(R"(<path class="s" d="M12 5v14M5 12h14"/>)");
    case MeetingIcon::DragHandle:
      return QStringLiteral(R"(<path class="s" d="M5 9h14M5 15h14"/>)");
    case MeetingIcon::Minus:
      return QStringLiteral(R"(<path class="s" d="M5 12h14"/>)");
    case MeetingIcon::Search:
      return QStringLiteral(R"(<circle class="s" cx="10.5" cy="10.5" r="6"/><path class="s" d="M15 15l5.5 5.5"/>)");
    case MeetingIcon::ArrowBack:
      return QStringLiteral(R"(<path class="s" d="M20 12H5M11 6l-6 6 6 6"/>)");
    case MeetingIcon::ChevronLeft:
      return QStringLiteral(R"(<path class="s" d="M15 5l-7 7 7 7"/>)");
    case MeetingIcon::ChevronRight:
      return QStringLiteral(R"(<path class="s" d="M9 5l7 7-7 7"/>)");
    case MeetingIcon::Groups:
      return QStringLiteral(
          R"(<circle class="s" cx="12" cy="8" r="3"/><circle class="s" cx="5" cy="10" r="2"/>)"
          R"(<circle class="s" cx="19" cy="10" r="2"/><path class="s" d="M6.5 19a5.5 5.5 0 0 1 11 0z"/>)"
          R"(<path class="s" d="M1.5 18a3.5 3.5 0 0 1 4-3.4M22.5 18a3.5 3.5 0 0 0-4-3.4"/>)");
    case MeetingIcon::Forum:
      return QStringLiteral(R"(<path class="s" d="M3 4h12v8H7l-4 3z"/><path class="s" d="M15 8h6v10l-3-2.5h-8V12"/>)");
    case MeetingIcon::Pause:
      return QStringLiteral(R"(<rect class="f" x="6" y="5" width="4" height="14" rx="1"/>)"
                            R"(<rect class="f" x="14" y="5" width="4" height="14" rx="1"/>)");
    case MeetingIcon::Play:
      return QStringLiteral(R"(<path class="f" d="M7 4.5v15l12-7.5z"/>)");
    case MeetingIcon::Stop:
      return QStringLiteral(R"(<rect class="f" x="6" y="6" width="12" height="12" rx="1.5"/>)");
    case MeetingIcon::FastForward:
      return QStringLiteral(R"(<path class="f" d="M3 6v12l8.5-6zM12.5 6v12l8.5-6z"/>)");
    case MeetingIcon::Refresh:
      return QStringLiteral(R"(<path class="s" d="M19 12a7 7 0 1 1-2.1-5M19 4v4h-4"/>)");
    case MeetingIcon::Sparkle:
      return QStringLiteral(R"(<path class="f" d="M12 2l2.2 7.8L22 12l-7.8 2.2L12 22l-2.2-7.8L2 12l7.8-2.2z"/>)");
    case MeetingIcon::Robot:
      return QStringLiteral(
          R"(<rect class="s" x="4.5" y="8" width="15" height="11" rx="3"/><path class="s" d="M12 4v4"/>)"
          R"(<circle class="f" cx="12" cy="3.5" r="1.3"/><circle class="f" cx="9" cy="13" r="1.4"/>)"
          R"(<circle class="f" cx="15" cy="13" r="1.4"/><path class="s" d="M2.5 12v3M21.5 12v3"/>)");
    case MeetingIcon::Briefcase:
      return QStringLiteral(R"(<rect class="s" x="3" y="7" width="18" height="13" rx="2"/>)"
                            R"(<path class="s" d="M9 7V4.5h6V7M3 12h18"/>)");
    case MeetingIcon::MemoryChip:
      return QStringLiteral(R"(<rect class="s" x="6" y="6" width="12" height="12" rx="1.5"/>)"
                            R"(<path class="s" d="M9 3v3M15 3v3M9 18v3M15 18v3M3 9h3M3 15h3M18 9h3M18 15h3"/>)");
    case MeetingIcon::Assignment:
      return QStringLiteral(
          R"(<path class="s" d="M9 4H5v17h14V4h-4"/><rect class="s" x="9" y="2.5" width="6" height="3" rx="1"/>)"
          R"(<path class="s" d="M8.5 12h7M8.5 16h5"/>)");
    case MeetingIcon::Beetle:
      return QStringLiteral(R"(<ellipse class="s" cx="12" cy="14" rx="5" ry="6.5"/><path class="s" d="M12 7.5v13)"
                            R"(M9 5l1.5 2.5M15 5l-1.5 2.5M7 12H3.5M17 12h3.5M7 17l-3 2M17 17l3 2"/>)");
    case MeetingIcon::Map:
      return QStringLiteral(R"(<path class="s" d="M3 6l6-2 6 2 6-2v14l-6 2-6-2-6 2zM9 4v14M15 6v14"/>)");
    case MeetingIcon::Check:
      return QStringLiteral(R"(<path class="s" d="M5 12.5l4.5 4.5L19 7"/>)");
    case MeetingIcon::Lightbulb:
      return QStringLiteral(R"(<path class="s" d="M9 18h6M10 21h4M12 3a6 6 0 0 0-3.5 10.9c.6.5 1 1.2 1 2.1h5)"
                            R"(c0-.9.4-1.6 1-2.1A6 6 0 0 0 12 3z"/>)");
    case MeetingIcon::StickyNote:
      return QStringLiteral(R"(<path class="s" d="M4 4h16v10l-6 6H4zM14 20v-6h6"/>)");
    case MeetingIcon::PauseCircle:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M10 8.5v7M14 8.5v7"/>)");
    case MeetingIcon::Error:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M12 7v6"/>)"
                            R"(<circle class="f" cx="12" cy="16.5" r="1.1"/>)");
    case MeetingIcon::CheckCircle:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M8 12.5l3 3 5-6"/>)");
    case MeetingIcon::MoreHoriz:
      return QStringLiteral(R"(<circle class="f" cx="5.5" cy="12" r="1.8"/><circle class="f" cx="12" cy="12" r="1.8"/>)"
                            R"(<circle class="f" cx="18.5" cy="12" r="1.8"/>)");
    case MeetingIcon::ChatBubble:
      return QStringLiteral(R"(<path class="s" d="M4 5h16v11H9l-5 4z"/>)");
    case MeetingIcon::Slideshow:
      return QStringLiteral(
          R"(<rect class="s" x="3" y="4" width="18" height="16" rx="2"/><path class="f" d="M10 8.5v7l5.5-3.5z"/>)");
    case MeetingIcon::Copy:
      return QStringLiteral(
          R"(<rect class="s" x="8" y="8" width="12" height="13" rx="1.5"/>)"
          R"(<path class="s" d="M16 8V4.5A1.5 1.5 0 0 0 14.5 3h-9A1.5 1.5 0 0 0 4 4.5v11A1.5 1.5 0 0 0 5.5 17H8"/>)");
    case MeetingIcon::Close:
      return QStringLiteral(R"(<path class="s" d="M6 6l12 12M18 6L6 18"/>)");
    case MeetingIcon::Checklist:
      return QStringLiteral(R"(<path class="s" d="M3 6.5l1.8 1.8L8 5M3 14.5l1.8 1.8L8 13M11 7h10M11 15h10"/>)");
    case MeetingIcon::Gavel:
      return QStringLiteral(R"(<path class="s" d="M6.5 8.5l5-5 4 4-5 5zM9 11l-6 6 2 2 6-6M13 6l4 4M4 21h9"/>)");
    case MeetingIcon::Summary:
      return QStringLiteral(
          R"(<rect class="s" x="4" y="3" width="16" height="18" rx="2"/><path class="s" d="M8 8h8M8 12h8M8 16h5"/>)");
  }
  return {};
}

}  // namespace

QPixmap meetingPixmap(MeetingIcon icon, int size, const QColor& color, qreal devicePixelRatio) {
  return lineIconPixmap(body(icon), size, color, devicePixelRatio);
}

QIcon meetingIcon(MeetingIcon icon, int size, const QColor& color) { return lineIcon(body(icon), size, color); }

}  // namespace hv
