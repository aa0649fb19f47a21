#include "autopilot/ui/run_time_tab.h"

#include "autopilot/autopilot_canvas_api.h"
#include "autopilot/report_values.h"
#include "autopilot/run_time_report.h"
#include "autopilot/ui/canvas_widgets.h"
#include "autopilot/ui/report_tab_pieces.h"
#include "theme/app_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hv {

namespace {

using run_time::_clock;
using run_time::_dur;
using run_time::_oneLine;

Json runTimeAt(const Json& obj, const char* key) { return obj.is_object() && obj.contains(key) ? obj[key] : Json(); }

}  // namespace

RunTimeTab::RunTimeTab(QString projectId, bool isDark, QWidget* parent, RunTimeTabOptions options)
    : QWidget(parent), isDark_(isDark), pages_(new QStackedWidget(this)), scroll_(new QScrollArea(this)) {
  setAccessibleName(tr("Run time"));
  if (!options.fetch) options.fetch = [](QString id) { return AutopilotCanvasApi::runTime(std::move(id)); };
  poll_ = new CanvasReportPoll(std::move(projectId), kPollMs, std::move(options.fetch), options.clock, this);
  connect(poll_, &CanvasReportPoll::replied, this, &RunTimeTab::onReply);
  spinner_ = addReportPages(this, pages_, scroll_);
  render();
}

RunTimeTab::~RunTimeTab() = default;

bool RunTimeTab::isPolling() const { return poll_->isRunning(); }

void RunTimeTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  poll_->setRunning(true);
}

void RunTimeTab::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  poll_->setRunning(false);
}

void RunTimeTab::setProjectId(const QString& projectId) {
  if (projectId == poll_->projectId()) return;
  report_.reset();
  loading_ = true;
  denied_ = false;
  render();
  poll_->setProjectId(projectId);
}

void RunTimeTab::onReply(const std::optional<Json>& report) {
  report_ = report;
  denied_ = !report.has_value();
  loading_ = false;
  render();
}

QColor RunTimeTab::text() const { return AppTheme::onBg(isDark_); }
QColor RunTimeTab::muted() const { return AppTheme::muted(isDark_); }
QColor RunTimeTab::amber() const { return AppTheme::canvasAmber(isDark_); }

void RunTimeTab::render() {
  Shown next = Shown::report;
  if (loading_) {
    next = Shown::loading;
  } else if (denied_ || !report_) {
    next = Shown::denied;
  } else if (report::number(*report_, "steps") == 0) {
    next = Shown::noSteps;
  }
  if (next == Shown::loading) {
    shown_ = next;
    rendered_.reset();
    pages_->setCurrentWidget(spinner_);
    return;
  }
  // A poll that brings the same as shown leaves the view (and its scroll position) alone.
  if (next == shown_ && (next != Shown::report || rendered_ == report_)) return;
  shown_ = next;
  rendered_ = next == Shown::report ? report_ : std::nullopt;
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("runTimeBody"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(18, 14, 18, 18);
  column->setSpacing(2);
  if (next == Shown::denied) {
    column->addWidget(reportNote({tr("This report is available to the admin only.")}, isDark_, body));
  } else if (next == Shown::noSteps) {
    column->addWidget(
        reportNote({tr("This run has recorded no steps yet."), tr("The ledger starts at the first board meeting.")},
                   isDark_, body));
  } else {
    buildReport(column, *report_);
    column->addStretch(1);
  }
  body_ = body;
  scroll_->setWidget(body);
  pages_->setCurrentWidget(scroll_);
}

void RunTimeTab::buildReport(QVBoxLayout* column, const Json& r) {
  QWidget* body = column->parentWidget();
  const double wall = report::number(r, "wallMs");
  // The header.
  const bool warn = run_time::warnsUnaccounted(r);
  auto* header = new ReportBox(warn ? withOpacity(amber(), 0.5) : AppTheme::border(isDark_), body);
  header->setObjectName(QStringLiteral("runTimeHeader"));
  auto* first = new QHBoxLayout;
  first->setSpacing(12);
  auto* total = reportLabel(_dur(wall), text(), header, 1.9, QFont::DemiBold, false);
  total->setObjectName(QStringLiteral("wallTime"));
  first->addWidget(total, 0, Qt::AlignBaseline);
  auto* window = reportLabel(run_time::windowLine(r), muted(), header, 1.0, QFont::Normal, false);
  window->setObjectName(QStringLiteral("window"));
  first->addWidget(window, 1, Qt::AlignBaseline);
  header->column()->addLayout(first);
  auto* attribution = reportLabel(run_time::attributionLine(r), warn ? amber() : muted(), header, 1.0,
                                  warn ? QFont::DemiBold : QFont::Normal);
  attribution->setObjectName(QStringLiteral("attribution"));
  header->column()->addWidget(attribution);
  header->setAccessibleName(total->text() + QStringLiteral(", ") + window->text() + QStringLiteral(", ") +
                            attribution->text());
  column->addWidget(header);

  // Where the time went.
  column->addWidget(reportSectionTitle(tr("WHERE THE TIME WENT"), text(), {}, isDark_, body));
  auto* kinds = new QGridLayout;
  kinds->setHorizontalSpacing(12);
  kinds->setVerticalSpacing(4);
  kinds->setColumnMinimumWidth(0, 170);
  kinds->setColumnMinimumWidth(1, 40);
  kinds->setColumnStretch(3, 1);
  int row = 0;
  for (const run_time::KindRow& k : run_time::kindRows(r)) {
    auto* name = new ElidedText(k.kind, text(), body);
    name->setFixedWidth(170);
    kinds->addWidget(name, row, 0);
    kinds->addWidget(
        reportLabel(report::numberText(k.count) + QStringLiteral("x"), muted(), body, 1.0, QFont::Normal, false), row,
        1);
    kinds->addWidget(reportLabel(_dur(k.totalMs), text(), body, 1.0, QFont::Normal, false), row, 2);
    auto* bar = new ReportShareBar(k.totalMs, wall, withOpacity(AppTheme::canvasBlue(isDark_), 0.55), body);
    bar->setObjectName(QStringLiteral("kindBar"));
    kinds->addWidget(bar, row, 3, Qt::AlignVCenter);
    auto* share = reportLabel(QString::number(run_time::percentOf(k.totalMs, wall)) + QStringLiteral("%"), muted(),
                              body, 1.0, QFont::Normal, false);
    share->setObjectName(QStringLiteral("kindShare"));
    share->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    share->setMinimumWidth(40);
    kinds->addWidget(share, row, 4);
    ++row;
  }
  column->addLayout(kinds);

  // The longest steps.
  column->addWidget(reportSectionTitle(tr("LONGEST STEPS"), text(), {}, isDark_, body));
  auto* longest = new QGridLayout;
  longest->setHorizontalSpacing(12);
  longest->setVerticalSpacing(4);
  longest->setColumnStretch(4, 1);
  row = 0;
  for (const Json& step : report::list(r, "longest")) {
    longest->addWidget(reportLabel(_clock(report::number(step, "startedAt")), muted(), body, 1.0, QFont::Normal, false),
                       row, 0);
    longest->addWidget(reportLabel(_oneLine(runTimeAt(step, "kind"), 16), text(), body, 1.0, QFont::Normal, false), row,
                       1);
    longest->addWidget(reportLabel(_dur(report::number(step, "durationMs")), text(), body, 1.0, QFont::Normal, false),
                       row, 2);
    const QString outcome = _oneLine(runTimeAt(step, "outcome"), 12);
    auto* outcomeLabel =
        reportLabel(outcome, AppTheme::canvasTone(run_time::_outcomeTone(report::text(step, "outcome")), isDark_), body,
                    1.0, QFont::Medium, false);
    outcomeLabel->setObjectName(QStringLiteral("outcome"));
    longest->addWidget(outcomeLabel, row, 3);
    auto* label = new ElidedText(_oneLine(runTimeAt(step, "label")), muted(), body);
    label->setObjectName(QStringLiteral("stepLabel"));
    longest->addWidget(label, row, 4);
    ++row;
  }
  column->addLayout(longest);

  // Unattributed gaps.
  const Json& gaps = report::list(r, "gaps");
  if (gaps.empty()) {
    auto* none = reportLabel(tr("No unattributed gaps over a minute."), muted(), body, 0.9);
    none->setContentsMargins(0, 14, 0, 0);
    column->addWidget(none);
  } else {
    column->addWidget(reportSectionTitle(tr("UNATTRIBUTED GAPS"), amber(),
                                         tr("wall clock inside the run that no step claims"), isDark_, body));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    grid->setColumnMinimumWidth(0, 110);
    grid->setColumnStretch(2, 1);
    row = 0;
    for (const Json& gap : gaps) {
      grid->addWidget(
          reportLabel(_clock(report::number(gap, "from")) + QStringLiteral(" → ") + _clock(report::number(gap, "to")),
                      amber(), body, 1.0, QFont::Normal, false),
          row, 0);
      grid->addWidget(reportLabel(_dur(report::number(gap, "durationMs")), amber(), body, 1.0, QFont::DemiBold, false),
                      row, 1);
      grid->addWidget(new ElidedText(run_time::gapNeighbours(gap), muted(), body), row, 2);
      ++row;
    }
    column->addLayout(grid);
  }

  // Blind spots.
  const Json& spots = report::list(r, "blindSpots");
  const QColor magenta = AppTheme::violet(isDark_);
  if (spots.empty()) {
    auto* none =
        reportLabel(tr("No blind spots — every step that followed a failure was handed it."), muted(), body, 0.9);
    none->setContentsMargins(0, 8, 0, 0);
    column->addWidget(none);
  } else {
    column->addWidget(reportSectionTitle(tr("BLIND SPOTS"), magenta,
                                         tr("ran after something failed, without being handed it"), isDark_, body));
    for (const Json& spot : spots) {
      auto* first = new QHBoxLayout;
      first->setSpacing(10);
      first->addWidget(reportLabel(_oneLine(runTimeAt(spot, "kind"), 18), text(), body, 1.0, QFont::Medium, false));
      first->addWidget(reportLabel(_dur(report::number(spot, "durationMs")), muted(), body, 1.0, QFont::Normal, false));
      first->addStretch(1);
      column->addLayout(first);
      auto* missed = reportLabel(run_time::missedLine(spot), magenta, body);
      missed->setObjectName(QStringLiteral("missed"));
      missed->setContentsMargins(16, 0, 0, 6);
      column->addWidget(missed);
    }
  }
}

}  // namespace hv
