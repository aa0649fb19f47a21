#include "agents_board/agent_icons.h"

#include "shared/ui/line_icon.h"

namespace hv {

namespace {

// Outlines on a 24-unit grid, stroked (class "s") or filled (class "f").
QString body(AgentIcon icon) {
  switch (icon) {
    case AgentIcon::Hub:
      return QStringLiteral(
          R"(<circle class="s" cx="12" cy="12" r="2.6"/><circle class="s" cx="12" cy="3.8" r="1.8"/>)"
          R"(<circle class="s" cx="4.5" cy="17" r="1.8"/><circle class="s" cx="19.5" cy="17" r="1.8"/>)"
          R"(<path class="s" d="M12 5.6v3.8M6.1 16l3.7-2.5M17.9 16l-3.7-2.5"/>)");
    case AgentIcon::Verified:
      return QStringLiteral(R"(<path class="s" d="M12 3l7 3v5.5c0 4.2-3 7.7-7 9.5-4-1.8-7-5.3-7-9.5V6z"/>)"
                            R"(<path class="s" d="M8.5 12l2.5 2.5 4.5-5"/>)");
    case AgentIcon::Edit:
      return QStringLiteral(R"(<path class="s" d="M4 20h4L19 9l-4-4L4 16zM13.5 6.5l4 4"/>)");
    case AgentIcon::Trash:
      return QStringLiteral(R"(<path class="s" d="M4 7h16M9.5 7V4.5h5V7M6.5 7l1 13h9l1-13M10 11v5M14 11v5"/>)");
    case AgentIcon::Save:
      return QStringLiteral(R"(<path class="s" d="M5 4h11l3 3v13H5z"/><path class="s" d="M8 4v5h7V4M8 20v-6h8v6"/>)");
    case AgentIcon::Wrench:
      return QStringLiteral(
          R"(<path class="s" d="M14.5 4.5a4.5 4.5 0 0 0 5 6l-9.5 9.5a2.1 2.1 0 0 1-3-3l9.5-9.5a4.5 4.5 0 0 0-2-3z"/>)");
    case AgentIcon::LinkOff:
      return QStringLiteral(
          R"(<path class="s" d="M9 7H7a5 5 0 0 0 0 10h2M15 7h2a5 5 0 0 1 2.5 9.3M8 12h3M4 4l16 16"/>)");
    case AgentIcon::Checklist:
      return QStringLiteral(R"(<path class="s" d="M3.5 7l2 2 3.5-3.5M3.5 15l2 2 3.5-3.5M12 8h8.5M12 16h8.5"/>)");
    case AgentIcon::TaskDone:
      return QStringLiteral(R"(<rect class="s" x="4" y="4" width="16" height="16" rx="2.5"/>)"
                            R"(<path class="s" d="M8 12.5l3 3 5.5-6"/>)");
    case AgentIcon::Gavel:
      return QStringLiteral(R"(<path class="s" d="M10 3.5l6.5 6.5M7.5 6l6.5 6.5M8.8 4.8l-2.5 2.5M15.3 11.3l-2.5 2.5)"
                            R"(M11.5 9.5L4 17a1.4 1.4 0 0 0 2 2l7.5-7.5M13 20.5h8"/>)");
    case AgentIcon::Lock:
      return QStringLiteral(R"(<rect class="s" x="5" y="10.5" width="14" height="10" rx="2"/>)"
                            R"(<path class="s" d="M8 10.5V7.5a4 4 0 0 1 8 0v3"/>)");
    case AgentIcon::Plus:
      return QStringLiteral(R"(<path class="s" d="M12 5v14M5 12h14"/>)");
  }
  return {};
}

}  // namespace

QPixmap agentIconPixmap(AgentIcon icon, int size, const QColor& color, qreal devicePixelRatio) {
  return lineIconPixmap(body(icon), size, color, devicePixelRatio);
}

QIcon agentIcon(AgentIcon icon, int size, const QColor& color) { return lineIcon(body(icon), size, color); }

}  // namespace hv
