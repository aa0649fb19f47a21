#pragma once

#include "taskplans/task_plan_rules.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace hv {

/// A label for service and model text: plain text, wrapped, in `color` (none: the
/// palette's text colour), at `pointSize` and `weight`.
[[nodiscard]] QLabel* taskPlanLabel(const QString& text, QWidget* parent, std::optional<QColor> color = {},
                                    double pointSize = 0, QFont::Weight weight = QFont::Normal);
/// A small square label holding an icon.
[[nodiscard]] QLabel* taskPlanIconLabel(TaskPlanIcon icon, int size, const QColor& color, QWidget* parent);

/// Text of at most `maxLines` lines, the last cut with an ellipsis; the whole text is its
/// accessible name and tool tip when cut.
class TaskPlanElidedText : public QWidget {
  Q_OBJECT
 public:
  TaskPlanElidedText(const QString& text, int maxLines, QWidget* parent = nullptr);
  void setText(const QString& text);
  void setColor(const QColor& color);
  /// Code: the monospace family at `pointSize`, lines `lineHeight` times the size apart,
  /// line breaks kept and long lines cut rather than wrapped.
  void setMonospace(double pointSize, double lineHeight);
  [[nodiscard]] const QString& text() const { return text_; }
  /// The lines painted at `width`.
  [[nodiscard]] QStringList linesAt(int width) const;

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  [[nodiscard]] int lineStep() const;
  QString text_;
  int maxLines_;
  std::optional<QColor> color_;
  double lineHeight_ = 0;
  bool keepBreaks_ = false;
};

/// A small rounded chip: `text` in `color` on `fill`.
class TaskPlanChip : public QWidget {
  Q_OBJECT
 public:
  TaskPlanChip(const QString& text, const QColor& color, const QColor& fill, bool bold, QWidget* parent = nullptr);
  [[nodiscard]] const QString& text() const { return text_; }
  [[nodiscard]] QColor color() const { return color_; }
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QColor color_;
  QColor fill_;
  bool bold_;
};

/// `_PriorityChip`: the priority in bold on its colour at 15 %.
[[nodiscard]] TaskPlanChip* makePriorityChip(const QString& priority, QWidget* parent);
/// `_ToolChip`: a tool name in the primary colour on primary at 10 %.
[[nodiscard]] TaskPlanChip* makeToolChip(const QString& tool, bool isDark, QWidget* parent);
/// `_ReqChip`: a requirement id in bold, in the secondary colour on secondary at 12 %.
[[nodiscard]] TaskPlanChip* makeRequirementChip(const QString& id, bool isDark, QWidget* parent);
/// `_TypeChip`: a requirement type in bold on its colour at 15 %.
[[nodiscard]] TaskPlanChip* makeTypeChip(const QString& type, QWidget* parent);

/// The pulsing dot of the monitor: an 8-unit orange circle whose opacity goes 0.4 → 1.0 → 0.4, 900 ms each
/// way, eased. It runs only while shown.
class _TaskPulsingDot : public QWidget {
  Q_OBJECT
 public:
  explicit _TaskPulsingDot(QWidget* parent = nullptr);
  [[nodiscard]] bool isPulsing() const;
  [[nodiscard]] double opacity() const { return opacity_; }
  [[nodiscard]] QSize sizeHint() const override { return {16, 16}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QVariantAnimation* anim_;
  double opacity_ = 0.4;
};

/// The header row of a collapsible piece: leading icon and title in `color`, an optional
/// warning mark, and expand-less or expand-more at the far end. Click, Space or Return
/// toggles it (it is a checkable button: checked means expanded).
class TaskPlanFoldHeader : public QAbstractButton {
  Q_OBJECT
 public:
  TaskPlanFoldHeader(TaskPlanIcon icon, const QString& title, const QColor& color, QWidget* parent = nullptr);
  void setTitle(const QString& title);
  void setIcon(TaskPlanIcon icon, const QColor& color);
  /// The warning mark after the title, in `color`; none hides it.
  void setWarning(std::optional<QColor> color);
  [[nodiscard]] bool showsWarning() const { return warning_.has_value(); }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TaskPlanIcon icon_;
  QColor iconColor_;
  QColor color_;
  std::optional<QColor> warning_;
};

}  // namespace hv
