#include "vision/ui/timeline_overview.h"

#include "api/project_api.h"
#include "core/error_text.h"
#include "core/log.h"
#include "platform/clock.h"
#include "platform/url_launcher.h"
#include "shared/ui/network_image_loader.h"
#include "theme/app_theme.h"
#include "vision/timeline_text.h"
#include "vision/ui/timeline_header.h"
#include "vision/ui/timeline_look.h"
#include "vision/ui/timeline_range_picker.h"
#include "vision/ui/vision_cards.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr int kMaxContent = 960;
constexpr int kCompactBelow = 600;
constexpr int kThreeColumnsFrom = 840;
const QString kLoadFailed = QStringLiteral("Couldn't load this period.");

int contentWidth(int available) { return std::min(available, kMaxContent); }

}  // namespace

struct TimelineOverview::FetchResult {
  QList<ProgressLog> logs;
  std::optional<QString> failure;
};

TimelineOverview::TimelineOverview(QString projectId, QList<ProgressLog> logs, QList<ProjectPlan> plans, bool isDark,
                                   std::function<void()> onOpenPlans, QWidget* parent)
    : TimelineOverview(std::move(projectId), std::move(logs), std::move(plans), isDark, std::move(onOpenPlans),
                       Options{}, parent) {}

TimelineOverview::TimelineOverview(QString projectId, QList<ProgressLog> logs, QList<ProjectPlan> plans, bool isDark,
                                   std::function<void()> onOpenPlans, Options options, QWidget* parent)
    : QWidget(parent),
      projectId_(std::move(projectId)),
      hostLogs_(std::move(logs)),
      plans_(std::move(plans)),
      isDark_(isDark),
      onOpenPlans_(std::move(onOpenPlans)),
      options_(std::move(options)) {
  if (!options_.fetch) options_.fetch = &ProjectApi::getLogsBetween;
  paint_.isDark = isDark_;
  paint_.loader = options_.images;
  period_ = TimelinePeriod::containing(TimelinePeriodKind::week, now());
  build();
  rebuild();
}

TimelineOverview::~TimelineOverview() = default;

QDateTime TimelineOverview::now() const {
  return (options_.clock ? options_.clock : &Clock::system())->now().toLocalTime();
}

void TimelineOverview::build() {
  setAccessibleName(tr("Timeline"));
  setFocusPolicy(Qt::ClickFocus);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setFocusPolicy(Qt::NoFocus);
  outer->addWidget(scroll_);
  content_ = new QWidget(scroll_);
  column_ = new QVBoxLayout(content_);
  column_->setSpacing(12);

  periodBar_ = new _PeriodBar(content_);
  dayStrip_ = new _DayStrip(content_);
  summaryRow_ = new _SummaryRow(content_);
  progressSlot_ = new QWidget(content_);
  progressSlot_->setFixedHeight(2);
  auto* slot = new QVBoxLayout(progressSlot_);
  slot->setContentsMargins(0, 0, 0, 0);
  progress_ = new QProgressBar(progressSlot_);
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(2);
  progress_->setAccessibleName(tr("Loading"));
  slot->addWidget(progress_);
  column_->addWidget(periodBar_);
  column_->addWidget(dayStrip_);
  column_->addWidget(summaryRow_);
  column_->addWidget(progressSlot_);

  cardsModel_ = new TimelineCardsModel(this);
  grid_ = new MasonryView(300, content_);
  grid_->setAccessibleName(tr("Activity cards"));
  grid_->setModel(cardsModel_);
  grid_->setDelegate(std::make_unique<_CardTileDelegate>(cardsModel_, &paint_, font()));
  grid_->setDark(isDark_);
  grid_->setColumnRule([this](int) { return gridColumns(); });
  grid_->setDragPayload(
      [this](int row) -> QMimeData* {
        const TimelineCard* card = cardsModel_->cardAt(row);
        if (!card) return nullptr;
        // Only the in-window reference: the drag carries no log text to other programs.
        auto* data = new QMimeData;
        setContextRefPayload(*data, timelineCardRef(*card));
        return data;
      },
      [this](int row) {
        const TimelineCard* card = cardsModel_->cardAt(row);
        return card ? contextRefDragPixmap(this, timelineCardRef(*card), 20) : QPixmap();
      });
  connect(grid_, &MasonryView::activated, this, &TimelineOverview::openCardAt);
  column_->addWidget(grid_);

  message_ = new QWidget(content_);
  auto* m = new QVBoxLayout(message_);
  m->setSpacing(8);
  m->addStretch(1);
  messageIcon_ = new QLabel(message_);
  messageIcon_->setAlignment(Qt::AlignCenter);
  messageTitle_ = new QLabel(message_);
  messageTitle_->setAlignment(Qt::AlignCenter);
  messageTitle_->setTextFormat(Qt::PlainText);
  messageTitle_->setProperty("hvText", QStringLiteral("titleMedium"));
  messageBody_ = new QLabel(message_);
  messageBody_->setAlignment(Qt::AlignCenter);
  messageBody_->setTextFormat(Qt::PlainText);
  messageBody_->setWordWrap(true);
  messageButton_ = new QPushButton(message_);
  messageButton_->setProperty("hvRole", QStringLiteral("outlined"));
  connect(messageButton_, &QPushButton::clicked, this, [this] {
    if (messageAction_) messageAction_();
  });
  m->addWidget(messageIcon_, 0, Qt::AlignHCenter);
  m->addWidget(messageTitle_, 0, Qt::AlignHCenter);
  m->addWidget(messageBody_, 0, Qt::AlignHCenter);
  m->addSpacing(4);
  m->addWidget(messageButton_, 0, Qt::AlignHCenter);
  m->addStretch(2);
  column_->addWidget(message_);

  detail_ = new QWidget(content_);
  auto* d = new QVBoxLayout(detail_);
  d->setContentsMargins(0, 0, 0, 0);
  d->setSpacing(12);
  detailHeader_ = new _DetailHeader(detail_);
  detailModel_ = new TimelineDetailModel(this);
  detailList_ = new _DetailList(detail_);
  detailList_->setAccessibleName(tr("Card activity"));
  detailList_->setModel(detailModel_);
  detailList_->setDelegate(std::make_unique<_DetailDelegate>(detailModel_, &paint_, font()));
  detailList_->setDark(isDark_);
  d->addWidget(detailHeader_);
  d->addWidget(detailList_);
  connect(detailHeader_, &_DetailHeader::back, this, &TimelineOverview::closeCard);
  connect(detailHeader_, &_DetailHeader::openPlans, this, [this] {
    if (onOpenPlans_) onOpenPlans_();
  });
  connect(detailList_, &MasonryView::controlTriggered, this, [this](int row, int) { openLink(row); });
  connect(detailList_, &MasonryView::activated, this, &TimelineOverview::openLink);
  connect(detailList_, &_DetailList::copyRequested, this, &TimelineOverview::copyEntry);
  column_->addWidget(detail_);
  column_->addStretch(1);
  scroll_->setWidget(content_);
  paint_.view = grid_;

  connect(periodBar_, &_PeriodBar::kindChosen, this, &TimelineOverview::selectKind);
  connect(periodBar_, &_PeriodBar::stepped, this, [this](int n) { setPeriod(period_.shift(n)); });
  connect(dayStrip_, &_DayStrip::dayTapped, this, &TimelineOverview::tapDay);
  connect(summaryRow_, &_SummaryRow::filterTapped, this, &TimelineOverview::tapFilter);

  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  esc->setContext(Qt::WidgetWithChildrenShortcut);
  esc->setAutoRepeat(true);
  connect(esc, &QShortcut::activated, this, &TimelineOverview::escape);
  // The desktop's pull to refresh: F5 and Ctrl+R fetch the period again.
  for (const QKeySequence& keys : {QKeySequence(QKeySequence::Refresh), QKeySequence(Qt::CTRL | Qt::Key_R)}) {
    auto* refresh = new QShortcut(keys, this);
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { [[maybe_unused]] auto t = load(); });
  }
}

// ---- Inputs and state changes ------------------------------------------------------------

void TimelineOverview::setContent(QList<ProgressLog> logs, QList<ProjectPlan> plans) {
  if (logs == hostLogs_ && plans == plans_) return;
  hostLogs_ = std::move(logs);
  plans_ = std::move(plans);
  rebuild();
}

void TimelineOverview::setProject(QString projectId, QList<ProgressLog> logs, QList<ProjectPlan> plans) {
  if (projectId == projectId_) return setContent(std::move(logs), std::move(plans));
  projectId_ = std::move(projectId);
  hostLogs_ = std::move(logs);
  plans_ = std::move(plans);
  filter_.reset();
  setPeriod(TimelinePeriod::containing(TimelinePeriodKind::week, now()));
}

void TimelineOverview::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (started_) return;
  started_ = true;
  period_ = TimelinePeriod::containing(TimelinePeriodKind::week, now());
  rebuild();
  [[maybe_unused]] auto first = load();
}

QCoro::Task<void> TimelineOverview::load() {
  QPointer<TimelineOverview> self(this);
  const int request = ++requestId_;
  loading_ = true;
  error_.reset();
  rebuild();
  const Fetch fetch = options_.fetch;
  const QString projectId = projectId_;
  const QDateTime from = period_.start;
  const QDateTime to = period_.end;
  FetchResult result;
  try {
    QCoro::Task<QList<ProgressLog>> task = fetch(projectId, from, to);
    result.logs = co_await std::move(task);
  } catch (...) {
    result.failure = errorText(std::current_exception());
  }
  // A later fetch (another period, a retry) or a closed screen: this answer is stale.
  if (!self || request != requestId_) {
    if (self) emit loadFinished();
    co_return;
  }
  loading_ = false;
  if (result.failure) {
    hvLog("TimelineOverview") << "period load failed: " << *result.failure;
    error_ = kLoadFailed;
  } else {
    fetched_ = std::move(result.logs);
  }
  rebuild();
  emit loadFinished();
}

void TimelineOverview::setPeriod(const TimelinePeriod& period) {
  period_ = period;
  selectedDay_.reset();
  fetched_.clear();
  openKey_.reset();
  pickerOpen_ = false;
  rebuild();
  [[maybe_unused]] auto t = load();
}

void TimelineOverview::selectKind(TimelinePeriodKind kind) {
  if (kind == TimelinePeriodKind::custom) {
    pickerOpen_ = !pickerOpen_;
    rebuild();
    if (pickerOpen_ && picker_) picker_->setFocus(Qt::OtherFocusReason);
    if (pickerOpen_ && picker_ && !picker_->presetButtons().isEmpty())
      picker_->presetButtons().first()->setFocus(Qt::OtherFocusReason);
    return;
  }
  setPeriod(TimelinePeriod::containing(kind, now()));
}

void TimelineOverview::tapDay(const QDate& day) {
  selectedDay_ = selectedDay_ == day ? std::nullopt : std::optional<QDate>(day);
  openKey_.reset();
  rebuild();
}

void TimelineOverview::tapFilter(std::optional<TimelineFilter> filter) {
  filter_ = filter == filter_ ? std::nullopt : filter;
  openKey_.reset();
  rebuild();
}

void TimelineOverview::openCardAt(int row) {
  const TimelineCard* card = cardsModel_->cardAt(row);
  if (!card) return;
  savedOffset_ = scroll_->verticalScrollBar()->value();
  openKey_ = card->key;
  rebuild();
  detailList_->setFocus(Qt::OtherFocusReason);
  QTimer::singleShot(0, this, [this] { scroll_->verticalScrollBar()->setValue(0); });
}

void TimelineOverview::closeCard() {
  if (!openKey_) return;
  const QString key = *openKey_;
  openKey_.reset();
  rebuild();
  const auto& cards = cardsModel_->cards();
  for (int i = 0; i < cards.size(); ++i)
    if (cards.at(i).key == key) grid_->setCurrentRow(i);
  grid_->setFocus(Qt::OtherFocusReason);
  const int offset = savedOffset_;
  QTimer::singleShot(0, this, [this, offset] {
    content_->layout()->activate();
    QScrollBar* bar = scroll_->verticalScrollBar();
    bar->setValue(std::clamp(offset, 0, bar->maximum()));
  });
}

void TimelineOverview::escape() {
  if (openKey_ && openCard()) {
    closeCard();
    return;
  }
  if (pickerOpen_) {
    pickerOpen_ = false;
    rebuild();
    periodBar_->setFocus(Qt::OtherFocusReason);
  }
}

// ---- Derived view ------------------------------------------------------------------------

const QList<TimelineCard>& TimelineOverview::cards() const { return cardsModel_->cards(); }

const TimelineCard* TimelineOverview::openCard() const {
  if (!openKey_) return nullptr;
  for (const TimelineCard& card : cardsModel_->cards())
    if (card.key == *openKey_) return &card;
  return nullptr;
}

MasonryView* TimelineOverview::grid() const { return grid_; }

bool TimelineOverview::isCompact() const { return contentWidth(scroll_->viewport()->width()) < kCompactBelow; }

int TimelineOverview::gridColumns() const {
  const int w = contentWidth(scroll_->viewport()->width());
  if (w < kCompactBelow) return 1;
  return w >= kThreeColumnsFrom ? 3 : 2;
}

QString TimelineOverview::messageTitle() const { return message_->isHidden() ? QString() : messageTitle_->text(); }

void TimelineOverview::rebuild() {
  const QDateTime at = now();
  paint_.now = at;
  const bool compact = isCompact();

  const QList<ProgressLog> all = mergeInPeriod(fetched_, hostLogs_, period_);
  QList<ProgressLog> shown;
  if (selectedDay_) {
    for (const ProgressLog& log : all)
      if (log.createdAt.toLocalTime().date() == *selectedDay_) shown << log;
  } else {
    shown = all;
  }
  summary_ = TimelineSummary::of(shown);
  if (filter_) {
    QList<ProgressLog> kept;
    for (const ProgressLog& log : shown)
      if (matchesFilter(log, *filter_)) kept << log;
    shown = std::move(kept);
  }
  cardsModel_->setCards(buildCards(shown, plans_));

  // Header.
  periodBar_->render(period_, at, compact, pickerOpen_, isDark_);
  if (pickerOpen_ && !picker_) {
    picker_ = new _InlineRangePicker(period_, at, compact, isDark_, content_);
    connect(picker_, &_InlineRangePicker::applied, this,
            [this](QDate first, QDate last) { setPeriod(TimelinePeriod::custom(first, last)); });
    connect(picker_, &_InlineRangePicker::cancelled, this, [this] {
      pickerOpen_ = false;
      rebuild();
      periodBar_->setFocus(Qt::OtherFocusReason);
    });
    column_->insertWidget(1, picker_);
  } else if (!pickerOpen_ && picker_) {
    // Built fresh each time it opens: it starts from the period then shown.
    picker_->hide();
    picker_->deleteLater();
    picker_ = nullptr;
  }
  const bool strip = period_.dayCount() <= 7 && !pickerOpen_;
  dayStrip_->setVisible(strip);
  if (strip) dayStrip_->render(period_, countsByDay(all, period_), at, selectedDay_, compact, isDark_);
  summaryRow_->render(summary_, filter_, compact, isDark_);
  progress_->setVisible(loading_);

  // Body.
  const TimelineCard* open = openCard();
  const bool showError = !open && error_ && all.isEmpty();
  const bool showCards = !open && !showError && !cardsModel_->cards().isEmpty();
  grid_->setVisible(showCards);
  detail_->setVisible(open != nullptr);
  bool messageShown = false;
  if (open) {
    detailHeader_->render(*open, isDark_, open->category == TimelineCategory::plan && onOpenPlans_);
    detailModel_->setCard(open);
    paint_.view = detailList_;
  } else {
    detailModel_->setCard(nullptr);
    paint_.view = grid_;
    if (showError) {
      messageShown = true;
      showMessage(int(TimelineIcon::cloudOff), *error_, tr("Check your connection, then try again."), tr("Retry"),
                  false, [this] { [[maybe_unused]] auto t = load(); });
    } else if (!showCards && !loading_) {
      messageShown = true;
      if (filter_ || selectedDay_) {
        showMessage(int(TimelineIcon::eventAvailable), tr("Nothing matches"),
                    tr("Clear the filter to see everything in this period."), tr("Clear filter"), false, [this] {
                      filter_.reset();
                      selectedDay_.reset();
                      rebuild();
                    });
      } else {
        const TimelinePeriod previous = period_.shift(-1);
        showMessage(int(TimelineIcon::eventAvailable),
                    QStringLiteral("No activity ") + timelinePeriodPhrase(period_, at),
                    tr("Plans, tasks, decisions and Autopilot runs show up here as they happen."),
                    QStringLiteral("Previous ") + timelineUnitWord(period_.kind), true,
                    [this, previous] { setPeriod(previous); });
      }
    }
  }
  message_->setVisible(messageShown);
  relayout();
  grid_->update();
  detailList_->update();
}

void TimelineOverview::showMessage(int icon, const QString& title, const QString& body, const QString& button,
                                   bool chevron, std::function<void()> action) {
  messageIcon_->setPixmap(timelinePixmap(TimelineIcon(icon), 48, AppTheme::iconMuted(isDark_), devicePixelRatioF()));
  messageTitle_->setText(title);
  messageBody_->setText(body);
  QPalette pal = messageBody_->palette();
  pal.setColor(QPalette::WindowText, AppTheme::muted(isDark_));
  messageBody_->setPalette(pal);
  messageButton_->setText(button);
  messageButton_->setIcon(chevron ? timelineIcon(TimelineIcon::chevronLeft, 16, AppTheme::primary(isDark_)) : QIcon());
  messageAction_ = std::move(action);
}

void TimelineOverview::relayout() {
  const int W = scroll_->viewport()->width();
  const bool compact = isCompact();
  const int side = std::max(compact ? 12 : 20, (W - kMaxContent) / 2);
  column_->setContentsMargins(side, 12, side, 24);
  // A word-wrapped label in a centred layout gets only its one-line hint: give the body
  // its width so it wraps instead of being squeezed.
  messageBody_->setFixedWidth(std::max(120, std::min(360, W - 2 * side)));
  if (!message_->isHidden()) {
    // The message fills what is left of the visible height.
    int header = 12;
    for (QWidget* w : {static_cast<QWidget*>(periodBar_), static_cast<QWidget*>(picker_),
                       static_cast<QWidget*>(dayStrip_), static_cast<QWidget*>(summaryRow_), progressSlot_})
      if (w && !w->isHidden()) header += w->sizeHint().height() + column_->spacing();
    message_->setMinimumHeight(std::max(220, scroll_->viewport()->height() - header - 24));
  }
}

void TimelineOverview::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool wasCompact = property("hvCompact").toBool();
  const bool compact = isCompact();
  setProperty("hvCompact", compact);
  if (wasCompact != compact)
    rebuild();
  else
    relayout();
}

void TimelineOverview::copyEntry(int row) {
  const TimelineDetailRow* r = detailModel_->rowAt(row);
  if (!r || !std::holds_alternative<ProgressLog>(*r)) return;
  QApplication::clipboard()->setText(_DetailDelegate::entryText(std::get<ProgressLog>(*r)));
}

void TimelineOverview::openLink(int row) {
  const TimelineDetailRow* r = detailModel_->rowAt(row);
  if (!r || !std::holds_alternative<ProgressLog>(*r)) return;
  const std::optional<QString> url = firstUrl(std::get<ProgressLog>(*r).content);
  if (!url) return;
  // Only web and mail addresses open: the text comes from outside, and a file: or
  // custom-scheme address would hand it to whatever program claims that scheme.
  const std::optional<QUrl> openable = timelineOpenableUrl(*url);
  if (!openable) {
    hvLog("TimelineOverview") << "link not opened: not an http, https or mailto address";
    return;
  }
  UrlLauncher::instance().open(*openable);
}

}  // namespace hv
