#include "vision/ui/timeline_look.h"

#include "shared/ui/line_icon.h"
#include "theme/app_theme.h"

namespace hv {

namespace {

QString svgOf(TimelineIcon icon) {
  switch (icon) {
    case TimelineIcon::noteAdd:
      return QStringLiteral(
          R"(<path class="s" d="M13.5 3H6.5a1.5 1.5 0 0 0-1.5 1.5v15A1.5 1.5 0 0 0 6.5 21h11a1.5 1.5 0 0 0 1.5-1.5V8.5zM13.5 3v5.5H19M12 11.5v6M9 14.5h6"/>)");
    case TimelineIcon::playCircle:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M10 8.5v7l5.5-3.5z"/>)");
    case TimelineIcon::checkCircle:
      return QStringLiteral(
          R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M8 12.5l2.8 2.8L16.5 9.5"/>)");
    case TimelineIcon::cancel:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M9 9l6 6M15 9l-6 6"/>)");
    case TimelineIcon::lightBulb:
      return QStringLiteral(
          R"(<path class="s" d="M9 18h6M10 21h4M12 3a6 6 0 0 0-3.5 10.9c.6.5 1 1.2 1 2V16h5v-.1c0-.8.4-1.5 1-2A6 6 0 0 0 12 3z"/>)");
    case TimelineIcon::flag:
      return QStringLiteral(R"(<path class="s" d="M5 21V4M5 4h11l-2 4 2 4H5"/>)");
    case TimelineIcon::flagFilled:
      return QStringLiteral(R"(<path class="s" d="M5 21V4"/><path class="f" d="M5 3.2h11.8l-2.2 4.8 2.2 4.8H5z"/>)");
    case TimelineIcon::error:
      return QStringLiteral(
          R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M12 7.5v6"/><circle class="f" cx="12" cy="16.5" r="1.1"/>)");
    case TimelineIcon::receiptLong:
      return QStringLiteral(R"(<path class="s" d="M6 3h12v18l-3-2-3 2-3-2-3 2zM9 8h6M9 12h6M9 16h4"/>)");
    case TimelineIcon::forum:
      return QStringLiteral(R"(<path class="s" d="M3.5 4.5h11v8h-7l-4 3zM17.5 8.5h3v11l-3.5-2.5H9.5v-2.5"/>)");
    case TimelineIcon::groups:
      return QStringLiteral(
          R"(<circle class="s" cx="12" cy="8" r="3"/><circle class="s" cx="5" cy="10" r="2"/><circle class="s" cx="19" cy="10" r="2"/><path class="s" d="M6.5 19a5.5 5.5 0 0 1 11 0M1.5 18a3.5 3.5 0 0 1 4-3.4M22.5 18a3.5 3.5 0 0 0-4-3.4"/>)");
    case TimelineIcon::skipNext:
      return QStringLiteral(R"(<path class="s" d="M6 6.5v11l8-5.5zM17.5 6.5v11"/>)");
    case TimelineIcon::rocketLaunch:
      return QStringLiteral(
          R"(<path class="s" d="M14 4c3-1.5 5.5-1 6-.5s1 3-.5 6L13 16l-5-5zM8 11H4.5l3-3.5H11M13 16v3.5l3.5-3V13M6.5 15.5C5 16 4 18 4 20c2 0 4-1 4.5-2.5"/><circle class="s" cx="15.5" cy="8.5" r="1.5"/>)");
    case TimelineIcon::rateReview:
      return QStringLiteral(R"(<path class="s" d="M3.5 4h17v12.5H8l-4.5 4zM8 12.5l5.5-5.5 2 2-5.5 5.5H8z"/>)");
    case TimelineIcon::pauseCircle:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M10 9v6M14 9v6"/>)");
    case TimelineIcon::smartToy:
      return QStringLiteral(
          R"(<rect class="s" x="4.5" y="7" width="15" height="12" rx="3"/><path class="s" d="M12 7V4M2.5 12v3M21.5 12v3M9.5 15.5h5"/><circle class="f" cx="9" cy="11.5" r="1.2"/><circle class="f" cx="15" cy="11.5" r="1.2"/>)");
    case TimelineIcon::circle:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="8.5"/>)");
    case TimelineIcon::map:
      return QStringLiteral(R"(<path class="s" d="M9 4.5l-5.5 2v13l5.5-2 6 2 5.5-2v-13l-5.5 2zM9 4.5v13M15 6.5v13"/>)");
    case TimelineIcon::permMedia:
      return QStringLiteral(
          R"(<rect class="s" x="6" y="4" width="15" height="12" rx="1.5"/><path class="s" d="M3 8v11.5h14.5M8.5 13.5l3-3.5 2.5 3 2-2 2.5 2.5"/>)");
    case TimelineIcon::eventAvailable:
      return QStringLiteral(
          R"(<rect class="s" x="3.5" y="5" width="17" height="15.5" rx="2"/><path class="s" d="M3.5 10h17M8 3v4M16 3v4M9 15l2 2 4-4"/>)");
    case TimelineIcon::cloudOff:
      return QStringLiteral(
          R"(<path class="s" d="M3 3l18 18M8.5 7.2A6 6 0 0 1 18 10.5a4 4 0 0 1 2.3 6.8M16 18H6.5a4 4 0 0 1-.6-8"/>)");
    case TimelineIcon::chevronLeft:
      return QStringLiteral(R"(<path class="s" d="M14.5 6l-6 6 6 6"/>)");
    case TimelineIcon::chevronRight:
      return QStringLiteral(R"(<path class="s" d="M9.5 6l6 6-6 6"/>)");
    case TimelineIcon::dateRange:
      return QStringLiteral(
          R"(<rect class="s" x="3.5" y="5" width="17" height="15.5" rx="2"/><path class="s" d="M3.5 10h17M8 3v4M16 3v4M7 14h2M11 14h2M15 14h2"/>)");
    case TimelineIcon::link:
      return QStringLiteral(
          R"(<path class="s" d="M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1"/>)");
    case TimelineIcon::openInNew:
      return QStringLiteral(R"(<path class="s" d="M19 13.5V19H5V5h5.5M14 4h6v6M20 4l-9 9"/>)");
    case TimelineIcon::arrowBack:
      return QStringLiteral(R"(<path class="s" d="M20 12H4M10 6l-6 6 6 6"/>)");
    case TimelineIcon::brokenImage:
      return QStringLiteral(R"(<path class="s" d="M4 4h16v8l-3-2-3 3-3-3-3 3-4-3zM4 15l4 3 3-3 3 3 3-3 3 2v5H4z"/>)");
    case TimelineIcon::expandMore:
      return QStringLiteral(R"(<path class="s" d="M6 9.5l6 6 6-6"/>)");
    case TimelineIcon::check:
      return QStringLiteral(R"(<path class="s" d="M5 12.5l4.5 4.5L19 7.5"/>)");
  }
  return {};
}

}  // namespace

QPixmap timelinePixmap(TimelineIcon icon, int size, const QColor& color, qreal devicePixelRatio) {
  return lineIconPixmap(svgOf(icon), size, color, devicePixelRatio);
}

QIcon timelineIcon(TimelineIcon icon, int size, const QColor& color) { return lineIcon(svgOf(icon), size, color); }

QColor timelineColor(TimelineTone tone, bool isDark) {
  switch (tone) {
    case TimelineTone::green:
      return isDark ? QColor(0xFF4CC38A) : QColor(0xFF15803D);
    case TimelineTone::red:
      return isDark ? QColor(0xFFFF7A7A) : QColor(0xFFC0262D);
    case TimelineTone::blue:
      return isDark ? QColor(0xFF6CB2FF) : QColor(0xFF1D5FC4);
    case TimelineTone::amber:
      return isDark ? QColor(0xFFF0B04A) : QColor(0xFF9A5B00);
    case TimelineTone::violet:
      return isDark ? QColor(0xFFB79CFF) : QColor(0xFF7339D0);
    case TimelineTone::secondary:
      return AppTheme::secondary(isDark);
    case TimelineTone::faint:
      break;
  }
  return AppTheme::iconMuted(isDark);
}

TimelineVisual timelineTypeVisual(ProgressLogType type) {
  using I = TimelineIcon;
  using T = TimelineTone;
  switch (type) {
    case ProgressLogType::planCreated:
      return {I::noteAdd, T::blue};
    case ProgressLogType::taskStarted:
      return {I::playCircle, T::amber};
    case ProgressLogType::taskCompleted:
      return {I::checkCircle, T::green};
    case ProgressLogType::taskFailed:
      return {I::cancel, T::red};
    case ProgressLogType::decisionMade:
      return {I::lightBulb, T::amber};
    case ProgressLogType::planCompleted:
      return {I::flag, T::green};
    case ProgressLogType::planFailed:
      return {I::error, T::red};
    case ProgressLogType::microLog:
      return {I::receiptLong, T::secondary};
    case ProgressLogType::strategyTriggered:
      return {I::forum, T::violet};
    case ProgressLogType::strategyCompleted:
      return {I::groups, T::green};
    case ProgressLogType::strategySkipped:
      return {I::skipNext, T::amber};
    case ProgressLogType::autopilotStarted:
      return {I::rocketLaunch, T::blue};
    case ProgressLogType::ceoReview:
      return {I::rateReview, T::violet};
    case ProgressLogType::ceoAwaitingApproval:
      return {I::pauseCircle, T::amber};
    case ProgressLogType::ceoApproved:
      return {I::checkCircle, T::green};
    case ProgressLogType::ceoRejected:
      return {I::cancel, T::red};
    case ProgressLogType::autopilotCompleted:
      return {I::flagFilled, T::green};
    case ProgressLogType::unattendedDecision:
      return {I::smartToy, T::violet};
    case ProgressLogType::unknown:
      break;
  }
  return {I::circle, T::faint};
}

TimelineVisual timelineCardVisual(const TimelineCard& card) {
  using I = TimelineIcon;
  using T = TimelineTone;
  if (card.failedCount() > 0) return {I::error, T::red};
  switch (card.category) {
    case TimelineCategory::plan:
      return card.latest().type == ProgressLogType::planCompleted ? TimelineVisual{I::flag, T::green}
                                                                  : TimelineVisual{I::map, T::blue};
    case TimelineCategory::autopilot:
      return {I::rocketLaunch, T::blue};
    case TimelineCategory::decision:
      return {I::lightBulb, T::amber};
    case TimelineCategory::discussion:
      return {I::forum, T::violet};
    case TimelineCategory::media:
      return {I::permMedia, T::secondary};
    case TimelineCategory::logs:
      break;
  }
  return {I::receiptLong, T::secondary};
}

}  // namespace hv
