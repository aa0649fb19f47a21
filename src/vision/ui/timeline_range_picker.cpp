#include "vision/ui/timeline_range_picker.h"

#include "shared/ui/flow_layout.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"
#include "vision/ui/timeline_look.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr int kCell = 34;
constexpr int kCellWidth = 40;
constexpr int kCircle = 30;

}  // namespace

// ---- _MonthGrid --------------------------------------------------------------------------

_MonthGrid::_MonthGrid(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setProperty("hvOwnFocus", true);  // the day cursor carries the ring
  prev_ = new QToolButton(this);
  next_ = new QToolButton(this);
  for (QToolButton* b : {prev_, next_}) {
    b->setAutoRaise(true);
    b->setFixedSize(28, 28);
    b->setIconSize(QSize(18, 18));
  }
  prev_->setToolTip(tr("Previous month"));
  next_->setToolTip(tr("Next month"));
  title_ = new QLabel(this);
  title_->setAlignment(Qt::AlignCenter);
  title_->setTextFormat(Qt::PlainText);
  connect(prev_, &QToolButton::clicked, this, &_MonthGrid::previousMonth);
  connect(next_, &QToolButton::clicked, this, &_MonthGrid::nextMonth);
}

void _MonthGrid::render(Input input) {
  in_ = std::move(input);
  if (!cursor_.isValid() || cursor_.year() != in_.month.year() || cursor_.month() != in_.month.month())
    cursor_ =
        in_.rangeStart && in_.rangeStart->month() == in_.month.month() && in_.rangeStart->year() == in_.month.year()
            ? *in_.rangeStart
            : in_.month;
  const QColor fg = AppTheme::onBg(in_.isDark);
  prev_->setIcon(timelineIcon(TimelineIcon::chevronLeft, 18, fg));
  next_->setIcon(timelineIcon(TimelineIcon::chevronRight, 18, fg));
  prev_->setVisible(in_.previous);
  next_->setVisible(in_.next);
  title_->setText(QLocale::c().toString(in_.month, QStringLiteral("MMMM yyyy")));
  QFont f = title_->font();
  f.setPixelSize(14);
  f.setWeight(QFont::DemiBold);
  title_->setFont(f);
  const int w = 7 * kCellWidth;
  prev_->move(0, 2);
  next_->move(w - 28, 2);
  title_->setGeometry(30, 2, w - 60, 28);
  setAccessibleName(title());
  updateGeometry();
  update();
}

QString _MonthGrid::title() const { return title_->text(); }

int _MonthGrid::firstColumn() const { return in_.month.dayOfWeek() % 7; }

QSize _MonthGrid::sizeHint() const {
  const int rows = (firstColumn() + in_.month.daysInMonth() + 6) / 7;
  return {7 * kCellWidth, gridTop() + rows * kCell};
}

QRect _MonthGrid::cellRect(const QDate& date) const {
  if (!in_.month.isValid() || date.year() != in_.month.year() || date.month() != in_.month.month()) return {};
  const int index = firstColumn() + date.day() - 1;
  return {(index % 7) * kCellWidth, gridTop() + (index / 7) * kCell, kCellWidth, kCell};
}

QDate _MonthGrid::dateAt(const QPoint& point) const {
  if (point.y() < gridTop() || point.x() < 0 || point.x() >= 7 * kCellWidth) return {};
  const int index = ((point.y() - gridTop()) / kCell) * 7 + point.x() / kCellWidth;
  const int day = index - firstColumn() + 1;
  if (day < 1 || day > in_.month.daysInMonth()) return {};
  return in_.month.addDays(day - 1);
}

void _MonthGrid::paintEvent(QPaintEvent*) {
  if (!in_.month.isValid()) return;
  const bool dark = in_.isDark;
  const QColor primary = AppTheme::primary(dark);
  const QColor muted = AppTheme::muted(dark);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QFont small = font();
  small.setPixelSize(11);
  p.setFont(small);
  p.setPen(muted);
  const QLocale c = QLocale::c();
  for (int j = 0; j < 7; ++j) {
    // 2023-01-01 was a Sunday.
    const QString letter = c.toString(QDate(2023, 1, 1 + j), QStringLiteral("ddd")).left(1);
    p.drawText(QRect(j * kCellWidth, 36, kCellWidth, 20), Qt::AlignCenter, letter);
  }
  const bool both = in_.rangeStart && in_.rangeEnd;
  for (int day = 1; day <= in_.month.daysInMonth(); ++day) {
    const QDate x = in_.month.addDays(day - 1);
    const QRect cell = cellRect(x);
    const bool future = x > in_.today;
    const bool isStart = in_.rangeStart == x;
    const bool isEnd = in_.rangeEnd == x;
    const bool endpoint = isStart || isEnd;
    const bool inRange = both && x >= *in_.rangeStart && x <= *in_.rangeEnd;
    const bool today = x == in_.today;
    if (inRange && !(isStart && isEnd)) {
      const int half = kCellWidth / 2;
      const int left = isStart ? cell.left() + half : cell.left();
      const int right = isEnd ? cell.right() + 1 - half : cell.right() + 1;
      p.fillRect(QRect(left, cell.top() + 3, right - left, kCell - 6), withOpacity(primary, 0.12));
    }
    const QRectF circle(cell.center().x() - kCircle / 2.0 + 0.5, cell.center().y() - kCircle / 2.0 + 0.5, kCircle,
                        kCircle);
    if (endpoint) {
      p.setPen(Qt::NoPen);
      p.setBrush(primary);
      p.drawEllipse(circle);
    } else if (today) {
      p.setPen(QPen(primary, 1.2));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(circle);
    }
    if (x == cursor_ && showsFocusIndicator(this)) {
      const FocusRingLook ring = focusRingFor(this);
      p.setPen(QPen(ring.color, ring.width));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(circle.adjusted(-2, -2, 2, 2));
    }
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(endpoint || today ? QFont::Bold : QFont::Medium);
    p.setFont(f);
    QColor fg = endpoint ? AppTheme::palette(dark).onPrimary : AppTheme::onBg(dark);
    if (future) fg = withOpacity(muted, 0.4);
    p.setPen(fg);
    p.drawText(cell, Qt::AlignCenter, QString::number(day));
  }
}

void _MonthGrid::mouseReleaseEvent(QMouseEvent* event) {
  const QDate d = dateAt(event->position().toPoint());
  if (event->button() != Qt::LeftButton || !d.isValid() || d > in_.today) return;
  cursor_ = d;
  emit dayTapped(d);
}

void _MonthGrid::keyPressEvent(QKeyEvent* event) {
  int step = 0;
  switch (event->key()) {
    case Qt::Key_Left:
      step = -1;
      break;
    case Qt::Key_Right:
      step = 1;
      break;
    case Qt::Key_Up:
      step = -7;
      break;
    case Qt::Key_Down:
      step = 7;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (cursor_.isValid() && cursor_ <= in_.today) emit dayTapped(cursor_);
      return;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  const QDate to = cursor_.addDays(step);
  if (to.month() == in_.month.month() && to.year() == in_.month.year()) {
    cursor_ = to;
    setAccessibleName(title() + QStringLiteral(", ") + QLocale::c().toString(cursor_, QStringLiteral("dddd, MMM d")));
    update();
  }
}

void _MonthGrid::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

// ---- _InlineRangePicker ------------------------------------------------------------------

_InlineRangePicker::_InlineRangePicker(const TimelinePeriod& period, const QDateTime& now, bool compact, bool isDark,
                                       QWidget* parent)
    : QFrame(parent), selection_(period, now), compact_(compact), isDark_(isDark) {
  setAccessibleName(tr("Custom range"));
  setObjectName(QStringLiteral("timelineRangePicker"));
  setStyleSheet(QStringLiteral("#timelineRangePicker{background:%1;border:1px solid %2;border-radius:12px;}")
                    .arg(AppTheme::cardBg(isDark).name(), AppTheme::border(isDark).name()));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(10);

  auto* presetBox = new QWidget(this);
  auto* presetRow = new QHBoxLayout(presetBox);
  presetRow->setContentsMargins(0, 0, 0, 0);
  presetRow->setSpacing(6);
  presetRow->addStretch(1);
  for (const auto& [n, label] : {std::pair{7, "Last 7 days"}, std::pair{14, "Last 14 days"},
                                 std::pair{30, "Last 30 days"}, std::pair{90, "Last 90 days"}}) {
    auto* b = new QPushButton(QString::fromLatin1(label), presetBox);
    b->setProperty("hvRole", QStringLiteral("chip"));
    QFont f = b->font();
    f.setPixelSize(12);
    b->setFont(f);
    connect(b, &QPushButton::clicked, this, [this, n = n] {
      const auto [first, last] = selection_.preset(n);
      emit applied(first, last);
    });
    presetRow->addWidget(b);
    presets_ << b;
  }
  presetRow->addStretch(1);
  column->addWidget(presetBox);

  auto* gridRow = new QHBoxLayout;
  gridRow->setSpacing(24);
  gridRow->addStretch(1);
  first_ = new _MonthGrid(this);
  second_ = new _MonthGrid(this);
  gridRow->addWidget(first_);
  gridRow->addWidget(second_);
  gridRow->addStretch(1);
  column->addLayout(gridRow);
  for (_MonthGrid* g : {first_, second_}) {
    connect(g, &_MonthGrid::dayTapped, this, &_InlineRangePicker::tap);
    connect(g, &_MonthGrid::previousMonth, this, [this] {
      selection_.stepMonth(-1);
      refresh();
    });
    connect(g, &_MonthGrid::nextMonth, this, [this] {
      selection_.stepMonth(1);
      refresh();
    });
  }

  auto* actions = new QHBoxLayout;
  status_ = new QLabel(this);
  status_->setTextFormat(Qt::PlainText);
  QFont sf = status_->font();
  sf.setPixelSize(13);
  status_->setFont(sf);
  QPalette pal = status_->palette();
  pal.setColor(QPalette::WindowText, AppTheme::muted(isDark));
  status_->setPalette(pal);
  cancel_ = new QPushButton(tr("Cancel"), this);
  cancel_->setProperty("hvRole", QStringLiteral("text"));
  apply_ = new QPushButton(tr("Apply"), this);
  apply_->setProperty("hvRole", QStringLiteral("filled"));
  actions->addWidget(status_, 1);
  actions->addWidget(cancel_);
  actions->addWidget(apply_);
  column->addLayout(actions);
  connect(cancel_, &QPushButton::clicked, this, &_InlineRangePicker::cancelled);
  connect(apply_, &QPushButton::clicked, this, [this] {
    if (!selection_.canApply()) return;
    const auto [first, last] = selection_.applied();
    emit applied(first, last);
  });
  // Tab order: presets, grids, then the actions.
  refresh();
}

void _InlineRangePicker::tap(const QDate& day) {
  selection_.tap(day);
  refresh();
}

QString _InlineRangePicker::statusText() const { return status_->text(); }

void _InlineRangePicker::refresh() {
  const QDate last = selection_.month();
  const std::optional<QDate> end = selection_.end() ? selection_.end() : selection_.start();
  if (compact_) {
    first_->hide();
    second_->render({.month = last,
                     .today = selection_.today(),
                     .rangeStart = selection_.start(),
                     .rangeEnd = end,
                     .isDark = isDark_,
                     .previous = true,
                     .next = selection_.canForward()});
  } else {
    first_->render({.month = last.addMonths(-1),
                    .today = selection_.today(),
                    .rangeStart = selection_.start(),
                    .rangeEnd = end,
                    .isDark = isDark_,
                    .previous = true,
                    .next = false});
    second_->render({.month = last,
                     .today = selection_.today(),
                     .rangeStart = selection_.start(),
                     .rangeEnd = end,
                     .isDark = isDark_,
                     .previous = false,
                     .next = selection_.canForward()});
  }
  status_->setText(selection_.status());
  apply_->setEnabled(selection_.canApply());
}

}  // namespace hv
