#include "autopilot/ui/plan_detail.h"

#include "autopilot/autopilot_canvas_api.h"
#include "autopilot/ui/canvas_rules.h"
#include "autopilot/ui/canvas_widgets.h"
#include "autopilot/ui/milestone_board_rules.h"
#include "autopilot/ui/plan_board_pieces.h"
#include "autopilot/ui/plan_board_views.h"
#include "core/error_text.h"
#include "core/log.h"
#include "models/wire_values.h"
#include "shared/ui/flow_layout.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace hv {

namespace {

constexpr const char* kPlanDetailTag = "PlanDetail";

/// What a log request came to: the logs, or the error's text when the request failed.
struct PlanLogResult {
  QList<Json> logs;
  std::optional<QString> error;
};

/// The request with every failure caught: nothing leaves into the event loop.
QCoro::Task<PlanLogResult> readPlanLogs(PlanLogsSource source, QString projectId, QString planId) {
  PlanLogResult result;
  try {
    result.logs = co_await source(projectId, planId);
  } catch (...) {
    const QString text = errorText(std::current_exception());
    hvLog(kPlanDetailTag) << "PlanDetail: plan log request failed:" << text;
    result.error = text;
  }
  co_return result;
}

QString textAt(const Json& m, const char* key) {
  if (!m.is_object()) return {};
  const auto it = m.find(key);
  return it == m.end() || it->is_null() ? QString() : wire::textOf(*it);
}

QWidget* chipRow(const QList<CanvasChip>& chips, bool dark, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* flow = new FlowLayout(row, 4, 4);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const CanvasChip& chip : chips) flow->addWidget(new CanvasChipLabel(chip, dark, row, true));
  return row;
}

}  // namespace

PlanDetail::PlanDetail(PlanDetailOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), dark_(options_.isDark) {
  if (!options_.planLogs)
    options_.planLogs = [](QString project, QString plan) {
      return AutopilotCanvasApi::planLogs(std::move(project), std::move(plan));
    };
  setAccessibleName(tr("Plan detail"));
  build();
  render();
  load();
}

void PlanDetail::build() {
  root_ = new QVBoxLayout(this);
  root_->setContentsMargins(0, 0, 0, 0);
  root_->setSpacing(0);
  // The crumb bar stays above the scrolling part.
  auto* bar = new QWidget(this);
  auto* line = new QHBoxLayout(bar);
  line->setContentsMargins(16, 8, 16, 8);
  line->setSpacing(0);
  crumb_ = new CanvasLink(QString(), dark_, bar, [this] {
    if (options_.onBack) options_.onBack();
  });
  crumb_->setObjectName(QStringLiteral("planCrumb"));
  line->addWidget(crumb_);
  auto* sep = boardText(QStringLiteral("  ›  "), AppTheme::iconMuted(dark_), bar);
  sep->setWordWrap(false);
  line->addWidget(sep);
  crumbTitle_ = new ElidedText(QString(), AppTheme::onBg(dark_), bar);
  line->addWidget(crumbTitle_, 1);
  line->addWidget(new CanvasLink(tr("Raw record"), dark_, bar, [this] {
    if (options_.onOpenRaw) options_.onOpenRaw(options_.plan);
  }));
  root_->addWidget(bar);
  root_->addWidget(boardDivider(AppTheme::border(dark_), this));

  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->setFocusPolicy(Qt::NoFocus);
  auto* page = new QWidget(scroll_);
  page->setAutoFillBackground(false);
  content_ = new QVBoxLayout(page);
  content_->setContentsMargins(16, 12, 16, 16);
  content_->setSpacing(12);
  header_ = new BoardBox(AppTheme::cardBg(dark_), AppTheme::border(dark_), page, 14, 8);
  content_->addWidget(header_);
  const std::pair<const char*, const char*> sections[] = {{"what", "WHAT THE PLAN IS"},
                                                          {"state", "WHERE IT STANDS"},
                                                          {"exec", "WHAT HAPPENED"},
                                                          {"iter", "ITERATIONS IT WAS PART OF"}};
  for (const auto& [key, title] : sections) {
    Section s;
    s.key = QString::fromLatin1(key);
    s.box = new BoardBox(AppTheme::cardBg(dark_), AppTheme::border(dark_), page, 0, 0);
    s.box->setObjectName(QStringLiteral("section-") + s.key);
    auto* head = new CanvasTapArea(
        dark_, [this, k = s.key] { toggle(k); }, s.box);
    head->setAccessibleName(QString::fromLatin1(title));
    auto* headLine = new QHBoxLayout(head);
    headLine->setContentsMargins(12, 10, 12, 10);
    headLine->setSpacing(8);
    s.chevron = boardText(QString(), AppTheme::muted(dark_), head);
    s.chevron->setWordWrap(false);
    s.chevron->setFixedWidth(12);
    headLine->addWidget(s.chevron);
    headLine->addWidget(boardLabel(QString::fromLatin1(title), AppTheme::muted(dark_), head), 1);
    s.box->column()->addWidget(head);
    s.divider = boardDivider(AppTheme::border(dark_), s.box);
    s.box->column()->addWidget(s.divider);
    content_->addWidget(s.box);
    sections_.push_back(s);
  }
  content_->addStretch(1);
  scroll_->setWidget(page);
  root_->addWidget(scroll_, 1);
}

void PlanDetail::setInputs(const AutopilotCanvasState& state, const Json& plan, const Json& milestone) {
  const bool otherPlan = planIdOf(plan) != planIdOf(options_.plan);
  options_.state = state;
  options_.plan = plan;
  options_.milestone = milestone;
  if (otherPlan) {
    steps_.reset();
    load();
  }
  render();
}

void PlanDetail::load() {
  const quint64 generation = ++generation_;
  steps_.reset();
  logState_ = LogState::loading;
  loadError_.clear();
  QCoro::connect(readPlanLogs(options_.planLogs, options_.state.projectId, planIdOf(options_.plan)), this,
                 [this, generation](PlanLogResult result) {
                   // A reply for a plan the view no longer shows changes nothing.
                   if (generation != generation_) return;
                   if (result.error) {
                     logState_ = LogState::failed;
                     loadError_ = *result.error;
                   } else {
                     steps_ = planLogSteps(result.logs);
                     logState_ = LogState::loaded;
                   }
                   render();
                 });
}

void PlanDetail::retry() {
  load();
  render();
}

void PlanDetail::toggle(const QString& key) {
  if (!toggled_.remove(key)) toggled_.insert(key);
  render();
}

void PlanDetail::render() {
  const QString title = planTitleText(options_.plan);
  const QString milestoneTitle = textAt(options_.milestone, "title");
  crumb_->setText(QStringLiteral("‹ ") + (milestoneTitle.isEmpty() ? tr("Milestone") : milestoneTitle));
  crumb_->updateGeometry();
  crumbTitle_->setFullText(title);
  renderHeader();
  for (Section& s : sections_) renderSection(s);
}

void PlanDetail::renderHeader() {
  const QString milestoneTitle = textAt(options_.milestone, "title");
  if (header_->column()->count() > 0 && shownPlan_ == options_.plan && shownMilestoneTitle_ == milestoneTitle) return;
  shownPlan_ = options_.plan;
  shownMilestoneTitle_ = milestoneTitle;
  while (auto* item = header_->column()->takeAt(0)) {
    if (auto* w = item->widget()) w->deleteLater();
    delete item;
  }
  const CanvasTone tone = planStatusTone(planStatusOf(options_.plan));
  header_->setOutline(tone == CanvasTone::blue ? AppTheme::canvasBlue(dark_) : AppTheme::border(dark_));
  QLabel* title = boardText(planTitleText(options_.plan), AppTheme::onBg(dark_), header_, true);
  title->setObjectName(QStringLiteral("planTitle"));
  QFont f = title->font();
  f.setPointSizeF(f.pointSizeF() * 1.3);
  f.setWeight(QFont::DemiBold);
  title->setFont(f);
  header_->column()->addWidget(title);
  header_->column()->addWidget(chipRow(planHeaderChips(options_.plan, options_.milestone), dark_, header_));
}

void PlanDetail::renderSection(Section& s) {
  const bool collapsed = toggled_.contains(s.key);
  QString signature = collapsed ? QStringLiteral("collapsed") : QStringLiteral("open");
  if (!collapsed) {
    if (s.key == QLatin1String("what") || s.key == QLatin1String("state")) {
      signature += QString::fromStdString(options_.plan.dump());
      signature += planDependsOn(options_.plan, options_.state.plans).join(QLatin1Char('\x1f'));
      for (const auto& row : planStateRows(options_.plan, options_.state.plans)) signature += row.value;
    } else if (s.key == QLatin1String("exec")) {
      signature += QString::number(int(logState_)) + QString::number(steps_ ? steps_->size() : -1) +
                   QString::number(options_.state.run.isActive()) + loadError_;
    } else {
      const auto refs = planIterations(options_.state.steps, options_.plan);
      signature += QString::number(options_.state.run.iterationNumber);
      for (const auto& ref : refs) {
        signature += planIterationTitle(ref) + QLatin1Char('|');
        for (const auto& st : ref.ceoSteps)
          signature +=
              st.logId + (toggled_.contains(QStringLiteral("note-") + st.logId) ? QStringLiteral("+") : QString());
        signature += QLatin1Char('|');
        for (const auto& st : ref.planSteps)
          signature += st.logId + QString::number(int(st.state)) +
                       (toggled_.contains(QStringLiteral("note-") + st.logId) ? QStringLiteral("+") : QString());
      }
    }
  }
  const int index = int(&s - sections_.data());
  if (s.chevron->text().size() > 0 && shownSignature_[index] == signature) return;
  shownSignature_[index] = signature;
  s.chevron->setText(collapsed ? QStringLiteral("▸") : QStringLiteral("▾"));
  if (s.body) {
    if (s.body == attempts_ || s.body->isAncestorOf(attempts_)) attempts_ = nullptr;
    s.body->hide();
    s.body->deleteLater();
    s.body = nullptr;
  }
  s.divider->setVisible(!collapsed);
  if (collapsed) return;
  QWidget* body = nullptr;
  if (s.key == QLatin1String("what")) body = whatBody(s.box);
  if (s.key == QLatin1String("state")) body = stateBody(s.box);
  if (s.key == QLatin1String("exec")) body = executionBody(s.box);
  if (s.key == QLatin1String("iter")) body = iterationsBody(s.box);
  body->setObjectName(QStringLiteral("body-") + s.key);
  body->layout()->setContentsMargins(12, 10, 12, 12);
  s.box->column()->addWidget(body);
  s.body = body;
}

QWidget* PlanDetail::list(const QString& label, const QStringList& entries, bool mono, QWidget* parent) const {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(boardLabel(label, AppTheme::muted(dark_), box));
  for (const QString& entry : entries) {
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    QLabel* bullet = boardText(QStringLiteral("• "), AppTheme::muted(dark_), box);
    bullet->setWordWrap(false);
    row->addWidget(bullet, 0, Qt::AlignTop);
    QLabel* text = boardText(stepPlain(entry), AppTheme::onBg(dark_), box, true);
    if (mono) {
      QFont f(AppTheme::monoFamily());
      f.setPointSizeF(box->font().pointSizeF() - 1);
      text->setFont(f);
    }
    row->addWidget(text, 1);
    column->addLayout(row);
  }
  return box;
}

QWidget* PlanDetail::wellText(const QString& text, std::optional<QColor> accent, bool mono, QWidget* parent) const {
  auto* well = new BoardBox(AppTheme::codeBg(dark_), accent ? withOpacity(*accent, 0.45) : AppTheme::border(dark_),
                            parent, 10, 0);
  QLabel* label = boardText(text, AppTheme::onBg(dark_), well, true);
  if (mono) label->setFont(QFont(AppTheme::monoFamily(), label->font().pointSize()));
  well->column()->addWidget(label);
  return well;
}

QWidget* PlanDetail::whatBody(QWidget* parent) const {
  auto* body = new QWidget(parent);
  auto* column = new QVBoxLayout(body);
  column->setSpacing(10);
  const Json& plan = options_.plan;
  bool any = false;
  if (const QString d = stepPlain(textAt(plan, "description").trimmed()); !d.isEmpty()) {
    column->addWidget(boardText(d, AppTheme::onBg(dark_), body, true));
    any = true;
  }
  const auto addList = [&](const char* key, const QString& label, bool mono) {
    const QStringList entries = spineTextList(plan, key);
    if (entries.isEmpty()) return;
    column->addWidget(list(label, entries, mono, body));
    any = true;
  };
  addList("objectives", tr("Objectives"), false);
  if (const QString dod = stepPlain(textAt(plan, "definitionOfDone").trimmed()); !dod.isEmpty()) {
    auto* para = new QWidget(body);
    auto* pc = new QVBoxLayout(para);
    pc->setContentsMargins(0, 0, 0, 0);
    pc->setSpacing(2);
    pc->addWidget(boardLabel(tr("Definition of done"), AppTheme::muted(dark_), para));
    pc->addWidget(boardText(dod, AppTheme::onBg(dark_), para, true));
    column->addWidget(para);
    any = true;
  }
  addList("acceptanceCriteria", tr("Acceptance criteria"), false);
  addList("files", tr("Files"), true);
  if (const QStringList deps = planDependsOn(plan, options_.state.plans); !deps.isEmpty()) {
    column->addWidget(list(tr("Depends on"), deps, false, body));
    any = true;
  }
  if (const QStringList tags = spineTextList(plan, "tags"); !tags.isEmpty()) {
    QList<CanvasChip> chips;
    for (const QString& t : tags) chips.push_back({t});
    column->addWidget(chipRow(chips, dark_, body));
    any = true;
  }
  if (!any)
    column->addWidget(
        boardText(tr("The board recorded a title and nothing else for this plan."), AppTheme::muted(dark_), body));
  return body;
}

QWidget* PlanDetail::stateBody(QWidget* parent) const {
  auto* body = new QWidget(parent);
  auto* column = new QVBoxLayout(body);
  column->setSpacing(6);
  for (const PlanStateRow& row : planStateRows(options_.plan, options_.state.plans)) {
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    QLabel* label = boardText(row.label, AppTheme::muted(dark_), body);
    label->setFixedWidth(110);
    line->addWidget(label, 0, Qt::AlignTop);
    line->addWidget(boardText(row.value, AppTheme::onBg(dark_), body, true), 1);
    column->addLayout(line);
  }
  if (const QString failure = stepPlain(textAt(options_.plan, "lastFailureDetail").trimmed()); !failure.isEmpty()) {
    column->addWidget(boardLabel(tr("Last failure"), AppTheme::muted(dark_), body));
    QWidget* well = wellText(failure, AppTheme::canvasRed(dark_), false, body);
    well->setObjectName(QStringLiteral("failureWell"));
    column->addWidget(well);
  }
  if (const QString ledger = textAt(options_.plan, "lastCommandLedger").trimmed(); !ledger.isEmpty()) {
    column->addWidget(boardLabel(tr("Commands that failed or were killed, with the bridge's diagnosis"),
                                 AppTheme::muted(dark_), body));
    QWidget* well = wellText(ledger, std::nullopt, true, body);
    well->setObjectName(QStringLiteral("ledgerWell"));
    column->addWidget(well);
  }
  return body;
}

QWidget* PlanDetail::executionBody(QWidget* parent) {
  auto* body = new QWidget(parent);
  auto* column = new QVBoxLayout(body);
  column->setSpacing(8);
  if (logState_ == LogState::failed) {
    // A failed request says so and offers another try, rather than loading for ever.
    auto* row = new QHBoxLayout;
    QLabel* text =
        boardText(tr("The plan's log could not be loaded: %1").arg(loadError_), AppTheme::canvasRed(dark_), body);
    text->setObjectName(QStringLiteral("logError"));
    row->addWidget(text, 1);
    auto* retry = new CanvasLink(tr("Retry"), dark_, body, [this] { this->retry(); });
    retry->setObjectName(QStringLiteral("logRetry"));
    row->addWidget(retry);
    column->addLayout(row);
    return body;
  }
  if (!steps_) {
    auto* row = new QHBoxLayout;
    auto* ring = new ProgressRing(body, 14);
    ring->setColor(AppTheme::muted(dark_));
    row->addWidget(ring);
    row->addWidget(boardText(tr("loading the plan's log…"), AppTheme::muted(dark_), body), 1);
    column->addLayout(row);
    return body;
  }
  if (steps_->isEmpty()) {
    column->addWidget(boardText(tr("Nothing has been logged against this plan yet — it has not been executed."),
                                AppTheme::muted(dark_), body));
    return body;
  }
  attempts_ = new PlanAttemptsView(dark_, body);
  attempts_->setAttempts(planAttempts(*steps_), options_.state.run);
  connect(attempts_, &PlanAttemptsView::currentMoved, this, [this](const QRect& r) {
    if (!attempts_) return;
    const QPoint at = attempts_->mapTo(scroll_->widget(), r.topLeft());
    scroll_->ensureVisible(at.x(), at.y() + r.height() / 2, 0, r.height() / 2 + 24);
  });
  column->addWidget(attempts_);
  return body;
}

QWidget* PlanDetail::noteRow(const RunStep& step, CanvasTone dot, QWidget* parent) {
  const QString key = QStringLiteral("note-") + step.logId;
  const bool expanded = toggled_.contains(key);
  const QString detail = stepDetail(step.content);
  auto* row = new QWidget(parent);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  QLabel* clock = boardText(stepClock(step.createdAt), AppTheme::iconMuted(dark_), row);
  clock->setFixedWidth(40);
  line->addWidget(clock, 0, Qt::AlignTop);
  QLabel* mark = boardText(QStringLiteral("●"), AppTheme::canvasTone(dot, dark_), row);
  QFont mf = mark->font();
  mf.setPointSizeF(mf.pointSizeF() * 0.6);
  mark->setFont(mf);
  line->addWidget(mark, 0, Qt::AlignTop);
  QWidget* right = detail.isEmpty() ? new QWidget(row)
                                    : new CanvasTapArea(
                                          dark_, [this, key] { toggle(key); }, row);
  right->setObjectName(key);
  if (!detail.isEmpty()) right->setAccessibleName(stepHeadline(step.content));
  auto* column = new QVBoxLayout(right);
  column->setContentsMargins(2, 0, 2, 0);
  column->setSpacing(2);
  column->addWidget(boardText(stepHeadline(step.content), AppTheme::onBg(dark_), right));
  if (!detail.isEmpty()) {
    if (expanded) {
      column->addWidget(boardText(detail, AppTheme::muted(dark_), right, true));
    } else {
      column->addWidget(boardText(tr("more"), AppTheme::canvasBlue(dark_), right));
    }
  }
  if (step.state == CanvasStepState::failed && step.error)
    column->addWidget(new ClampedText(*step.error, expanded ? 40 : 3, AppTheme::canvasRed(dark_), right));
  line->addWidget(right, 1);
  return row;
}

QWidget* PlanDetail::iterationsBody(QWidget* parent) {
  auto* body = new QWidget(parent);
  auto* column = new QVBoxLayout(body);
  column->setSpacing(8);
  const auto refs = planIterations(options_.state.steps, options_.plan);
  if (refs.isEmpty()) {
    column->addWidget(boardText(tr("No iteration in the current window mentions this plan. Older iterations have "
                                   "scrolled out of the canvas stream."),
                                AppTheme::muted(dark_), body));
    return body;
  }
  for (const PlanIterationRef& ref : refs) {
    const bool current = ref.number && *ref.number == options_.state.run.iterationNumber;
    auto* card = new BoardBox(AppTheme::codeBg(dark_), current ? AppTheme::canvasBlue(dark_) : AppTheme::border(dark_),
                              body, 10, 6);
    auto* head = new QHBoxLayout;
    QLabel* title = boardText(planIterationTitle(ref), AppTheme::onBg(dark_), card);
    QFont f = title->font();
    f.setWeight(QFont::Medium);
    title->setFont(f);
    title->setWordWrap(false);
    head->addWidget(title);
    if (current) head->addWidget(new CanvasChipLabel({QStringLiteral("current"), CanvasTone::blue}, dark_, card, true));
    head->addStretch(1);
    card->column()->addLayout(head);
    if (!ref.ceoSteps.isEmpty()) {
      card->column()->addWidget(boardLabel(tr("CEO notes and decisions"), AppTheme::muted(dark_), card));
      for (const RunStep& step : ref.ceoSteps) card->column()->addWidget(noteRow(step, CanvasTone::amber, card));
    }
    if (!ref.planSteps.isEmpty()) {
      card->column()->addWidget(boardLabel(tr("This plan"), AppTheme::muted(dark_), card));
      for (const RunStep& step : ref.planSteps)
        card->column()->addWidget(
            noteRow(step, step.state == CanvasStepState::failed ? CanvasTone::red : CanvasTone::blue, card));
    }
    column->addWidget(card);
  }
  return body;
}

}  // namespace hv
