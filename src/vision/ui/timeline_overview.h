#pragma once

#include "models/project_models.h"
#include "vision/timeline_model.h"
#include "vision/ui/timeline_cards.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace hv {

class Clock;
class NetworkImageLoader;
class _PeriodBar;
class _DayStrip;
class _SummaryRow;
class _InlineRangePicker;
class _DetailHeader;
class _DetailList;

/// The project's timeline: its activity log for one period at a time (a day, a week, a
/// month or a custom range), folded into cards, with the period bar, the day strip, the
/// summary chips that filter, and the detail of one opened card.
///
/// Its logs come from two sources: the host's recent logs of the project (given again
/// whenever the host's project detail changes) and the logs it fetches for the period
/// shown. Fetches may overlap; only the answer to the latest one is used. Everything
/// shown is derived again from these on each change: nothing else is cached but the
/// painted tiles' layouts.
class TimelineOverview : public QWidget {
  Q_OBJECT
 public:
  /// Reads the project's logs of [from, to); throws on failure.
  using Fetch = std::function<QCoro::Task<QList<ProgressLog>>(QString projectId, QDateTime from, QDateTime to)>;

  struct Options {
    /// Defaults to the project client's period read.
    Fetch fetch;
    /// Defaults to the system clock.
    Clock* clock = nullptr;
    /// Defaults to the process-wide image loader.
    NetworkImageLoader* images = nullptr;
  };

  TimelineOverview(QString projectId, QList<ProgressLog> logs, QList<ProjectPlan> plans, bool isDark,
                   std::function<void()> onOpenPlans, QWidget* parent = nullptr);
  TimelineOverview(QString projectId, QList<ProgressLog> logs, QList<ProjectPlan> plans, bool isDark,
                   std::function<void()> onOpenPlans, Options options, QWidget* parent = nullptr);
  ~TimelineOverview() override;

  /// The host's logs and plans changed: nothing is fetched, the view is derived again.
  void setContent(QList<ProgressLog> logs, QList<ProjectPlan> plans);
  /// Another project: back to this week, without filter, and fetched again.
  void setProject(QString projectId, QList<ProgressLog> logs, QList<ProjectPlan> plans);

  /// Fetches the logs of the period shown; completes when the answer is handled.
  QCoro::Task<void> load();

  // What the screen shows, for tests and the benchmark.
  [[nodiscard]] const TimelinePeriod& period() const { return period_; }
  [[nodiscard]] std::optional<QDate> selectedDay() const { return selectedDay_; }
  [[nodiscard]] std::optional<TimelineFilter> filter() const { return filter_; }
  [[nodiscard]] std::optional<QString> openKey() const { return openKey_; }
  [[nodiscard]] bool isLoading() const { return loading_; }
  [[nodiscard]] std::optional<QString> error() const { return error_; }
  [[nodiscard]] bool pickerOpen() const { return pickerOpen_; }
  [[nodiscard]] const QList<TimelineCard>& cards() const;
  /// The opened card shown in the detail view, or none.
  [[nodiscard]] const TimelineCard* openCard() const;
  [[nodiscard]] TimelineSummary summary() const { return summary_; }
  /// Title and body of the message shown instead of cards, empty when none is shown.
  [[nodiscard]] QString messageTitle() const;
  [[nodiscard]] QPushButton* messageButton() const { return messageButton_; }
  [[nodiscard]] _PeriodBar* periodBar() const { return periodBar_; }
  [[nodiscard]] _DayStrip* dayStrip() const { return dayStrip_; }
  [[nodiscard]] _SummaryRow* summaryRow() const { return summaryRow_; }
  [[nodiscard]] _InlineRangePicker* picker() const { return picker_; }
  [[nodiscard]] MasonryView* grid() const;
  [[nodiscard]] _DetailList* detailList() const { return detailList_; }
  [[nodiscard]] _DetailHeader* detailHeader() const { return detailHeader_; }
  [[nodiscard]] QScrollArea* scrollArea() const { return scroll_; }
  [[nodiscard]] int gridColumns() const;
  [[nodiscard]] bool isCompact() const;

  // The screen's own operations (what its controls call).
  void setPeriod(const TimelinePeriod& period);
  void selectKind(TimelinePeriodKind kind);
  void tapDay(const QDate& day);
  void tapFilter(std::optional<TimelineFilter> filter);
  void openCardAt(int row);
  void closeCard();

 signals:
  /// A fetch's answer was handled (used, failed or dropped as stale).
  void loadFinished();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct FetchResult;
  void build();
  void rebuild();
  void escape();
  void relayout();
  void showMessage(int icon, const QString& title, const QString& body, const QString& button, bool chevron,
                   std::function<void()> action);
  void copyEntry(int row);
  void openLink(int row);
  [[nodiscard]] QDateTime now() const;

  QString projectId_;
  QList<ProgressLog> hostLogs_;
  QList<ProjectPlan> plans_;
  bool isDark_;
  std::function<void()> onOpenPlans_;
  Options options_;

  TimelinePeriod period_;
  bool started_ = false;
  std::optional<QDate> selectedDay_;
  std::optional<TimelineFilter> filter_;
  QList<ProgressLog> fetched_;
  bool loading_ = false;
  std::optional<QString> error_;
  int requestId_ = 0;
  std::optional<QString> openKey_;
  int savedOffset_ = 0;
  bool pickerOpen_ = false;
  TimelineSummary summary_;

  TimelinePaintContext paint_;
  QScrollArea* scroll_ = nullptr;
  QWidget* content_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  _PeriodBar* periodBar_ = nullptr;
  _InlineRangePicker* picker_ = nullptr;
  _DayStrip* dayStrip_ = nullptr;
  _SummaryRow* summaryRow_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QWidget* progressSlot_ = nullptr;
  TimelineCardsModel* cardsModel_ = nullptr;
  MasonryView* grid_ = nullptr;
  QWidget* message_ = nullptr;
  QLabel* messageIcon_ = nullptr;
  QLabel* messageTitle_ = nullptr;
  QLabel* messageBody_ = nullptr;
  QPushButton* messageButton_ = nullptr;
  std::function<void()> messageAction_;
  QWidget* detail_ = nullptr;
  _DetailHeader* detailHeader_ = nullptr;
  TimelineDetailModel* detailModel_ = nullptr;
  _DetailList* detailList_ = nullptr;
};

}  // namespace hv
