#pragma once

#include "models/project_models.h"
#include "plans/ui/plan_card_layout.h"

#include <QWidget>

class QTimer;

namespace hv {

/// A plan's execution section as a widget of its own (the plan viewer's): the same box the
/// plan card paints, laid out at the widget's width. "Ask code-agent" of a ready plan and
/// the task-monitor box of a linked one answer a click, Return or Space; it takes no room
/// for a plan without a box.
class _WsExecutionSection : public QWidget {
  Q_OBJECT
 public:
  explicit _WsExecutionSection(QWidget* parent = nullptr);

  void setPlan(const ProjectPlan& plan);
  /// "Ask code-agent" waits for its send: a spinner, and presses do nothing.
  void setSending(bool sending);
  [[nodiscard]] plans::ExecutionBox box() const { return layout_.box; }
  /// The control a press acts on: execute, monitor or none.
  [[nodiscard]] CardControl control() const;
  /// Presses the section's control as a click would.
  void press();

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 signals:
  /// "Ask code-agent" was pressed.
  void executeRequested();
  /// The task-monitor box was pressed.
  void monitorRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void relayout();
  [[nodiscard]] QRect controlRect() const;
  void syncTimer();

  ProjectPlan plan_;
  PlanCardFonts fonts_;
  ExecutionBoxLayout layout_;
  bool sending_ = false;
  bool hovered_ = false;
  int spinnerAngle_ = 0;
  qint64 pulseStart_ = 0;
  QTimer* tick_;
};

}  // namespace hv
