#include "taskplans/ui/task_plan_icons.h"

#include "shared/ui/line_icon.h"

namespace hv {

namespace {

QString taskPlanIconSvg(TaskPlanIcon icon) {
  switch (icon) {
    case TaskPlanIcon::schedule:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M12 7v5l3.5 2"/>)");
    case TaskPlanIcon::playCircle:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M10 8.5v7l5.5-3.5z"/>)");
    case TaskPlanIcon::checkCircle:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M8 12.5l2.7 2.7L16.5 9"/>)");
    case TaskPlanIcon::cancel:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M9 9l6 6M15 9l-6 6"/>)");
    case TaskPlanIcon::skipNext:
      return QStringLiteral(R"(<path class="s" d="M6 6.5v11l8-5.5zM17.5 6.5v11"/>)");
    case TaskPlanIcon::circle:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/>)");
    case TaskPlanIcon::review:
      return QStringLiteral(R"(<path class="s" d="M4 5h16v11H9l-5 4z"/><path class="s" d="M8 9h8M8 12h5"/>)");
    case TaskPlanIcon::error:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M12 7.5v5.5"/>)"
                            R"(<circle class="f" cx="12" cy="16.5" r="1.1"/>)");
    case TaskPlanIcon::stop:
      return QStringLiteral(
          R"(<circle class="s" cx="12" cy="12" r="9"/><rect class="f" x="9" y="9" width="6" height="6"/>)");
    case TaskPlanIcon::refresh:
      return QStringLiteral(R"(<path class="s" d="M19 12a7 7 0 1 1-2.05-4.95M19 4.5V8h-3.5"/>)");
    case TaskPlanIcon::block:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M5.6 5.6l12.8 12.8"/>)");
    case TaskPlanIcon::pending:
      return QStringLiteral(
          R"(<circle class="s" cx="12" cy="12" r="9"/><circle class="f" cx="8" cy="12" r="1.2"/>)"
          R"(<circle class="f" cx="12" cy="12" r="1.2"/><circle class="f" cx="16" cy="12" r="1.2"/>)");
    case TaskPlanIcon::warning:
      return QStringLiteral(R"(<path class="s" d="M12 3.5L21 19.5H3z"/><path class="s" d="M12 9.5v4.5"/>)"
                            R"(<circle class="f" cx="12" cy="16.8" r="1"/>)");
    case TaskPlanIcon::factCheck:
      return QStringLiteral(R"(<rect class="s" x="3" y="4.5" width="18" height="15" rx="2"/>)"
                            R"(<path class="s" d="M6.5 9h5M6.5 12.5h5M6.5 16h5M13.5 12.5l1.8 1.8 3.2-3.6"/>)");
    case TaskPlanIcon::document:
      return QStringLiteral(R"(<path class="s" d="M6 3h8l4 4v14H6z"/><path class="s" d="M14 3v4h4M9 12h6M9 15.5h6"/>)");
    case TaskPlanIcon::difference:
      return QStringLiteral(R"(<rect class="s" x="7" y="3" width="12" height="14" rx="1.5"/>)"
                            R"(<path class="s" d="M5 7v13h10M13 7v6M10 10h6M10 15h6"/>)");
    case TaskPlanIcon::expandLess:
      return QStringLiteral(R"(<path class="s" d="M7 14.5l5-5 5 5"/>)");
    case TaskPlanIcon::expandMore:
      return QStringLiteral(R"(<path class="s" d="M7 9.5l5 5 5-5"/>)");
    case TaskPlanIcon::verified:
      return QStringLiteral(
          R"(<path class="s" d="M12 3l2.3 1.7 2.8-.2.9 2.7 2.3 1.6-.9 2.7.9 2.7-2.3 1.6-.9 2.7-2.8-.2L12 21)"
          R"(l-2.3-1.7-2.8.2-.9-2.7-2.3-1.6.9-2.7-.9-2.7 2.3-1.6.9-2.7 2.8.2z"/>)"
          R"(<path class="s" d="M8.8 12.2l2.2 2.2 4.2-4.4"/>)");
    case TaskPlanIcon::help:
      return QStringLiteral(
          R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3)"
          R"(c-.7.3-1 .9-1 1.7"/><circle class="f" cx="12" cy="16.8" r="1"/>)");
    case TaskPlanIcon::priorityHigh:
      return QStringLiteral(R"(<path class="s" d="M12 4v11"/><circle class="f" cx="12" cy="19.5" r="1.4"/>)");
  }
  return {};
}

}  // namespace

QPixmap taskPlanIcon(TaskPlanIcon icon, int size, const QColor& color, qreal devicePixelRatio) {
  return lineIconPixmap(taskPlanIconSvg(icon), size, color, devicePixelRatio);
}

}  // namespace hv
