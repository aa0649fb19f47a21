#include "vision/ui/timeline_header.h"

#include "shared/ui/flow_layout.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"
#include "vision/timeline_text.h"
#include "vision/ui/timeline_look.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace hv {

namespace {

constexpr std::array kKinds = {TimelinePeriodKind::day, TimelinePeriodKind::week, TimelinePeriodKind::month,
                               TimelinePeriodKind::custom};

QString kindOption(TimelinePeriodKind kind) {
  switch (kind) {
    case TimelinePeriodKind::day:
      return QStringLiteral("Today");
    case TimelinePeriodKind::week:
      return QStringLiteral("This week");
    case TimelinePeriodKind::month:
      return QStringLiteral("This month");
    case TimelinePeriodKind::custom:
      break;
  }
  return QStringLiteral("Custom");
}

QToolButton* stepButton(TimelineIcon icon, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setAutoRaise(true);
  b->setIconSize(QSize(20, 20));
  b->setMinimumSize(32, 32);
  b->setProperty("hvTimelineIcon", static_cast<int>(icon));
  return b;
}

QFont sized(QFont f, double px, int weight) {
  f.setPixelSize(qRound(px));
  f.setWeight(QFont::Weight(weight));
  return f;
}

}  // namespace

// ---- _TimelineButton ---------------------------------------------------------------------

_TimelineButton::_TimelineButton(Look look, QWidget* parent) : QAbstractButton(parent), look_(look) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  // Drawn inside: a segment sits flush in its group's outline, where a ring outside
  // would be cut off by its neighbours.
  setProperty("hvOwnFocus", true);
}

void _TimelineButton::focusInEvent(QFocusEvent* event) {
  QAbstractButton::focusInEvent(event);
  update();
}

void _TimelineButton::focusOutEvent(QFocusEvent* event) {
  QAbstractButton::focusOutEvent(event);
  update();
}

void _TimelineButton::paintFocus(QPainter& p) const {
  if (!showsFocusIndicator(this)) return;
  const FocusRingLook ring = focusRingFor(this);
  const double radius = look_ == Look::chip ? height() / 2.0 : look_ == Look::day ? 10 : 7;
  p.save();
  p.setOpacity(1);
  p.setPen(QPen(ring.color, ring.width));
  p.setBrush(Qt::NoBrush);
  const double inset = ring.width / 2 + 0.5;
  p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
  p.restore();
}

void _TimelineButton::setContent(Content content) {
  const bool resize = content.label != content_.label || content.count != content_.count ||
                      content.caption != content_.caption || content.icon != content_.icon;
  content_ = std::move(content);
  setText(content_.label);
  setAccessibleName(look_ == Look::chip ? content_.count + QLatin1Char(' ') + content_.label : content_.label);
  setProperty("hvAccessibleRole", static_cast<int>(QAccessible::Button));
  setAccessibleSelected(this, content_.selected);
  if (resize) updateGeometry();
  update();
}

QSize _TimelineButton::sizeHint() const {
  const QFontMetrics label(sized(font(), 12, 600));
  switch (look_) {
    case Look::segment:
      return {label.horizontalAdvance(content_.label) + 24 + (content_.icon ? 20 : 0), 32};
    case Look::chip: {
      const QFontMetrics bold(sized(font(), 12, 700));
      return {bold.horizontalAdvance(content_.count) + label.horizontalAdvance(content_.label) + 26 +
                  (content_.icon ? 17 : 0),
              28};
    }
    case Look::day:
      break;
  }
  return {40, 58};
}

QSize _TimelineButton::minimumSizeHint() const { return look_ == Look::day ? QSize(28, 58) : sizeHint(); }

void _TimelineButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void _TimelineButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void _TimelineButton::paintEvent(QPaintEvent*) {
  const bool dark = content_.isDark;
  const QColor primary = AppTheme::primary(dark);
  const QColor outline = AppTheme::border(dark);
  const QColor muted = AppTheme::muted(dark);
  const QColor tone = content_.tone.isValid() ? content_.tone : primary;
  const qreal dpr = devicePixelRatioF();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

  if (look_ == Look::segment) {
    if (content_.selected)
      p.fillRect(rect(), withOpacity(primary, 0.14));
    else if (hovered_)
      p.fillRect(rect(), withOpacity(primary, 0.06));
    const QColor fg = content_.selected ? primary : muted;
    const QFont f = sized(font(), 12, content_.selected ? 600 : 500);
    const int textW = QFontMetrics(f).horizontalAdvance(content_.label);
    int x = (width() - textW - (content_.icon ? 20 : 0)) / 2;
    if (content_.icon) {
      p.drawPixmap(
          QRect(x, (height() - 14) / 2, 14, 14),
          timelinePixmap(TimelineIcon(*content_.icon), 14, content_.selected ? primary : AppTheme::faint(dark), dpr));
      x += 20;
    }
    p.setFont(f);
    p.setPen(fg);
    p.drawText(QRect(x, 0, textW + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, content_.label);
    paintFocus(p);
    return;
  }

  if (look_ == Look::chip) {
    QPainterPath pill;
    pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(pill, content_.selected ? withOpacity(tone, 0.14)
                                       : (hovered_ ? AppTheme::cardHover(dark) : AppTheme::cardBg(dark)));
    p.setPen(QPen(content_.selected ? withOpacity(tone, 0.6) : outline, 0.6));
    p.drawPath(pill);
    int x = 10;
    if (content_.icon) {
      p.drawPixmap(QRect(x, (height() - 13) / 2, 13, 13), timelinePixmap(TimelineIcon(*content_.icon), 13, tone, dpr));
      x += 17;
    }
    const QFont bold = sized(font(), 12, 700);
    p.setFont(bold);
    p.setPen(content_.icon ? tone : AppTheme::onBg(dark));
    const int countW = QFontMetrics(bold).horizontalAdvance(content_.count);
    p.drawText(QRect(x, 0, countW + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, content_.count);
    x += countW + 4;
    p.setFont(sized(font(), 12, 400));
    p.setPen(muted);
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, content_.label);
    paintFocus(p);
    return;
  }

  // A day of the strip.
  if (content_.faded) p.setOpacity(0.45);
  QPainterPath frame;
  frame.addRoundedRect(box, 10, 10);
  p.fillPath(frame, content_.selected
                        ? withOpacity(primary, 0.14)
                        : (hovered_ && !content_.faded ? AppTheme::cardHover(dark) : AppTheme::cardBg(dark)));
  const bool ringed = content_.selected || content_.emphasised;
  p.setPen(QPen(ringed ? primary : outline, ringed ? 1.2 : 0.5));
  p.drawPath(frame);
  p.setFont(sized(font(), 11, 400));
  p.setPen(muted);
  p.drawText(QRect(0, 6, width(), 14), Qt::AlignCenter, content_.caption);
  p.setFont(sized(font(), 15, 600));
  p.setPen(ringed ? primary : AppTheme::onBg(dark));
  p.drawText(QRect(0, 20, width(), 20), Qt::AlignCenter, content_.count);
  const QRectF track(8, height() - 12, width() - 16, 4);
  QPainterPath bar;
  if (content_.bar < 0) {
    bar.addRoundedRect(track, 2, 2);
    p.fillPath(bar, withOpacity(outline, 0.35));
  } else {
    bar.addRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * content_.bar, 4)), 2, 2);
    p.fillPath(bar, withOpacity(primary, 0.85));
  }
  paintFocus(p);
}

// ---- _PeriodBar --------------------------------------------------------------------------

_PeriodBar::_PeriodBar(QWidget* parent) : QWidget(parent) {
  setAccessibleName(tr("Period"));
  auto* row = new FlowLayout(this, 14, 6);
  row->setContentsMargins(0, 0, 0, 0);
  segments_ = new QWidget(this);
  segments_->setObjectName(QStringLiteral("timelineSegments"));
  auto* seg = new QHBoxLayout(segments_);
  seg->setContentsMargins(1, 1, 1, 1);
  seg->setSpacing(0);
  for (TimelinePeriodKind kind : kKinds) {
    if (!segmentButtons_.isEmpty()) {
      auto* sep = new QFrame(segments_);
      sep->setFixedSize(1, 28);
      sep->setObjectName(QStringLiteral("timelineSeparator"));
      seg->addWidget(sep, 0, Qt::AlignVCenter);
    }
    auto* b = new _TimelineButton(_TimelineButton::Look::segment, segments_);
    connect(b, &QAbstractButton::clicked, this, [this, kind] { emit kindChosen(kind); });
    seg->addWidget(b);
    segmentButtons_ << b;
  }
  menuButton_ = new QToolButton(this);
  menuButton_->setToolTip(tr("Change period"));
  menuButton_->setPopupMode(QToolButton::InstantPopup);
  menuButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  menuButton_->setLayoutDirection(Qt::RightToLeft);  // the expand icon after the text
  auto* menu = new QMenu(menuButton_);
  for (TimelinePeriodKind kind : kKinds) {
    QAction* a = menu->addAction(kindOption(kind));
    a->setCheckable(true);
    a->setData(static_cast<int>(kind));
    connect(a, &QAction::triggered, this, [this, kind] { emit kindChosen(kind); });
  }
  menuButton_->setMenu(menu);

  auto* stepper = new QWidget(this);
  auto* steps = new QHBoxLayout(stepper);
  steps->setContentsMargins(0, 0, 0, 0);
  steps->setSpacing(4);
  prev_ = stepButton(TimelineIcon::chevronLeft, stepper);
  next_ = stepButton(TimelineIcon::chevronRight, stepper);
  label_ = new QLabel(stepper);
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignCenter);
  steps->addWidget(prev_);
  steps->addWidget(label_);
  steps->addWidget(next_);
  connect(prev_, &QToolButton::clicked, this, [this] { emit stepped(-1); });
  connect(next_, &QToolButton::clicked, this, [this] { emit stepped(1); });
  row->addWidget(menuButton_);
  row->addWidget(segments_);
  row->addWidget(stepper);
}

void _PeriodBar::render(const TimelinePeriod& period, const QDateTime& now, bool compact, bool pickerOpen,
                        bool isDark) {
  shownKind_ = period.kind;
  const QColor primary = AppTheme::primary(isDark);
  const QColor muted = AppTheme::muted(isDark);
  for (int i = 0; i < segmentButtons_.size(); ++i) {
    const TimelinePeriodKind kind = kKinds[size_t(i)];
    const bool selected = pickerOpen ? kind == TimelinePeriodKind::custom : kind == period.kind;
    segmentButtons_[i]->setContent(
        {.label = kindOption(kind),
         .icon = kind == TimelinePeriodKind::custom ? std::optional<int>(int(TimelineIcon::dateRange)) : std::nullopt,
         .selected = selected,
         .isDark = isDark});
  }
  segments_->setStyleSheet(QStringLiteral("#timelineSegments{border:0.5px solid %1;border-radius:8px;}"
                                          "#timelineSeparator{background:%1;}")
                               .arg(AppTheme::border(isDark).name()));
  segments_->setVisible(!compact);
  menuButton_->setVisible(compact);
  menuButton_->setText(kindOption(period.kind));
  menuButton_->setIcon(timelineIcon(TimelineIcon::expandMore, 18, muted));
  for (QAction* a : menuButton_->menu()->actions()) {
    const bool mine = a->data().toInt() == static_cast<int>(period.kind);
    a->setChecked(mine);
    a->setIcon(mine ? timelineIcon(TimelineIcon::check, 18, primary) : QIcon());
  }
  const QString unit = timelineUnitWord(period.kind);
  prev_->setToolTip(QStringLiteral("Previous ") + unit);
  next_->setToolTip(QStringLiteral("Next ") + unit);
  prev_->setIcon(timelineIcon(TimelineIcon::chevronLeft, 20, AppTheme::onBg(isDark)));
  next_->setIcon(timelineIcon(TimelineIcon::chevronRight, 20, AppTheme::onBg(isDark)));
  next_->setEnabled(!period.isCurrent(now));
  label_->setText(timelinePeriodLabel(period, now));
  QFont f = label_->font();
  f.setPixelSize(14);
  f.setWeight(QFont::DemiBold);
  label_->setFont(f);
  label_->setMinimumWidth(compact ? 0 : 120);
}

QAbstractButton* _PeriodBar::previous() const { return prev_; }
QAbstractButton* _PeriodBar::next() const { return next_; }
_TimelineButton* _PeriodBar::segment(TimelinePeriodKind kind) const { return segmentButtons_.at(int(kind)); }
QString _PeriodBar::label() const { return label_->text(); }

// ---- _DayStrip ---------------------------------------------------------------------------

_DayStrip::_DayStrip(QWidget* parent) : QWidget(parent) {
  setAccessibleName(tr("Days"));
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(6);
}

void _DayStrip::render(const TimelinePeriod& period, const std::vector<std::pair<QDateTime, int>>& counts,
                       const QDateTime& now, const std::optional<QDate>& selected, bool compact, bool isDark) {
  const QList<QDateTime> days = period.days();
  while (tiles_.size() < days.size()) {
    auto* tile = new _TimelineButton(_TimelineButton::Look::day, this);
    const int index = int(tiles_.size());
    connect(tile, &QAbstractButton::clicked, this, [this, index] {
      if (index < dates_.size()) emit dayTapped(dates_.at(index));
    });
    row_->addWidget(tile, 1);
    tiles_ << tile;
  }
  int max = 0;
  for (const auto& [day, c] : counts) max = std::max(max, c);
  dates_.clear();
  const QDate today = now.toLocalTime().date();
  const QLocale c = QLocale::c();
  for (int i = 0; i < tiles_.size(); ++i) {
    _TimelineButton* tile = tiles_[i];
    tile->setVisible(i < days.size());
    if (i >= days.size()) continue;
    const QDateTime day = days.at(i);
    const QDate date = day.date();
    dates_ << date;
    int count = 0;
    for (const auto& [d, n] : counts)
      if (d == day) count = n;
    const bool future = day > now;
    const QString caption = c.toString(date, QStringLiteral("ddd"));
    tile->setContent({.label = c.toString(date, QStringLiteral("dddd, MMM d")),
                      .count = QString::number(date.day()),
                      .caption = compact ? caption.left(1) : caption,
                      .selected = selected == date,
                      .emphasised = date == today,
                      .bar = count == 0 || max == 0 ? -1.0 : std::max(0.12, double(count) / max),
                      .faded = future,
                      .isDark = isDark});
    const QString name = c.toString(date, QStringLiteral("dddd, MMM d"));
    tile->setToolTip(future ? name : name + QStringLiteral(" \u00B7 ") + timelineEvents(count));
    tile->setAccessibleName(tile->toolTip());
    tile->setEnabled(!future);
  }
}

QList<_TimelineButton*> _DayStrip::tiles() const {
  QList<_TimelineButton*> out;
  for (auto* t : tiles_)
    if (!t->isHidden()) out << t;
  return out;
}

// ---- _SummaryRow -------------------------------------------------------------------------

_SummaryRow::_SummaryRow(QWidget* parent) : QWidget(parent) {
  setAccessibleName(tr("Summary"));
  auto* flow = new FlowLayout(this, 6, 6);
  flow->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 6; ++i) {
    auto* chip = new _TimelineButton(_TimelineButton::Look::chip, this);
    const std::optional<TimelineFilter> filter =
        i == 0 ? std::nullopt : std::optional<TimelineFilter>(TimelineFilter(i - 1));
    connect(chip, &QAbstractButton::clicked, this, [this, filter] { emit filterTapped(filter); });
    flow->addWidget(chip);
    chips_ << chip;
  }
}

void _SummaryRow::render(const TimelineSummary& s, std::optional<TimelineFilter> filter, bool compact, bool isDark) {
  Q_UNUSED(compact);
  chips_[0]->setContent({.label = s.total == 1 ? QStringLiteral("event") : QStringLiteral("events"),
                         .count = QString::number(s.total),
                         .selected = !filter,
                         .isDark = isDark});
  struct Row {
    TimelineFilter filter;
    int count;
    QString label;
    TimelineIcon icon;
    TimelineTone tone;
  };
  const Row rows[] = {
      {TimelineFilter::done, s.done, QStringLiteral("done"), TimelineIcon::checkCircle, TimelineTone::green},
      {TimelineFilter::failed, s.failed, QStringLiteral("failed"), TimelineIcon::error, TimelineTone::red},
      {TimelineFilter::plans, s.plans, s.plans == 1 ? QStringLiteral("plan") : QStringLiteral("plans"),
       TimelineIcon::map, TimelineTone::blue},
      {TimelineFilter::autopilot, s.autopilot, QStringLiteral("autopilot"), TimelineIcon::rocketLaunch,
       TimelineTone::blue},
      {TimelineFilter::decisions, s.decisions,
       s.decisions == 1 ? QStringLiteral("decision") : QStringLiteral("decisions"), TimelineIcon::lightBulb,
       TimelineTone::amber},
  };
  for (int i = 0; i < 5; ++i) {
    const Row& r = rows[i];
    _TimelineButton* chip = chips_[i + 1];
    const bool selected = filter == r.filter;
    chip->setContent({.label = r.label,
                      .count = QString::number(r.count),
                      .icon = int(r.icon),
                      .tone = timelineColor(r.tone, isDark),
                      .selected = selected,
                      .isDark = isDark});
    chip->setVisible(r.count > 0 || selected);
  }
}

_TimelineButton* _SummaryRow::chip(std::optional<TimelineFilter> filter) const {
  return chips_.at(filter ? int(*filter) + 1 : 0);
}

}  // namespace hv
