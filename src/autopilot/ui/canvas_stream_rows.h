#pragma once

#include "autopilot/ui/iteration_timeline.h"

#include <QWidget>

#include <functional>

namespace hv {

/// What the stream's row widgets ask of the panel.
struct StreamRowActions {
  std::function<void(const QString& iterationKey, bool latest)> toggleIteration;
  std::function<void(const QString& logId)> toggleStep;
  std::function<void(const Json& plan)> openPlanLog;
  std::function<void(const Json& plan)> openPlan;
  /// "Start autopilot" of the idle hint.
  std::function<void()> start;
  /// "Reload from the server" of the working hint.
  std::function<void()> reload;
  /// The compact milestone board of the milestone row.
  std::function<QWidget*(QWidget* parent)> milestoneBoard;
  /// The widget of a row of the discussion lane (its head or a turn).
  std::function<QWidget*(const StreamRow& row, QWidget* parent)> laneRow;
};

/// The widget of one stream row. Rows of an iteration card each paint their part of the
/// card, so a card reads as one box while only its rows near the screen exist.
[[nodiscard]] QWidget* makeStreamRowWidget(const StreamRow& row, bool isDark, const StreamRowActions& actions,
                                           QWidget* parent);
/// Brings a widget of makeStreamRowWidget up to `row` in place when the change is one it
/// can show itself (an iteration card's chip, summary, span, end or liveness); false when
/// the row needs a new widget.
[[nodiscard]] bool updateStreamRowWidget(QWidget* widget, const StreamRow& row);

}  // namespace hv
