#include "autopilot/ui/milestone_board_tab.h"

#include "autopilot/autopilot_canvas_api.h"
#include "autopilot/ui/canvas_icons.h"
#include "autopilot/ui/canvas_widgets.h"
#include "autopilot/ui/milestone_board_rules.h"
#include "autopilot/ui/milestone_list_view.h"
#include "autopilot/ui/plan_board_pieces.h"
#include "autopilot/ui/plan_board_views.h"
#include "autopilot/ui/plan_detail.h"
#include "core/error_text.h"
#include "core/log.h"
#include "models/wire_values.h"
#include "shared/ui/flow_layout.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr const char* kBoardTabTag = "MilestoneBoardTab";

QCoro::Task<QList<CanvasMeeting>> readMeetings(std::function<QCoro::Task<QList<CanvasMeeting>>(QString)> source,
                                               QString projectId) {
  QList<CanvasMeeting> out;
  try {
    out = co_await source(projectId);
  } catch (...) {
    hvLog(kBoardTabTag) << "MilestoneBoardTab: board meetings failed:" << errorText(std::current_exception());
  }
  co_return out;
}

QString textAt(const Json& m, const char* key) {
  if (!m.is_object()) return {};
  const auto it = m.find(key);
  return it == m.end() || it->is_null() ? QString() : wire::textOf(*it);
}

QScrollArea* plainScroll(QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->viewport()->setAutoFillBackground(false);
  // What it holds takes the focus, not the frame.
  scroll->setFocusPolicy(Qt::NoFocus);
  return scroll;
}

/// A small filled dot.
class BoardDot : public QWidget {
 public:
  BoardDot(const QColor& color, QWidget* parent, int size = 7) : QWidget(parent), color_(color) {
    setFixedSize(size, size);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(QRectF(rect()));
  }

 private:
  QColor color_;
};

/// A circle filled with `fill` holding initials.
class BoardAvatar : public QWidget {
 public:
  BoardAvatar(QString initials, const QColor& fill, const QColor& text, QWidget* parent)
      : QWidget(parent), initials_(std::move(initials)), fill_(fill), text_(text) {
    setFixedSize(24, 24);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_);
    p.drawEllipse(QRectF(rect()));
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 0.75);
    f.setWeight(QFont::Medium);
    p.setFont(f);
    p.setPen(text_);
    p.drawText(rect(), Qt::AlignCenter, initials_);
  }

 private:
  QString initials_;
  QColor fill_;
  QColor text_;
};

/// A tappable row (Return and Space too) that speaks as a button.
QWidget* tapRow(bool dark, std::function<void()> onTap, QWidget* parent) {
  return new CanvasTapArea(dark, std::move(onTap), parent);
}

}  // namespace

MilestoneBoardTab::MilestoneBoardTab(MilestoneBoardTabOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), dark_(options_.isDark) {
  if (!options_.boardMeetings)
    options_.boardMeetings = [](QString id) { return AutopilotCanvasApi::boardMeetings(std::move(id)); };
  if (!options_.planLogs)
    options_.planLogs = [](QString project, QString plan) {
      return AutopilotCanvasApi::planLogs(std::move(project), std::move(plan));
    };
  setAccessibleName(tr("Milestone board"));
  build();
  render();
  fetchMeetings();
}

void MilestoneBoardTab::build() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  root->addWidget(pages_);

  emptyPage_ = boardText(tr("No milestones yet — the board synthesises them after the discussion."),
                         AppTheme::muted(dark_), pages_);
  emptyPage_->setAlignment(Qt::AlignCenter);
  pages_->addWidget(emptyPage_);

  detailPage_ = new QWidget(pages_);
  auto* detailColumn = new QVBoxLayout(detailPage_);
  detailColumn->setContentsMargins(0, 0, 0, 0);
  pages_->addWidget(detailPage_);

  boardPage_ = new QWidget(pages_);
  auto* column = new QVBoxLayout(boardPage_);
  column->setContentsMargins(16, 10, 16, 12);
  column->setSpacing(10);
  stripScroll_ = plainScroll(boardPage_);
  stripScroll_->setWidgetResizable(false);
  stripScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  stripScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  stripScroll_->setFocusPolicy(Qt::NoFocus);
  strip_ = new MilestoneListView(MilestoneListView::Form::chips, dark_);
  stripScroll_->setWidget(strip_);
  connect(strip_, &MilestoneListView::currentMoved, this, [this](const QRect& r) {
    stripScroll_->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 8, 0);
  });
  connect(strip_, &MilestoneListView::activated, this, [this](int index) {
    if (index >= 0 && index < stripIds_.size()) selectMilestone(stripIds_[index]);
  });
  column->addWidget(stripScroll_);

  auto* row = new QHBoxLayout;
  row->setSpacing(16);
  auto* board = new QWidget(boardPage_);
  auto* boardColumn = new QVBoxLayout(board);
  boardColumn->setContentsMargins(0, 0, 0, 0);
  boardColumn->setSpacing(10);
  counts_ = new QLabel(board);
  counts_->setObjectName(QStringLiteral("planCounts"));
  counts_->setTextFormat(Qt::RichText);
  QFont small = counts_->font();
  small.setPointSizeF(small.pointSizeF() * 0.88);
  counts_->setFont(small);
  boardColumn->addWidget(counts_);

  columnsArea_ = new QWidget(board);
  auto* columnsRow = new QHBoxLayout(columnsArea_);
  columnsRow->setContentsMargins(0, 0, 0, 0);
  columnsRow->setSpacing(12);
  for (PlanColumn c : kPlanColumns) {
    ColumnSlot& slot = columns_[std::size_t(c)];
    slot.box = new QWidget(columnsArea_);
    auto* col = new QVBoxLayout(slot.box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(boardLabel(planColumnHeader(c), AppTheme::canvasTone(planColumnTone(c), dark_), slot.box));
    slot.scroll = plainScroll(slot.box);
    slot.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    slot.view = new PlanColumnView(c, dark_);
    slot.scroll->setWidget(slot.view);
    col->addWidget(slot.scroll, 1);
    connect(slot.view, &PlanColumnView::currentMoved, this, [scroll = slot.scroll](const QRect& r) {
      scroll->ensureVisible(r.center().x(), r.center().y(), 0, r.height() / 2 + 4);
    });
    connect(slot.view, &PlanColumnView::drill, this, [this](const Json& plan) { drill(plan); });
    connect(slot.view, &PlanColumnView::openLog, this, [this](const Json& plan) {
      if (options_.onOpenPlanLog) options_.onOpenPlanLog(plan);
    });
    connect(slot.view, &PlanColumnView::redo, this, [this](const Json& plan) { redo(plan); });
    columnsRow->addWidget(slot.box, 1);
  }
  boardColumn->addWidget(columnsArea_, 1);
  emptyBoard_ = new BoardBox(std::nullopt, AppTheme::border(dark_), board, 24);
  emptyBoardText_ = boardText(QString(), AppTheme::muted(dark_), emptyBoard_);
  emptyBoardText_->setObjectName(QStringLiteral("emptyBoard"));
  emptyBoardText_->setAlignment(Qt::AlignCenter);
  emptyBoard_->column()->addWidget(emptyBoardText_, 1);
  boardColumn->addWidget(emptyBoard_, 1);
  latestSlot_ = new QVBoxLayout;
  latestSlot_->setContentsMargins(0, 0, 0, 0);
  boardColumn->addLayout(latestSlot_);
  row->addWidget(board, 1);

  railScroll_ = plainScroll(boardPage_);
  railScroll_->setObjectName(QStringLiteral("rail"));
  railScroll_->setFixedWidth(kBoardRailWidth);
  railScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  row->addWidget(railScroll_);
  column->addLayout(row, 1);
  pages_->addWidget(boardPage_);
  updateRailVisibility();
}

void MilestoneBoardTab::setState(const AutopilotCanvasState& state) {
  const bool otherProject = state.projectId != options_.state.projectId;
  options_.state = state;
  if (otherProject) {
    // Nothing of the earlier project stays: selection, drill-down and meetings.
    selectedId_.reset();
    drilledPlanId_.reset();
    fetchMeetings();
  }
  render();
}

void MilestoneBoardTab::fetchMeetings() {
  const quint64 generation = ++meetingsGeneration_;
  meetings_.reset();
  QCoro::connect(readMeetings(options_.boardMeetings, options_.state.projectId), this,
                 [this, generation](QList<CanvasMeeting> list) {
                   if (generation != meetingsGeneration_) return;  // for an earlier project
                   meetings_ = std::move(list);
                   render();
                 });
}

QList<Json> MilestoneBoardTab::milestones() const { return spineDisplayOrder(options_.state.milestones); }

std::optional<Json> MilestoneBoardTab::selected() const {
  const QList<Json> ordered = milestones();
  const int index = spineSelectedIndex(ordered, selectedId_, options_.state.run.currentMilestoneId);
  if (index < 0) return std::nullopt;
  return ordered[index];
}

bool MilestoneBoardTab::isCurrent(const Json& milestone) const {
  const auto& current = options_.state.run.currentMilestoneId;
  return current && spineIdOf(milestone) == *current;
}

void MilestoneBoardTab::selectMilestone(const QString& milestoneId) {
  selectedId_ = milestoneId;
  showAllTurns_ = false;
  drilledPlanId_.reset();
  render();
}

void MilestoneBoardTab::drill(const Json& plan) {
  const QString id = planIdOf(plan);
  if (id.isEmpty()) return;
  drilledPlanId_ = id;
  render();
}

void MilestoneBoardTab::closeDrill() {
  drilledPlanId_.reset();
  render();
}

void MilestoneBoardTab::toggleTurns() {
  showAllTurns_ = !showAllTurns_;
  render();
}

void MilestoneBoardTab::redo(const Json& plan) {
  const QString id = planIdOf(plan);
  if (id.isEmpty() || !options_.cubit) return;
  // The host is taken before waiting: the tab may be gone when the answer comes.
  QPointer<SnackBarHost> host = SnackBarHost::of(this);
  if (!host && window()) host = new SnackBarHost(window());
  QCoro::connect(options_.cubit->regeneratePlan(id), this, [host](const ActionOutcome& error) {
    if (error && host) host->showMessage(error->message());
  });
}

void MilestoneBoardTab::dropDetail() {
  if (!detail_) return;
  // Later, not now: the drill-down may be the sender of what closes it (its crumb).
  PlanDetail* old = detail_.data();
  detail_ = nullptr;
  old->hide();
  old->deleteLater();
}

void MilestoneBoardTab::render() {
  const QList<Json> ordered = milestones();
  const int index = spineSelectedIndex(ordered, selectedId_, options_.state.run.currentMilestoneId);
  if (index < 0) {
    dropDetail();
    pages_->setCurrentWidget(emptyPage_);
    return;
  }
  const Json& milestone = ordered[index];
  if (drilledPlanId_) {
    const Json* plan = nullptr;
    for (const Json& p : options_.state.plans)
      if (planIdOf(p) == *drilledPlanId_) {
        plan = &p;
        break;
      }
    if (plan) {
      // Another plan gets a view of its own.
      if (detail_ && detail_->planId() != *drilledPlanId_) dropDetail();
      if (detail_) {
        detail_->setInputs(options_.state, *plan, milestone);
      } else {
        detail_ = new PlanDetail({.state = options_.state,
                                  .plan = *plan,
                                  .milestone = milestone,
                                  .isDark = dark_,
                                  .onBack = [this] { closeDrill(); },
                                  .onOpenRaw = options_.onOpenPlan,
                                  .planLogs = options_.planLogs},
                                 detailPage_);
        detail_->setObjectName(QStringLiteral("plan-detail-") + *drilledPlanId_);
        detailPage_->layout()->addWidget(detail_);
      }
      pages_->setCurrentWidget(detailPage_);
      return;
    }
    // The plan has left the canvas: the board shows until it comes back.
  }
  const bool hadFocus = detail_ && detail_->isAncestorOf(QApplication::focusWidget());
  dropDetail();
  pages_->setCurrentWidget(boardPage_);
  renderBoard(ordered, index);
  // Back from the drill-down, the keyboard lands on the milestone chips.
  if (hadFocus) strip_->setFocus(Qt::OtherFocusReason);
}

void MilestoneBoardTab::renderBoard(const QList<Json>& ordered, int selectedIndex) {
  // The strip.
  QList<MilestoneListView::Item> items;
  QList<QString> ids;
  for (int i = 0; i < ordered.size(); ++i) {
    const Json& m = ordered[i];
    MilestoneListView::Item item;
    item.title = spineTitleOf(m);
    item.badge = QString::number(i + 1) + QStringLiteral(" · ");
    item.status = spineStatusOf(m);
    item.current = isCurrent(m);
    item.ref = spineDragRef(m);
    items.push_back(std::move(item));
    ids.push_back(spineIdOf(m));
  }
  stripIds_ = ids;
  strip_->setItems(std::move(items), selectedIndex);
  stripScroll_->setFixedHeight(strip_->height() + stripScroll_->horizontalScrollBar()->sizeHint().height() + 2);

  const Json& milestone = ordered[selectedIndex];
  const QList<Json> all = spinePlansFor(milestone, options_.state.plans);
  const PlanBoardGroups groups = planBoardGroups(all);

  // The count line: numbers and fixed words only, so rich text is safe here.
  const QString muted = AppTheme::muted(dark_).name(), faint = AppTheme::iconMuted(dark_).name();
  QString counts = QStringLiteral("<span style=\"color:%1;font-weight:500;letter-spacing:0.6px\">%2</span>")
                       .arg(muted, planCountHead(groups.total));
  for (const PlanCountPart& part : planCountParts(groups)) {
    const QString color = part.tone ? AppTheme::canvasTone(*part.tone, dark_).name() : faint;
    counts += QStringLiteral(
                  "&nbsp;&nbsp;&nbsp;<span style=\"color:%1;font-weight:500\">%2</span>"
                  "<span style=\"color:%3\"> %4</span>")
                  .arg(color)
                  .arg(part.count)
                  .arg(muted, part.word);
  }
  if (const QString hidden = planHiddenText(groups.hidden); !hidden.isEmpty())
    counts += QStringLiteral("&nbsp;&nbsp;&nbsp;<span style=\"color:%1\">%2</span>").arg(faint, hidden);
  counts_->setText(counts);
  QString plainCounts = planCountHead(groups.total);
  for (const PlanCountPart& part : planCountParts(groups))
    plainCounts += QStringLiteral(", %1 %2").arg(part.count).arg(part.word);
  if (groups.hidden > 0) plainCounts += QStringLiteral(", ") + planHiddenText(groups.hidden);
  counts_->setAccessibleName(plainCounts);

  const bool none = all.isEmpty();
  emptyBoard_->setVisible(none);
  columnsArea_->setVisible(!none);
  if (none) emptyBoardText_->setText(planEmptyBoardText(isCurrent(milestone)));
  for (PlanColumn c : kPlanColumns) {
    ColumnSlot& slot = columns_[std::size_t(c)];
    const QList<Json>& plans = groups.columns[std::size_t(c)];
    slot.box->setVisible(!plans.isEmpty());
    slot.view->setPlans(plans);
  }
  renderLatest();

  RailInputs rail;
  rail.milestone = milestone;
  rail.position = selectedIndex + 1;
  rail.count = int(ordered.size());
  rail.meeting =
      railMeetingFor(spineIdOf(milestone), options_.state.meeting, meetings_.value_or(QList<CanvasMeeting>{}));
  rail.meetingsLoaded = meetings_.has_value();
  rail.showAll = showAllTurns_;
  rail.current = isCurrent(milestone);
  if (rail.current) rail.summaries = railCeoSummaries(options_.state.steps);
  if (!shownRail_ || !(*shownRail_ == rail)) renderRail(rail);
  updateRailVisibility();
}

void MilestoneBoardTab::renderLatest() {
  const QList<RunStep> steps = latestStepsOf(options_.state.steps);
  const std::int64_t iteration = options_.state.run.iterationNumber;
  if (latest_ && steps == shownLatest_ && iteration == shownIteration_) return;
  shownLatest_ = steps;
  shownIteration_ = iteration;
  if (latest_) {
    latest_->hide();
    latest_->deleteLater();
  }
  auto* card = new BoardBox(AppTheme::cardBg(dark_), AppTheme::border(dark_), boardPage_, 10, 4);
  card->setObjectName(QStringLiteral("latestStrip"));
  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  head->addWidget(boardLabel(tr("LATEST"), AppTheme::muted(dark_), card));
  if (iteration > 0) {
    QLabel* it = boardText(tr("iteration %1").arg(iteration), AppTheme::iconMuted(dark_), card);
    it->setWordWrap(false);
    head->addWidget(it);
  }
  head->addStretch(1);
  head->addWidget(new CanvasLink(tr("Open in Timeline"), dark_, card, [this] {
    if (options_.onOpenTimeline) options_.onOpenTimeline();
  }));
  card->column()->addLayout(head);
  if (steps.isEmpty())
    card->column()->addWidget(boardText(tr("nothing recorded yet"), AppTheme::iconMuted(dark_), card));
  for (const RunStep& step : steps) {
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    QLabel* clock = boardText(stepClock(step.createdAt), AppTheme::iconMuted(dark_), card);
    clock->setWordWrap(false);
    clock->setFixedWidth(40);
    line->addWidget(clock);
    line->addWidget(new BoardDot(AppTheme::canvasTone(latestDotTone(step), dark_), card));
    line->addWidget(new ElidedText(stepHeadline(step.content), AppTheme::onBg(dark_), card), 1);
    card->column()->addLayout(line);
  }
  latest_ = card;
  latestSlot_->addWidget(card);
}

void MilestoneBoardTab::renderRail(const RailInputs& in) {
  shownRail_ = in;
  auto* page = new QWidget(railScroll_);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 4, 0);
  column->setSpacing(10);
  column->addWidget(notesCard(in, page));
  column->addWidget(meetingCard(in, page));
  if (in.current && !in.summaries.isEmpty()) column->addWidget(summariesCard(in.summaries, page));
  column->addStretch(1);
  const int scrolled = railScroll_->verticalScrollBar()->value();
  if (QWidget* old = railScroll_->takeWidget()) old->deleteLater();
  railScroll_->setWidget(page);
  railScroll_->verticalScrollBar()->setValue(scrolled);
}

QWidget* MilestoneBoardTab::notesCard(const RailInputs& in, QWidget* parent) const {
  auto* card = new BoardBox(AppTheme::cardBg(dark_), AppTheme::border(dark_), parent, 12, 6);
  card->setObjectName(QStringLiteral("milestoneNotes"));
  card->column()->addWidget(
      boardLabel(tr("MILESTONE %1 OF %2").arg(in.position).arg(in.count), AppTheme::muted(dark_), card));
  QLabel* title = boardText(spineTitleOf(in.milestone), AppTheme::onBg(dark_), card);
  QFont f = title->font();
  f.setPointSizeF(f.pointSizeF() * 1.12);
  f.setWeight(QFont::Medium);
  title->setFont(f);
  card->column()->addWidget(title);
  if (const QString d = railDescription(in.milestone); !d.isEmpty())
    card->column()->addWidget(new ClampedText(d, 6, AppTheme::muted(dark_), card));
  for (const SpineChecklistItem& item : spineChecklist(in.milestone)) {
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    QLabel* mark = boardText(item.done ? QStringLiteral("✓") : QStringLiteral("☐"),
                             item.done ? AppTheme::canvasGreen(dark_) : AppTheme::iconMuted(dark_), card);
    mark->setWordWrap(false);
    mark->setAccessibleName(item.done ? tr("done") : tr("open"));
    line->addWidget(mark, 0, Qt::AlignTop);
    line->addWidget(boardText(item.text, AppTheme::onBg(dark_), card), 1);
    card->column()->addLayout(line);
  }
  const QList<CanvasChip> chips = railNoteChips(in.milestone);
  if (!chips.isEmpty()) {
    auto* row = new QWidget(card);
    auto* flow = new FlowLayout(row, 4, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const CanvasChip& chip : chips) flow->addWidget(new CanvasChipLabel(chip, dark_, row, true));
    card->column()->addWidget(row);
  }
  return card;
}

QWidget* MilestoneBoardTab::turnRow(const BoardTurn& turn, QWidget* parent) const {
  auto* row = new QWidget(parent);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  const QString name = railTurnName(turn);
  line->addWidget(new BoardAvatar(railInitials(name), AppTheme::cardHover(dark_), AppTheme::muted(dark_), row), 0,
                  Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  auto* head = new QHBoxLayout;
  head->setSpacing(6);
  QLabel* who = boardText(name, AppTheme::onBg(dark_), row);
  QFont f = who->font();
  f.setWeight(QFont::Medium);
  who->setFont(f);
  who->setWordWrap(false);
  head->addWidget(who);
  QLabel* round = boardText(tr("round %1").arg(turn.round), AppTheme::iconMuted(dark_), row);
  round->setWordWrap(false);
  head->addWidget(round);
  head->addStretch(1);
  column->addLayout(head);
  column->addWidget(
      new ClampedText(stepPlain(turn.content).trimmed(), showAllTurns_ ? 12 : 3, AppTheme::muted(dark_), row));
  line->addLayout(column, 1);
  return row;
}

QWidget* MilestoneBoardTab::meetingCard(const RailInputs& in, QWidget* parent) {
  auto* card = new BoardBox(AppTheme::cardBg(dark_), AppTheme::border(dark_), parent, 12, 6);
  card->setObjectName(QStringLiteral("boardSession"));
  auto* head = new QHBoxLayout;
  head->addWidget(boardLabel(tr("PLANNED BY THE BOARD"), AppTheme::muted(dark_), card));
  head->addStretch(1);
  card->column()->addLayout(head);
  if (!in.meeting) {
    card->column()->addWidget(
        boardText(in.meetingsLoaded ? tr("No board session is recorded for this milestone. Milestones synthesised in "
                                         "the one comprehensive session are planned there, under Discuss.")
                                    : tr("Looking for the board session…"),
                  AppTheme::muted(dark_), card));
    return card;
  }
  const CanvasMeeting& m = *in.meeting;
  if (m.isLive()) {
    head->addWidget(new BoardDot(AppTheme::canvasGreen(dark_), card));
    QLabel* live = boardText(tr("live"), AppTheme::canvasGreen(dark_), card);
    live->setWordWrap(false);
    head->addWidget(live);
  }
  auto* title = new ClampedText(railMeetingTitle(m), 2, AppTheme::onBg(dark_), card);
  QFont f = title->font();
  f.setWeight(QFont::Medium);
  title->setFont(f);
  title->setObjectName(QStringLiteral("meetingTitle"));
  card->column()->addWidget(title);
  card->column()->addWidget(boardText(railMeetingMeta(m), AppTheme::muted(dark_), card));
  const int total = int(m.transcript.size());
  if (total == 0) {
    card->column()->addWidget(boardText(tr("No turns recorded yet."), AppTheme::iconMuted(dark_), card));
  } else {
    card->column()->addWidget(boardDivider(AppTheme::border(dark_), card));
    const int listed = in.showAll ? total : std::min(total, 3);
    for (int i = 0; i < listed; ++i) card->column()->addWidget(turnRow(m.transcript[i], card));
    if (const QString link = railTurnsLink(listed, total, in.showAll); !link.isEmpty()) {
      auto* row = new QHBoxLayout;
      row->setContentsMargins(32, 0, 0, 0);
      auto* more = new CanvasLink(link, dark_, card, [this] { toggleTurns(); });
      more->setObjectName(QStringLiteral("turnsLink"));
      row->addWidget(more);
      row->addStretch(1);
      card->column()->addLayout(row);
    }
  }
  QList<Json> artifacts;
  for (const Json& a : m.artifacts)
    if (a.is_object()) artifacts.push_back(a);
  if (!artifacts.isEmpty()) {
    card->column()->addWidget(boardDivider(AppTheme::border(dark_), card));
    card->column()->addWidget(boardLabel(tr("ARTIFACTS"), AppTheme::muted(dark_), card));
    for (const Json& a : artifacts) {
      const QString type = textAt(a, "artifactType");
      QString name = textAt(a, "title");
      if (name.isEmpty()) name = type;
      if (name.isEmpty()) name = QStringLiteral("artifact");
      QWidget* row = tapRow(
          dark_,
          [cb = options_.onOpenArtifact, a] {
            if (cb) cb(a);
          },
          card);
      row->setAccessibleName(name);
      row->setObjectName(QStringLiteral("artifactRow"));
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(4, 3, 4, 3);
      line->setSpacing(6);
      QLabel* icon = boardText(QStringLiteral("▤"), AppTheme::muted(dark_), row);
      icon->setWordWrap(false);
      line->addWidget(icon);
      line->addWidget(new ElidedText(name, AppTheme::onBg(dark_), row), 1);
      if (!type.isEmpty()) {
        QLabel* t = boardText(type, AppTheme::muted(dark_), row);
        t->setWordWrap(false);
        line->addWidget(t);
      }
      card->column()->addWidget(row);
    }
  }
  return card;
}

QWidget* MilestoneBoardTab::summariesCard(const QList<RunStep>& steps, QWidget* parent) const {
  auto* card = new BoardBox(AppTheme::cardBg(dark_), AppTheme::border(dark_), parent, 12, 6);
  card->setObjectName(QStringLiteral("ceoSummaries"));
  card->column()->addWidget(boardLabel(tr("CEO SUMMARIES"), AppTheme::muted(dark_), card));
  for (const RunStep& step : steps) {
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    QLabel* tag = boardText(railIterationTag(step.content), AppTheme::iconMuted(dark_), card);
    tag->setWordWrap(false);
    tag->setFixedWidth(38);
    line->addWidget(tag, 0, Qt::AlignTop);
    line->addWidget(new ClampedText(railSummaryLine(step.content), 3, AppTheme::muted(dark_), card), 1);
    card->column()->addLayout(line);
  }
  return card;
}

PlanDetail* MilestoneBoardTab::detail() const { return detail_.data(); }

QWidget* MilestoneBoardTab::rail() const { return railScroll_; }

bool MilestoneBoardTab::railShown() const { return !railScroll_->isHidden(); }

bool MilestoneBoardTab::columnShown(PlanColumn column) const {
  return !columnsArea_->isHidden() && !columns_[std::size_t(column)].box->isHidden();
}

QString MilestoneBoardTab::countsText() const { return counts_->accessibleName(); }

QString MilestoneBoardTab::emptyText() const {
  if (pages_->currentWidget() == emptyPage_) return emptyPage_->text();
  return emptyBoard_->isHidden() ? QString() : emptyBoardText_->text();
}

void MilestoneBoardTab::updateRailVisibility() { railScroll_->setVisible(width() >= kBoardRailFromWidth); }

void MilestoneBoardTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateRailVisibility();
}

}  // namespace hv
