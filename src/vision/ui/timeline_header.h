#pragma once

#include "vision/timeline_model.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QList>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QHBoxLayout;
class QPainter;
class QLabel;
class QToolButton;

namespace hv {

/// A small painted button of the timeline header: a segment of the period control, a
/// count chip of the summary row or a day of the strip. Its owner sets what it shows.
class _TimelineButton : public QAbstractButton {
  Q_OBJECT
 public:
  enum class Look { segment, chip, day };
  explicit _TimelineButton(Look look, QWidget* parent = nullptr);

  struct Content {
    QString label;
    /// Chip: the count drawn bold before the label. Day: the day of the month.
    QString count;
    /// Day: the weekday line above the number.
    QString caption;
    std::optional<int> icon;  ///< a TimelineIcon
    QColor tone;              ///< chip and icon colour; invalid: primary
    bool selected = false;
    bool emphasised = false;  ///< day: today
    double bar = -1;          ///< day: activity fraction; below 0 a faint full track
    bool faded = false;       ///< day: in the future
    bool isDark = false;
  };
  void setContent(Content content);
  [[nodiscard]] const Content& content() const { return content_; }

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void paintFocus(QPainter& painter) const;

  Look look_;
  Content content_;
  bool hovered_ = false;
};

/// Chooses the kind of period (a segmented control, or a menu when compact) and steps
/// backward and forward; forward only from a period that has ended.
class _PeriodBar : public QWidget {
  Q_OBJECT
 public:
  explicit _PeriodBar(QWidget* parent = nullptr);
  void render(const TimelinePeriod& period, const QDateTime& now, bool compact, bool pickerOpen, bool isDark);

  [[nodiscard]] QAbstractButton* previous() const;
  [[nodiscard]] QAbstractButton* next() const;
  [[nodiscard]] _TimelineButton* segment(TimelinePeriodKind kind) const;
  [[nodiscard]] QToolButton* kindMenu() const { return menuButton_; }
  [[nodiscard]] QString label() const;

 signals:
  void kindChosen(hv::TimelinePeriodKind kind);
  void stepped(int n);

 private:
  QWidget* segments_;
  QList<_TimelineButton*> segmentButtons_;
  QToolButton* menuButton_;
  QToolButton* prev_;
  QToolButton* next_;
  QLabel* label_;
  TimelinePeriodKind shownKind_ = TimelinePeriodKind::week;
};

/// One tile per day of a short period: how busy each day was, and which day is chosen.
class _DayStrip : public QWidget {
  Q_OBJECT
 public:
  explicit _DayStrip(QWidget* parent = nullptr);
  void render(const TimelinePeriod& period, const std::vector<std::pair<QDateTime, int>>& counts, const QDateTime& now,
              const std::optional<QDate>& selected, bool compact, bool isDark);
  [[nodiscard]] QList<_TimelineButton*> tiles() const;

 signals:
  void dayTapped(QDate day);

 private:
  QHBoxLayout* row_;
  QList<_TimelineButton*> tiles_;
  QList<QDate> dates_;
};

/// The counts of the shown logs as chips that double as the category filter.
class _SummaryRow : public QWidget {
  Q_OBJECT
 public:
  explicit _SummaryRow(QWidget* parent = nullptr);
  void render(const TimelineSummary& summary, std::optional<TimelineFilter> filter, bool compact, bool isDark);
  /// The "events" chip, then the five filter chips (hidden while not shown).
  [[nodiscard]] _TimelineButton* chip(std::optional<TimelineFilter> filter) const;

 signals:
  void filterTapped(std::optional<hv::TimelineFilter> filter);

 private:
  QList<_TimelineButton*> chips_;
};

}  // namespace hv
