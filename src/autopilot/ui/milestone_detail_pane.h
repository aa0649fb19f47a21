#pragma once

#include "autopilot/ui/canvas_rich_text.h"
#include "autopilot/ui/canvas_widgets.h"
#include "autopilot/ui/milestone_board_rules.h"

#include <QLabel>
#include <QWidget>

#include <functional>

class QToolButton;

namespace hv {

/// A rounded label in its colour on a fill of that colour, with or without an outline
/// (the detail pane's fact chips have one, its check chips none).
class SpineChip : public QLabel {
  Q_OBJECT
 public:
  SpineChip(const CanvasChip& chip, bool isDark, double fill, double outline, QWidget* parent);
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
  [[nodiscard]] const CanvasChip& chip() const { return chip_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CanvasChip chip_;
  QColor color_;
  double fill_;
  double outline_;
};

/// What the detail pane asks of the board.
struct MilestoneDetailActions {
  std::function<void()> previous;
  std::function<void()> next;
  std::function<void(const QString& itemId, bool done)> toggle;
  std::function<void(const Json& plan)> openPlan;
  OpenDiagram openDiagram;
};

/// The selected milestone of the spine board in full: its place in the spine with
/// previous and next, its facts, dependencies, description, acceptance criteria with the
/// check that proves each, its checklist (ticked through the board) and its plans. It
/// shows one value; the board builds a new pane when the value changes.
class MilestoneDetailPane : public QWidget {
  Q_OBJECT
 public:
  MilestoneDetailPane(SpineDetailView view, bool isDark, MilestoneDetailActions actions, QWidget* parent = nullptr);

  [[nodiscard]] const SpineDetailView& view() const { return view_; }
  [[nodiscard]] QToolButton* previousButton() const { return previous_; }
  [[nodiscard]] QToolButton* nextButton() const { return next_; }
  /// The row of checklist item `id` (none when there is no such item).
  [[nodiscard]] QWidget* checklistRow(const QString& id) const;
  /// The row of plan `index` of the view's plans.
  [[nodiscard]] QWidget* planRow(int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SpineDetailView view_;
  bool isDark_;
  QToolButton* previous_ = nullptr;
  QToolButton* next_ = nullptr;
};

}  // namespace hv
