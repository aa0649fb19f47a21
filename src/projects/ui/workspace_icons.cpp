#include "projects/ui/workspace_icons.h"

#include "shared/ui/line_icon.h"

namespace hv {

namespace {

QString svgOf(WorkspaceIcon icon) {
  switch (icon) {
    case WorkspaceIcon::Chat:
      return QStringLiteral(R"(<path class="s" d="M4 5h16v11H9l-5 4z"/>)");
    case WorkspaceIcon::History:
      return QStringLiteral(R"(<path class="s" d="M4 12a8 8 0 1 0 2.3-5.6M4 4v3.5h3.5M12 8v4l3 2"/>)");
    case WorkspaceIcon::Timeline:
      return QStringLiteral(
          R"(<path class="s" d="M3 12h18"/><circle class="s" cx="7" cy="12" r="2"/><circle class="s" cx="17" cy="12" r="2"/>)");
    case WorkspaceIcon::Plans:
      return QStringLiteral(R"(<path class="s" d="M3 6l6-2 6 2 6-2v14l-6 2-6-2-6 2zM9 4v14M15 6v14"/>)");
    case WorkspaceIcon::Notes:
      return QStringLiteral(R"(<path class="s" d="M9 3h6l-1 6 3 3H7l3-3zM12 12v9"/>)");
    case WorkspaceIcon::Tasks:
      return QStringLiteral(
          R"(<rect class="s" x="4" y="4" width="16" height="16" rx="2"/><path class="s" d="M8 12l3 3 5-6"/>)");
    case WorkspaceIcon::Groups:
      return QStringLiteral(
          R"(<circle class="s" cx="9" cy="8" r="3"/><circle class="s" cx="17" cy="9" r="2.5"/><path class="s" d="M3 19c0-3 3-5 6-5s6 2 6 5M15 14c3 0 6 1.5 6 4.5"/>)");
    case WorkspaceIcon::Skills:
    case WorkspaceIcon::Sparkle:
      return QStringLiteral(R"(<path class="s" d="M12 3l2 6 6 3-6 3-2 6-2-6-6-3 6-3z"/>)");
    case WorkspaceIcon::Agents:
      return QStringLiteral(
          R"(<rect class="s" x="5" y="8" width="14" height="11" rx="3"/><path class="s" d="M12 4v4M9 13h.01M15 13h.01"/>)");
    case WorkspaceIcon::Autopilot:
      return QStringLiteral(
          R"(<circle class="s" cx="12" cy="12" r="8"/><path class="s" d="M12 4v4M12 16v4M4 12h4M16 12h4"/>)");
    case WorkspaceIcon::Canvas:
      return QStringLiteral(
          R"(<rect class="s" x="3" y="4" width="18" height="14" rx="2"/><path class="s" d="M7 14l3-4 3 3 2-2 3 3"/>)");
    case WorkspaceIcon::School:
      return QStringLiteral(R"(<path class="s" d="M2 9l10-5 10 5-10 5zM6 11v5c3 2 9 2 12 0v-5"/>)");
    case WorkspaceIcon::File:
      return QStringLiteral(R"(<path class="s" d="M6 3h8l4 4v14H6zM14 3v4h4"/>)");
    case WorkspaceIcon::Search:
      return QStringLiteral(R"(<circle class="s" cx="11" cy="11" r="6"/><path class="s" d="M20 20l-4.5-4.5"/>)");
    case WorkspaceIcon::Sync:
      return QStringLiteral(
          R"(<path class="s" d="M20 8a8 8 0 0 0-14-2L4 8M4 16a8 8 0 0 0 14 2l2-2M4 4v4h4M20 20v-4h-4"/>)");
    case WorkspaceIcon::Settings:
      return QStringLiteral(
          R"(<circle class="s" cx="12" cy="12" r="3"/><path class="s" d="M12 2v3M12 19v3M2 12h3M19 12h3M5 5l2 2M17 17l2 2M5 19l2-2M17 7l2-2"/>)");
    case WorkspaceIcon::Dashboard:
      return QStringLiteral(
          R"(<rect class="s" x="4" y="4" width="7" height="7"/><rect class="s" x="13" y="4" width="7" height="4"/><rect class="s" x="13" y="10" width="7" height="10"/><rect class="s" x="4" y="13" width="7" height="7"/>)");
    case WorkspaceIcon::Plus:
      return QStringLiteral(R"(<path class="s" d="M12 5v14M5 12h14"/>)");
    case WorkspaceIcon::Rocket:
      return QStringLiteral(
          R"(<path class="s" d="M12 3c4 2 6 6 5 11l-2 3H9l-2-3C6 9 8 5 12 3zM9 17l-3 3M15 17l3 3"/><circle class="s" cx="12" cy="10" r="2"/>)");
    case WorkspaceIcon::Error:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M12 7v6M12 16.5v.5"/>)");
    case WorkspaceIcon::Close:
      return QStringLiteral(R"(<path class="s" d="M6 6l12 12M18 6L6 18"/>)");
  }
  return {};
}

}  // namespace

QIcon workspaceIcon(WorkspaceIcon icon, int size, const QColor& color) { return lineIcon(svgOf(icon), size, color); }

}  // namespace hv
