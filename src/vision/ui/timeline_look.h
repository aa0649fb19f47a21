#pragma once

#include "vision/timeline_model.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace hv {

/// The timeline's line icons, named by their look.
enum class TimelineIcon {
  noteAdd,
  playCircle,
  checkCircle,
  cancel,
  lightBulb,
  flag,
  flagFilled,
  error,
  receiptLong,
  forum,
  groups,
  skipNext,
  rocketLaunch,
  rateReview,
  pauseCircle,
  smartToy,
  circle,
  map,
  permMedia,
  eventAvailable,
  cloudOff,
  chevronLeft,
  chevronRight,
  dateRange,
  link,
  openInNew,
  arrowBack,
  brokenImage,
  expandMore,
  check,
};

[[nodiscard]] QPixmap timelinePixmap(TimelineIcon icon, int size, const QColor& color, qreal devicePixelRatio = 2.0);
[[nodiscard]] QIcon timelineIcon(TimelineIcon icon, int size, const QColor& color);

/// The timeline's status colours. They follow the screen's own dark flag, not the
/// desktop's brightness, and stay the same whatever the theme's accents are, so done,
/// failed and waiting read alike in every theme.
enum class TimelineTone { green, red, blue, amber, violet, secondary, faint };
[[nodiscard]] QColor timelineColor(TimelineTone tone, bool isDark);

struct TimelineVisual {
  TimelineIcon icon = TimelineIcon::circle;
  TimelineTone tone = TimelineTone::faint;
};
/// Icon and colour of a log's type.
[[nodiscard]] TimelineVisual timelineTypeVisual(ProgressLogType type);
/// Icon and colour of a card: failure first, then its category.
[[nodiscard]] TimelineVisual timelineCardVisual(const TimelineCard& card);

}  // namespace hv
