#pragma once

#include "vision/timeline_text.h"

#include <QDate>
#include <QFrame>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace hv {

/// One month as a grid of days, Sunday to Saturday: the picked range drawn as a band
/// between two filled circles, today ringed, days after today faded and out of reach.
/// The arrow keys move a day cursor, Return or Space picks the day under it.
class _MonthGrid : public QWidget {
  Q_OBJECT
 public:
  struct Input {
    QDate month;  ///< its 1st
    QDate today;
    std::optional<QDate> rangeStart;
    std::optional<QDate> rangeEnd;
    bool isDark = false;
    bool previous = false;  ///< offers the previous-month arrow
    bool next = false;      ///< offers the next-month arrow
  };
  explicit _MonthGrid(QWidget* parent = nullptr);
  void render(Input input);

  /// Where day `date` is drawn, empty when the grid does not show it.
  [[nodiscard]] QRect cellRect(const QDate& date) const;
  [[nodiscard]] QToolButton* previousButton() const { return prev_; }
  [[nodiscard]] QToolButton* nextButton() const { return next_; }
  [[nodiscard]] QString title() const;

  [[nodiscard]] QSize sizeHint() const override;

 signals:
  void dayTapped(QDate day);
  void previousMonth();
  void nextMonth();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  [[nodiscard]] int firstColumn() const;
  [[nodiscard]] int gridTop() const { return 64; }
  [[nodiscard]] QDate dateAt(const QPoint& point) const;

  Input in_;
  QToolButton* prev_;
  QToolButton* next_;
  QLabel* title_;
  QDate cursor_;
};

/// The custom-range picker shown under the period bar: presets for the last 7, 14, 30
/// or 90 days, one or two month grids, and Cancel and Apply.
class _InlineRangePicker : public QFrame {
  Q_OBJECT
 public:
  _InlineRangePicker(const TimelinePeriod& period, const QDateTime& now, bool compact, bool isDark,
                     QWidget* parent = nullptr);

  [[nodiscard]] const TimelineRangeSelection& selection() const { return selection_; }
  [[nodiscard]] QList<_MonthGrid*> grids() const { return {first_, second_}; }
  [[nodiscard]] QPushButton* applyButton() const { return apply_; }
  [[nodiscard]] QPushButton* cancelButton() const { return cancel_; }
  [[nodiscard]] QList<QPushButton*> presetButtons() const { return presets_; }
  [[nodiscard]] QString statusText() const;
  /// A day picked in a grid, as if tapped.
  void tap(const QDate& day);

 signals:
  void applied(QDate first, QDate last);
  void cancelled();

 private:
  void refresh();

  TimelineRangeSelection selection_;
  bool compact_;
  bool isDark_;
  QList<QPushButton*> presets_;
  _MonthGrid* first_;
  _MonthGrid* second_;
  QLabel* status_;
  QPushButton* cancel_;
  QPushButton* apply_;
};

}  // namespace hv
