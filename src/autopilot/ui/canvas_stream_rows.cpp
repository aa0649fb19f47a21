#include "autopilot/ui/canvas_stream_rows.h"

#include "autopilot/ui/canvas_icons.h"
#include "autopilot/ui/canvas_widgets.h"
#include "shared/ui/flow_layout.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr int kStreamRowsSide = 12;  // list edge to card
constexpr int kStreamRowsPad = 12;   // card edge to content
constexpr int kCardGap = 10;         // between cards
constexpr int kStreamRowsRadius = 8;

/// One row's share of an iteration card: the card's fill and side borders, its rounded
/// top on the head row and its rounded bottom on the row that ends it.
class CardSegment : public QWidget {
 public:
  CardSegment(bool isDark, bool top, bool bottom, bool live, QWidget* parent)
      : QWidget(parent), isDark_(isDark), top_(top), bottom_(bottom), live_(live) {}

  void setDivider(bool on) {
    if (on == divider_) return;
    divider_ = on;
    update();
  }
  /// Whether the row ends its card, and whether the card is the live one.
  void setShape(bool bottom, bool live) {
    if (bottom == bottom_ && live == live_) return;
    bottom_ = bottom;
    live_ = live;
    if (layout()) layout()->setContentsMargins(contentMargins(top_, bottom_));
    update();
  }
  [[nodiscard]] static QMargins contentMargins(bool top, bool bottom) {
    return {kStreamRowsSide + kStreamRowsPad, top ? 10 : 4, kStreamRowsSide + kStreamRowsPad,
            bottom ? 10 + kCardGap : 4};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int visibleBottom = bottom_ ? height() - kCardGap : height();
    p.setClipRect(QRect(0, 0, width(), visibleBottom));
    const qreal topY = top_ ? 0.5 : -2.0 * kStreamRowsRadius;
    const qreal bottomY = bottom_ ? visibleBottom - 0.5 : height() + 2.0 * kStreamRowsRadius;
    const QRectF card(kStreamRowsSide + 0.5, topY, width() - 2 * kStreamRowsSide - 1.0, bottomY - topY);
    p.setPen(QPen(live_ ? AppTheme::canvasBlue(isDark_) : AppTheme::border(isDark_), 1));
    p.setBrush(AppTheme::cardBg(isDark_));
    p.drawRoundedRect(card, kStreamRowsRadius, kStreamRowsRadius);
    if (divider_) {
      p.setPen(QPen(AppTheme::border(isDark_), 1));
      p.drawLine(QPointF(kStreamRowsSide + 1, height() - 0.5), QPointF(width() - kStreamRowsSide - 1, height() - 0.5));
    }
    if (showsFocusIndicator(this)) {
      p.setPen(QPen(AppTheme::canvasBlue(isDark_), 1.5));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(QRectF(kStreamRowsSide + 3, (top_ ? 3 : 1), width() - 2 * kStreamRowsSide - 6,
                               visibleBottom - (top_ ? 6 : 2)),
                        6, 6);
    }
  }

  bool isDark_;
  bool top_;
  bool bottom_;
  bool live_;
  bool divider_ = false;
};

QLabel* streamRowsPlain(const QString& text, const QColor& color, QWidget* parent, bool wrap = true) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(wrap);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
  return label;
}

QLabel* iconLabel(CanvasIcon icon, int size, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(canvasIcon(icon, size, color));
  label->setFixedSize(size, size);
  return label;
}

/// A row widget that can show a changed row of its kind without being made anew.
class UpdatableRow {
 public:
  virtual ~UpdatableRow() = default;
  /// Shows `row`; false when the change needs a new widget.
  [[nodiscard]] virtual bool apply(const StreamRow& row) = 0;
};

/// The head of an iteration card: tapping it (or Return/Space) opens or folds the card.
/// Its chip, summary, span and place in the card change in place as steps arrive.
class IterationHead : public CardSegment, public UpdatableRow {
 public:
  using Toggle = std::function<void(const QString& iterationKey, bool latest)>;

  IterationHead(const StreamRow& row, bool isDark, Toggle onToggle, QWidget* parent)
      : CardSegment(isDark, true, row.endsCard, row.cardLive, parent),
        onToggle_(std::move(onToggle)),
        key_(row.iterationKey),
        title_(row.title),
        expanded_(row.expanded),
        latest_(row.liveRow) {
    setDivider(row.expanded && !row.endsCard);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setProperty("hvAccessibleRole", static_cast<int>(QAccessible::Button));
    nameFor(row);
    setAccessibleDescription(tr("Opens or folds this iteration"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(contentMargins(true, row.endsCard));
    line->setSpacing(8);
    line->addWidget(
        iconLabel(row.expanded ? CanvasIcon::expandMore : CanvasIcon::chevronRight, 16, AppTheme::muted(isDark), this));
    auto* title = streamRowsPlain(row.title, AppTheme::onBg(isDark), this, false);
    QFont f = title->font();
    f.setWeight(QFont::Medium);
    title->setFont(f);
    line->addWidget(title);
    chip_ = new CanvasChipLabel(row.chip, isDark, this);
    line->addWidget(chip_);
    if (row.expanded) {
      line->addStretch(1);
    } else {
      summary_ = new ElidedText(row.summary, AppTheme::muted(isDark), this);
      line->addWidget(summary_, 1);
    }
    if (!row.span.isEmpty()) {
      span_ = streamRowsPlain(row.span, AppTheme::muted(isDark), this, false);
      line->addWidget(span_);
    }
  }

  bool apply(const StreamRow& row) override {
    if (row.kind != StreamRow::Kind::iterationHead || row.iterationKey != key_ || row.title != title_ ||
        row.expanded != expanded_ || row.span.isEmpty() != (span_ == nullptr))
      return false;
    latest_ = row.liveRow;
    chip_->setChip(row.chip);
    if (summary_ && summary_->fullText() != row.summary) summary_->setFullText(row.summary);
    if (span_ && span_->text() != row.span) span_->setText(row.span);
    setDivider(row.expanded && !row.endsCard);
    setShape(row.endsCard, row.cardLive);
    nameFor(row);
    return true;
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) toggle();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
      toggle();
      return;
    }
    CardSegment::keyPressEvent(event);
  }

 private:
  void toggle() {
    if (onToggle_) onToggle_(key_, latest_);
  }
  void nameFor(const StreamRow& row) {
    const QString name =
        QStringLiteral("%1, %2, %3").arg(row.title, row.chip.text, row.expanded ? tr("open") : tr("closed"));
    if (name != accessibleName()) setAccessibleName(name);
  }

  Toggle onToggle_;
  QString key_;
  QString title_;
  bool expanded_;
  bool latest_;
  CanvasChipLabel* chip_ = nullptr;
  ElidedText* summary_ = nullptr;
  QLabel* span_ = nullptr;
};

/// The dot of a step and the rail under it.
class RailDot : public QWidget {
 public:
  RailDot(StepDot dot, bool isDark, bool lastRow, QWidget* parent)
      : QWidget(parent), dot_(dot), isDark_(isDark), last_(lastRow) {
    setFixedWidth(24);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    placeRing();
  }

  void set(StepDot dot, bool lastRow) {
    if (dot == dot_ && lastRow == last_) return;
    dot_ = dot;
    last_ = lastRow;
    placeRing();
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = AppTheme::canvasTone(dot_.tone, isDark_);
    if (!last_) {
      p.setPen(QPen(AppTheme::border(isDark_), 1));
      p.drawLine(QPointF(12, 24), QPointF(12, height() + 6));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(color, 0.16));
    p.drawEllipse(QRectF(2, 2, 20, 20));
    if (dot_.symbol == StepSymbol::spinner) return;
    const CanvasIcon icon = [&] {
      switch (dot_.symbol) {
        case StepSymbol::close:
          return CanvasIcon::close;
        case StepSymbol::gavel:
          return CanvasIcon::gavel;
        case StepSymbol::play:
          return CanvasIcon::play;
        case StepSymbol::group:
          return CanvasIcon::group;
        case StepSymbol::flag:
          return CanvasIcon::flag;
        default:
          return CanvasIcon::check;
      }
    }();
    p.drawPixmap(6, 6, canvasIcon(icon, 12, color));
  }

 private:
  /// The spinning ring of a running step, over the dot.
  void placeRing() {
    if (dot_.symbol != StepSymbol::spinner) {
      delete ring_;
      ring_ = nullptr;
      return;
    }
    if (!ring_) {
      ring_ = new ProgressRing(this, 12);
      ring_->setStrokeWidth(1.6);
      ring_->setGeometry(6, 6, 12, 12);
      if (isVisible()) ring_->show();
    }
    ring_->setColor(AppTheme::canvasTone(dot_.tone, isDark_));
  }

  StepDot dot_;
  bool isDark_;
  bool last_;
  ProgressRing* ring_ = nullptr;
};

/// One step of an open iteration card. Whether it ends the card and whether it is the
/// live step change in place as later steps arrive.
class StepRow : public CardSegment, public UpdatableRow {
 public:
  StepRow(const StreamRow& row, bool isDark, const StreamRowActions& actions, QWidget* parent)
      : CardSegment(isDark, false, row.endsCard, row.cardLive, parent),
        expandable_(IterationTimeline::stepExpandable(row.step)),
        step_(row.step),
        plan_(row.plan),
        stepExpanded_(row.stepExpanded) {
    const auto& step = row.step;
    const bool failed = step.state == CanvasStepState::failed;
    const auto kind = stepKind(step);
    const QString headline = stepHeadline(step.content);
    const QString detail = stepDetail(step.content);
    if (expandable_) {
      setFocusPolicy(Qt::StrongFocus);
      setCursor(Qt::PointingHandCursor);
      setProperty("hvAccessibleRole", static_cast<int>(QAccessible::Button));
      onToggle_ = [toggle = actions.toggleStep, id = step.logId] {
        if (toggle) toggle(id);
      };
    }
    setAccessibleName(headline);
    if (expandable_) setAccessibleDescription(row.stepExpanded ? tr("Hides the details") : tr("Shows the details"));

    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(contentMargins(false, row.endsCard));
    line->setSpacing(10);
    rail_ = new RailDot(stepDot(step, row.liveRow), isDark, row.endsCard, this);
    line->addWidget(rail_);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    auto* title = streamRowsPlain(
        headline, (kind == StepKind::task && !failed) ? AppTheme::muted(isDark) : AppTheme::onBg(isDark), this);
    QFont f = title->font();
    f.setWeight(kind == StepKind::task ? QFont::Normal : QFont::Medium);
    title->setFont(f);
    first->addWidget(title, 1);
    if (step.logType == QLatin1String("UNATTENDED_DECISION"))
      first->addWidget(new CanvasChipLabel({QStringLiteral("unattended"), CanvasTone::muted}, isDark, this, true));
    first->addWidget(streamRowsPlain(canvasClock(step.createdAt), AppTheme::iconMuted(isDark), this, false), 0,
                     Qt::AlignTop);
    if (expandable_)
      first->addWidget(iconLabel(row.stepExpanded ? CanvasIcon::expandLess : CanvasIcon::expandMore, 14,
                                 AppTheme::iconMuted(isDark), this),
                       0, Qt::AlignTop);
    column->addLayout(first);

    if (row.plan) {
      auto* chips = new QWidget(this);
      auto* flow = new FlowLayout(chips, 6, 4);
      flow->setContentsMargins(0, 0, 0, 0);
      for (const auto& chip : planChips(*row.plan)) flow->addWidget(new CanvasChipLabel(chip, isDark, chips, true));
      const Json plan = *row.plan;
      flow->addWidget(new CanvasLink(tr("View coder log"), isDark, chips, [open = actions.openPlanLog, plan] {
        if (open) open(plan);
      }));
      flow->addWidget(new CanvasLink(tr("Plan"), isDark, chips, [open = actions.openPlan, plan] {
        if (open) open(plan);
      }));
      column->addWidget(chips);
    }
    if (row.stepExpanded && !detail.isEmpty()) {
      auto* text = streamRowsPlain(detail, AppTheme::muted(isDark), this);
      text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
      column->addWidget(text);
    }
    if (failed && (row.stepExpanded || detail.isEmpty())) column->addWidget(new ErrorWell(step.error, isDark, this));
    line->addLayout(column, 1);
  }

  bool apply(const StreamRow& row) override {
    if (row.kind != StreamRow::Kind::step || row.stepExpanded != stepExpanded_ || row.step != step_ ||
        row.plan != plan_)
      return false;
    rail_->set(stepDot(row.step, row.liveRow), row.endsCard);
    setShape(row.endsCard, row.cardLive);
    return true;
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && onToggle_) onToggle_();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
        onToggle_) {
      onToggle_();
      return;
    }
    CardSegment::keyPressEvent(event);
  }

 private:
  bool expandable_;
  RunStep step_;
  std::optional<Json> plan_;
  bool stepExpanded_;
  RailDot* rail_ = nullptr;
  std::function<void()> onToggle_;
};

/// The steps a long log let go: a muted line inside the card they belonged to, or below
/// the cards for whole iterations let go.
QWidget* earlierStepsRow(const StreamRow& row, bool isDark, QWidget* parent) {
  QWidget* w = nullptr;
  QMargins margins;
  if (row.iterationKey.isEmpty()) {
    w = new QWidget(parent);
    margins = {kStreamRowsSide + 4, 4, kStreamRowsSide + 4, kCardGap};
  } else {
    w = new CardSegment(isDark, false, row.endsCard, row.cardLive, parent);
    margins = CardSegment::contentMargins(false, row.endsCard);
    margins.setLeft(margins.left() + 34);  // under the step text, past the rail
  }
  auto* line = new QHBoxLayout(w);
  line->setContentsMargins(margins);
  auto* text = streamRowsPlain(row.text, AppTheme::muted(isDark), w);
  if (row.iterationKey.isEmpty()) text->setAlignment(Qt::AlignHCenter);
  line->addWidget(text, 1);
  w->setAccessibleName(row.text);
  return w;
}

/// A plain bordered card of the stream with a title and a body.
QWidget* streamCard(const QString& title, QWidget* body, bool isDark, QWidget* parent) {
  auto* outer = new QWidget(parent);
  auto* pad = new QVBoxLayout(outer);
  pad->setContentsMargins(kStreamRowsSide, 0, kStreamRowsSide, kCardGap);
  auto* card = new CanvasCard(title, isDark, outer);
  card->addBody(body);
  pad->addWidget(card);
  return outer;
}

QWidget* hintRow(const StreamRow& row, bool isDark, const StreamRowActions& actions, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* column = new QVBoxLayout(w);
  column->setContentsMargins(kStreamRowsSide + 4, 24, kStreamRowsSide + 4, 24);
  column->setSpacing(8);
  if (row.kind == StreamRow::Kind::idleHint) {
    auto* text = streamRowsPlain(row.text, AppTheme::muted(isDark), w);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    auto* start = new QPushButton(QObject::tr("Start autopilot"), w);
    QObject::connect(start, &QPushButton::clicked, w, [start = actions.start] {
      if (start) start();
    });
    column->addWidget(start, 0, Qt::AlignHCenter);
    return w;
  }
  auto* first = new QHBoxLayout;
  first->addStretch(1);
  auto* ring = new ProgressRing(w, 14);
  ring->setColor(AppTheme::canvasBlue(isDark));
  first->addWidget(ring);
  first->addWidget(streamRowsPlain(row.text, AppTheme::onBg(isDark), w, false));
  first->addStretch(1);
  column->addLayout(first);
  auto* description = streamRowsPlain(row.detail, AppTheme::muted(isDark), w);
  description->setAlignment(Qt::AlignHCenter);
  column->addWidget(description);
  auto* reload = new QPushButton(QObject::tr("Reload from the server"), w);
  QObject::connect(reload, &QPushButton::clicked, w, [reload = actions.reload] {
    if (reload) reload();
  });
  column->addWidget(reload, 0, Qt::AlignHCenter);
  return w;
}

}  // namespace

QWidget* makeStreamRowWidget(const StreamRow& row, bool isDark, const StreamRowActions& actions, QWidget* parent) {
  switch (row.kind) {
    case StreamRow::Kind::errorBanner: {
      auto* outer = new QWidget(parent);
      auto* pad = new QVBoxLayout(outer);
      pad->setContentsMargins(kStreamRowsSide, 8, kStreamRowsSide, kCardGap);
      auto* banner = new ErrorBanner(row.text, isDark, outer);
      pad->addWidget(banner);
      return outer;
    }
    case StreamRow::Kind::laneLive:
    case StreamRow::Kind::laneEnded:
    case StreamRow::Kind::laneTurn:
      return actions.laneRow ? actions.laneRow(row, parent) : new QWidget(parent);
    case StreamRow::Kind::iterationHead:
      return new IterationHead(row, isDark, actions.toggleIteration, parent);
    case StreamRow::Kind::step:
      return new StepRow(row, isDark, actions, parent);
    case StreamRow::Kind::summary: {
      auto* body = streamRowsPlain(row.text, AppTheme::muted(isDark), parent);
      body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
      return streamCard(row.title, body, isDark, parent);
    }
    case StreamRow::Kind::milestones: {
      auto* outer = new QWidget(parent);
      auto* pad = new QVBoxLayout(outer);
      pad->setContentsMargins(kStreamRowsSide, 0, kStreamRowsSide, kCardGap);
      if (actions.milestoneBoard) pad->addWidget(actions.milestoneBoard(outer));
      return outer;
    }
    case StreamRow::Kind::idleHint:
    case StreamRow::Kind::workingHint:
      return hintRow(row, isDark, actions, parent);
    case StreamRow::Kind::earlierSteps:
      return earlierStepsRow(row, isDark, parent);
  }
  return new QWidget(parent);
}

bool updateStreamRowWidget(QWidget* widget, const StreamRow& row) {
  auto* updatable = dynamic_cast<UpdatableRow*>(widget);
  return updatable && updatable->apply(row);
}

}  // namespace hv
