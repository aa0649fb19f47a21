#include "plans/ui/plan_board_view.h"

#include "shared/ui/glyph_icons.h"
#include "theme/app_theme.h"

#include <QAccessible>
#include <QApplication>
#include <QDateTime>
#include <QDrag>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace hv {

namespace {

constexpr int kLabelHeight = 26;
constexpr int kMilestoneHeight = 28;
constexpr int kDeadSummaryHeight = 34;
constexpr int kDeadRowHeight = 26;
constexpr int kBlockSpacing = 10;
constexpr int kSmallGap = 8;
/// Card pictures kept at most (about a few screens' worth); past it they are all dropped.
constexpr int kMaxPictures = 240;
/// How often the spinners turn while a send or an approval is in flight.
constexpr int kSpinnerMs = 60;

QColor planBoardViewWithAlpha(QColor c, qreal a) {
  c.setAlphaF(a);
  return c;
}

QString controlName(CardControl c) {
  switch (c) {
    case CardControl::none:
      return {};
    case CardControl::open:
      return QObject::tr("Open plan");
    case CardControl::execute:
      return QObject::tr("Ask code-agent");
    case CardControl::monitor:
      return QObject::tr("Open Task Monitor");
    case CardControl::reject:
      return QObject::tr("Reject");
    case CardControl::approve:
      return QObject::tr("Approve");
    case CardControl::remove:
      return QObject::tr("Delete plan");
  }
  return {};
}

}  // namespace

PlanBoardView::PlanBoardView(QWidget* parent)
    : QAbstractScrollArea(parent), spinner_(new QTimer(this)), pulse_(new QTimer(this)) {
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setProperty("hvOwnFocus", true);  // the focused control carries the ring
  setProperty("hvAccessibleRole", static_cast<int>(QAccessible::List));
  setAccessibleName(tr("Plans"));
  fonts_ = PlanCardFonts::from(font());
  spinner_->setInterval(kSpinnerMs);
  pulse_->setInterval(kSpinnerMs);
  pulseStart_ = QDateTime::currentMSecsSinceEpoch();
  connect(pulse_, &QTimer::timeout, this, [this] {
    // Only the running cards repaint.
    const int scroll = verticalScrollBar()->value();
    for (const Item& it : items_) {
      if (it.kind != ItemKind::card) continue;
      const auto c = cache_.constFind(planOf(it).projectPlanId);
      if (c != cache_.constEnd() && pulses(c->layout)) viewport()->update(it.rect.translated(0, -scroll));
    }
  });
  connect(spinner_, &QTimer::timeout, this, [this] {
    spinnerAngle_ = (spinnerAngle_ + 30) % 360;
    viewport()->update();
  });
}

bool PlanBoardView::isDark() const { return AppTheme::isDark(this); }

qreal PlanBoardView::pulseOpacity() const {
  // 0.3 to 1.0 and back, 900 ms each way, eased in and out.
  constexpr qint64 kHalf = 900;
  const qint64 t = (QDateTime::currentMSecsSinceEpoch() - pulseStart_) % (2 * kHalf);
  const qreal x = qreal(t < kHalf ? t : 2 * kHalf - t) / kHalf;
  const qreal eased = x < 0.5 ? 2 * x * x : 1 - 2 * (1 - x) * (1 - x);
  return 0.3 + 0.7 * eased;
}

void PlanBoardView::setBlocks(QList<plans::BoardBlock> blocks, QHash<QString, int> logCounts) {
  // Remember what had the focus, to put it back on the same plan after the refresh.
  std::optional<std::pair<QString, CardControl>> focused;
  if (focus_ >= 0 && focus_ < targets_.size()) {
    const Item& it = items_[targets_[focus_].item];
    if (it.kind == ItemKind::card) focused = std::pair(planOf(it).projectPlanId, targets_[focus_].control);
  }
  blocks_ = std::move(blocks);
  logCounts_ = std::move(logCounts);
  hovered_.reset();
  pressed_.reset();
  laidOutWidth_ = -1;
  relayout();
  focus_ = targets_.isEmpty() ? -1 : std::min<int>(std::max(focus_, 0), int(targets_.size()) - 1);
  if (focused) {
    for (int i = 0; i < targets_.size(); ++i) {
      const Item& it = items_[targets_[i].item];
      if (it.kind == ItemKind::card && targets_[i].control == focused->second &&
          planOf(it).projectPlanId == focused->first) {
        focus_ = i;
        break;
      }
    }
  }
  viewport()->update();
}

void PlanBoardView::setSending(QSet<QString> planIds) {
  if (planIds == sending_) return;
  sending_ = std::move(planIds);
  syncSpinner();
  viewport()->update();
}

void PlanBoardView::setBusy(QSet<QString> planIds) {
  if (planIds == busy_) return;
  busy_ = std::move(planIds);
  syncSpinner();
  viewport()->update();
}

void PlanBoardView::syncSpinner() {
  wantsSpinner_ = !sending_.isEmpty() || !busy_.isEmpty();
  syncTimers();
}

void PlanBoardView::syncTimers() {
  const bool shown = isVisible();
  for (const auto& [timer, wanted] : {std::pair{spinner_, wantsSpinner_}, std::pair{pulse_, wantsPulse_}}) {
    if (wanted && shown && !timer->isActive()) timer->start();
    if (!(wanted && shown)) timer->stop();
  }
}

bool PlanBoardView::isAnimating() const { return spinner_->isActive() || pulse_->isActive(); }

void PlanBoardView::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  syncTimers();
}

void PlanBoardView::hideEvent(QHideEvent* event) {
  QAbstractScrollArea::hideEvent(event);
  syncTimers();
}

const ProjectPlan& PlanBoardView::planOf(const Item& item) const {
  const auto& block = blocks_[item.block];
  return item.kind == ItemKind::card ? block.cards[item.index].plan : block.dead[item.index];
}

const _WsPlanCardLayout& PlanBoardView::cardLayout(const ProjectPlan& plan, int width) {
  const int logs = logCounts_.value(plan.projectPlanId);
  auto it = cache_.find(plan.projectPlanId);
  if (it != cache_.end() && it->layout.width == width && it->logCount == logs && it->plan == plan) return it->layout;
  ++layoutsBuilt_;
  CachedCard entry{plan, logs, layoutPlanCard(plan, logs, width, fonts_)};
  return cache_.insert(plan.projectPlanId, std::move(entry))->layout;
}

void PlanBoardView::paintCard(QPainter& p, const ProjectPlan& plan, QPoint at, const PlanCardPaint& look) {
  auto it = cache_.find(plan.projectPlanId);
  if (it == cache_.end()) return;
  const bool atRest = look.hovered == CardControl::none && look.focused == CardControl::none && !look.sending &&
                      !look.busy && !look.dragging && !pulses(it->layout);
  if (!atRest) return paintPlanCard(p, at, plan, it->layout, fonts_, look);
  // A card at rest is painted once into a picture; scrolling then only copies pictures.
  const qreal dpr = devicePixelRatioF();
  const quint64 key = (quint64(look.number) << 8) | (look.isDark ? 1 : 0) | (quint64(dpr * 4) << 1);
  if (it->picture.isNull() || it->pictureKey != key) {
    if (it->picture.isNull() && ++pictures_ > kMaxPictures) {
      for (auto& c : cache_) c.picture = QPixmap();
      pictures_ = 1;
    }
    QPixmap pix(QSize(it->layout.width, it->layout.height + 3) * dpr);
    pix.setDevicePixelRatio(dpr);
    pix.fill(Qt::transparent);
    QPainter pp(&pix);
    paintPlanCard(pp, QPoint(0, 0), plan, it->layout, fonts_, look);
    pp.end();
    it->picture = pix;
    it->pictureKey = key;
  }
  p.drawPixmap(at, it->picture);
}

void PlanBoardView::relayout() {
  const int width = viewport()->width();
  laidOutWidth_ = width;
  columns_ = plans::columnCount(width);
  const int inner = std::max(80, width - 2 * kMargin);
  const int cardW = std::max(60, (inner - (columns_ - 1) * kGap) / columns_);
  items_.clear();
  targets_.clear();
  QSet<QString> live;
  int y = kMargin;
  for (int b = 0; b < blocks_.size(); ++b) {
    const auto& block = blocks_[b];
    switch (block.kind) {
      case plans::BoardBlock::Kind::section:
        items_ << Item{ItemKind::label, b, 0, QRect(kMargin, y, inner, kLabelHeight)};
        y += kLabelHeight + 4;
        break;
      case plans::BoardBlock::Kind::milestone:
        items_ << Item{ItemKind::milestone, b, 0, QRect(kMargin, y, inner, kMilestoneHeight)};
        y += kMilestoneHeight + 4;
        break;
      case plans::BoardBlock::Kind::cards: {
        QList<int> bottoms(columns_, y);
        for (int i = 0; i < block.cards.size(); ++i) {
          const ProjectPlan& plan = block.cards[i].plan;
          live.insert(plan.projectPlanId);
          const int column = plans::columnOf(i, columns_);
          const auto& layout = cardLayout(plan, cardW);
          const QRect r(kMargin + column * (cardW + kGap), bottoms[column], cardW, layout.height);
          bottoms[column] = r.bottom() + 1 + kGap;
          items_ << Item{ItemKind::card, b, i, r};
          for (const CardControl c : layout.controls()) targets_ << Target{int(items_.size()) - 1, c};
        }
        y = *std::max_element(bottoms.begin(), bottoms.end()) - kGap + kBlockSpacing;
        break;
      }
      case plans::BoardBlock::Kind::dead: {
        items_ << Item{ItemKind::deadSummary, b, 0, QRect(kMargin, y, inner, kDeadSummaryHeight)};
        targets_ << Target{int(items_.size()) - 1, CardControl::none};
        y += kDeadSummaryHeight + 4;
        if (expandedDead_.contains(block.key)) {
          for (int i = 0; i < block.dead.size(); ++i) {
            items_ << Item{ItemKind::deadRow, b, i, QRect(kMargin + 8, y, inner - 16, kDeadRowHeight)};
            y += kDeadRowHeight;
          }
          y += 4;
        }
        y += kBlockSpacing - 4;
        break;
      }
    }
    if (block.gapAfter) y += kSmallGap;
  }
  bool anyPulse = false;
  for (const Item& it : items_)
    if (it.kind == ItemKind::card) {
      const auto c = cache_.constFind(planOf(it).projectPlanId);
      anyPulse = anyPulse || (c != cache_.constEnd() && pulses(c->layout));
    }
  wantsPulse_ = anyPulse;
  syncTimers();
  // Plans that left the board leave the cache too.
  for (auto it = cache_.begin(); it != cache_.end();) it = live.contains(it.key()) ? std::next(it) : cache_.erase(it);
  contentHeight_ = y + kMargin;
  verticalScrollBar()->setRange(0, std::max(0, contentHeight_ - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(40);
  if (focus_ >= targets_.size()) focus_ = int(targets_.size()) - 1;
}

QList<PlanBoardView::PlacedCard> PlanBoardView::placedCards() const {
  QList<PlacedCard> out;
  for (const Item& it : items_) {
    if (it.kind != ItemKind::card) continue;
    const auto& card = blocks_[it.block].cards[it.index];
    out << PlacedCard{card.plan.projectPlanId, card.number, plans::columnOf(it.index, columns_), it.rect};
  }
  return out;
}

int PlanBoardView::itemOfCard(const QString& planId) const {
  for (int i = 0; i < items_.size(); ++i)
    if (items_[i].kind == ItemKind::card && planOf(items_[i]).projectPlanId == planId) return i;
  return -1;
}

QRect PlanBoardView::controlRect(const QString& planId, CardControl control) const {
  const int i = itemOfCard(planId);
  if (i < 0) return {};
  const auto it = cache_.constFind(planId);
  if (it == cache_.constEnd()) return {};
  const QRect r = it->layout.rectOf(control);
  if (r.isEmpty()) return {};
  return r.translated(items_[i].rect.topLeft() - QPoint(0, verticalScrollBar()->value()));
}

QRect PlanBoardView::deadToggleRect(const QString& key) const {
  for (const Item& it : items_)
    if (it.kind == ItemKind::deadSummary && blocks_[it.block].key == key)
      return it.rect.translated(0, -verticalScrollBar()->value());
  return {};
}

QStringList PlanBoardView::captions() const {
  QStringList out;
  for (const Item& it : items_) {
    const auto& block = blocks_[it.block];
    switch (it.kind) {
      case ItemKind::label:
        out << block.text;
        break;
      case ItemKind::milestone:
        out << QStringLiteral("Milestone: ") + block.text +
                   (block.deadCount > 0 ? QStringLiteral(" [%1 archived]").arg(block.deadCount) : QString());
        break;
      case ItemKind::deadSummary:
        out << plans::deadSummary(block.dead);
        break;
      case ItemKind::deadRow:
        out << QStringLiteral("  ") + block.dead[it.index].title;
        break;
      case ItemKind::card:
        break;
    }
  }
  return out;
}

QRect PlanBoardView::targetRect(const Target& t) const {
  const Item& it = items_[t.item];
  if (it.kind != ItemKind::card) return it.rect;
  const auto c = cache_.constFind(planOf(it).projectPlanId);
  if (c == cache_.constEnd()) return {};
  return c->layout.rectOf(t.control).translated(it.rect.topLeft());
}

std::optional<PlanBoardView::Target> PlanBoardView::targetAt(const QPoint& viewportPoint) const {
  const QPoint p = viewportPoint + QPoint(0, verticalScrollBar()->value());
  for (int i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    if (!it.rect.contains(p)) continue;
    if (it.kind == ItemKind::deadSummary) return Target{i, CardControl::none};
    if (it.kind != ItemKind::card) return std::nullopt;
    const auto c = cache_.constFind(planOf(it).projectPlanId);
    if (c == cache_.constEnd()) return std::nullopt;
    const CardControl control = c->layout.controlAt(p - it.rect.topLeft());
    if (control == CardControl::none) return Target{i, CardControl::open};  // the whole card answers
    return Target{i, control};
  }
  return std::nullopt;
}

void PlanBoardView::activate(const Target& t) {
  const Item& it = items_[t.item];
  if (it.kind == ItemKind::deadSummary) {
    const QString key = blocks_[it.block].key;
    if (!expandedDead_.remove(key)) expandedDead_.insert(key);
    relayout();
    viewport()->update();
    return;
  }
  if (it.kind != ItemKind::card) return;
  const QString id = planOf(it).projectPlanId;
  switch (t.control) {
    case CardControl::open:
      emit openRequested(id);
      break;
    case CardControl::execute:
      if (!sending_.contains(id)) emit executeRequested(id);
      break;
    case CardControl::monitor:
      emit monitorRequested(id);
      break;
    case CardControl::approve:
      if (!busy_.contains(id)) emit approveRequested(id);
      break;
    case CardControl::reject:
      if (!busy_.contains(id)) emit rejectRequested(id);
      break;
    case CardControl::remove:
      emit deleteRequested(id);
      break;
    case CardControl::none:
      break;
  }
}

void PlanBoardView::press(const QString& planId, CardControl control) {
  const int i = itemOfCard(planId);
  if (i < 0) return;
  activate(Target{i, control});
}

int PlanBoardView::itemOfAccessibleCard(int index) const {
  int seen = 0;
  for (int i = 0; i < items_.size(); ++i) {
    if (items_[i].kind != ItemKind::card) continue;
    if (seen++ == index) return i;
  }
  return -1;
}

int PlanBoardView::accessibleItemCount() const {
  return int(std::count_if(items_.cbegin(), items_.cend(), [](const Item& it) { return it.kind == ItemKind::card; }));
}

PaintedItem PlanBoardView::accessibleItem(int index) const {
  PaintedItem item;
  const int at = itemOfAccessibleCard(index);
  if (at < 0) return item;
  const Item& it = items_[at];
  const auto& card = blocks_[it.block].cards[it.index];
  item.name = QStringLiteral("%1. %2").arg(QString::number(card.number), card.plan.title);
  item.description = plans::statusBadge(card.plan.status).label;
  item.rect = it.rect.translated(viewport()->pos() - QPoint(0, verticalScrollBar()->value()));
  item.current = focus_ >= 0 && focus_ < targets_.size() && targets_[focus_].item == at;
  for (const Target& t : targets_)
    if (t.item == at && t.control != CardControl::none) item.actions << controlName(t.control);
  return item;
}

void PlanBoardView::doAccessibleItemAction(int index, const QString& action) {
  const int at = itemOfAccessibleCard(index);
  if (at < 0) return;
  for (const Target& t : targets_) {
    if (t.item == at && t.control != CardControl::none && controlName(t.control) == action) {
      activate(t);
      return;
    }
  }
}

QString PlanBoardView::focusedText() const {
  if (focus_ < 0 || focus_ >= targets_.size()) return {};
  const Target& t = targets_[focus_];
  const Item& it = items_[t.item];
  if (it.kind == ItemKind::deadSummary) {
    const auto& block = blocks_[it.block];
    return (expandedDead_.contains(block.key) ? tr("Hide dead plans: ") : tr("Show dead plans: ")) +
           plans::deadSummary(block.dead);
  }
  const auto& card = blocks_[it.block].cards[it.index];
  const QString where =
      QStringLiteral("%1. %2, %3")
          .arg(QString::number(card.number), card.plan.title, plans::statusBadge(card.plan.status).label);
  return t.control == CardControl::open ? where : controlName(t.control) + QStringLiteral(" — ") + where;
}

void PlanBoardView::setFocusTarget(int index) {
  if (index < 0 || index >= targets_.size()) return;
  focus_ = index;
  keyboardFocus_ = true;
  ensureVisible(targetRect(targets_[index]));
  // Screen readers hear the focused control through the board's description.
  setAccessibleDescription(focusedText());
  if (hasFocus()) {
    QAccessibleEvent ev(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&ev);
  }
  if (const Item& it = items_[targets_[index].item]; it.kind == ItemKind::card) {
    int card = 0;
    for (int i = 0; i < targets_[index].item; ++i) card += items_[i].kind == ItemKind::card ? 1 : 0;
    announcePaintedItems(this, card);
  }
  viewport()->update();
}

void PlanBoardView::ensureVisible(const QRect& r) {
  if (r.isEmpty()) return;
  QScrollBar* bar = verticalScrollBar();
  const int h = viewport()->height();
  if (r.top() < bar->value() + kMargin) {
    bar->setValue(r.top() - kMargin);
  } else if (r.bottom() > bar->value() + h - kMargin) {
    bar->setValue(std::min(r.top() - kMargin, r.bottom() - h + kMargin));
  }
}

// ---- Painting -----------------------------------------------------------------------------

void PlanBoardView::paintEvent(QPaintEvent* event) {
  if (laidOutWidth_ != viewport()->width()) relayout();
  QPainter p(viewport());
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = isDark();
  const int scroll = verticalScrollBar()->value();
  const QRect visible = event->rect().translated(0, scroll);
  const std::optional<Target> focusT = (keyboardFocus_ && hasFocus() && focus_ >= 0 && focus_ < targets_.size())
                                           ? std::optional(targets_[focus_])
                                           : std::nullopt;
  p.translate(0, -scroll);
  for (int i = 0; i < items_.size(); ++i) {
    const Item& it = items_[i];
    if (!it.rect.intersects(visible)) continue;
    const auto& block = blocks_[it.block];
    switch (it.kind) {
      case ItemKind::label: {
        const QColor c = toneColor(block.tone, dark);
        const QRect icon(it.rect.left(), it.rect.center().y() - 7, 14, 14);
        if (block.icon == plans::SectionIcon::sparkle) {
          p.drawPixmap(icon, planGlyph(GlyphIcon::Sparkle, 14, c));
        } else if (block.icon == plans::SectionIcon::map) {
          p.drawPixmap(icon, planGlyph(GlyphIcon::Map, 14, c));
        } else {
          paintBoardMark(p, BoardMark::inbox, QRectF(icon), c);
        }
        p.setFont(fonts_.smallBold);
        p.setPen(c);
        const int tw = QFontMetrics(fonts_.smallBold).horizontalAdvance(block.text);
        p.drawText(QRect(icon.right() + 7, it.rect.top(), tw + 2, it.rect.height()), Qt::AlignVCenter, block.text);
        p.setPen(QPen(AppTheme::border(dark), 1));
        const int lx = icon.right() + 7 + tw + 10;
        if (lx < it.rect.right()) p.drawLine(lx, it.rect.center().y(), it.rect.right(), it.rect.center().y());
        break;
      }
      case ItemKind::milestone: {
        const QColor c = AppTheme::primary(dark);
        paintBoardMark(p, BoardMark::flag, QRectF(it.rect.left(), it.rect.center().y() - 7, 14, 14), c);
        int right = it.rect.right();
        if (block.deadCount > 0) {
          const QString chip = QStringLiteral("%1 archived").arg(block.deadCount);
          const int w = QFontMetrics(fonts_.small).horizontalAdvance(chip) + 14;
          const QRect r(right - w + 1, it.rect.center().y() - 9, w, 18);
          p.setPen(Qt::NoPen);
          p.setBrush(planBoardViewWithAlpha(AppTheme::muted(dark), 0.15));
          p.drawRoundedRect(QRectF(r), 9, 9);
          p.setPen(AppTheme::muted(dark));
          p.setFont(fonts_.small);
          p.drawText(r, Qt::AlignCenter, chip);
          right = r.left() - 8;
        }
        QFont f = fonts_.title;
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(c);
        const QRect tr(it.rect.left() + 20, it.rect.top(), right - it.rect.left() - 20, it.rect.height());
        p.drawText(tr, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(f).elidedText(QStringLiteral("Milestone: ") + block.text, Qt::ElideRight, tr.width()));
        break;
      }
      case ItemKind::card: {
        const auto& card = block.cards[it.index];
        const auto c = cache_.constFind(card.plan.projectPlanId);
        if (c == cache_.constEnd()) break;
        PlanCardPaint look;
        look.isDark = dark;
        look.number = card.number;
        look.hovered = hovered_ && hovered_->item == i ? hovered_->control : CardControl::none;
        look.focused = focusT && focusT->item == i ? focusT->control : CardControl::none;
        look.sending = sending_.contains(card.plan.projectPlanId);
        look.busy = busy_.contains(card.plan.projectPlanId);
        look.spinnerAngle = spinnerAngle_;
        look.dragging = dragging_ == card.plan.projectPlanId;
        look.pulse = pulseOpacity();
        paintCard(p, card.plan, it.rect.topLeft(), look);
        break;
      }
      case ItemKind::deadSummary: {
        const bool open = expandedDead_.contains(block.key);
        const bool hover = hovered_ && hovered_->item == i;
        p.setPen(QPen(AppTheme::border(dark), 1));
        p.setBrush(planBoardViewWithAlpha(AppTheme::muted(dark), hover ? 0.12 : 0.06));
        p.drawRoundedRect(QRectF(it.rect).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        paintBoardMark(p, open ? BoardMark::chevronUp : BoardMark::chevronDown,
                       QRectF(it.rect.left() + 8, it.rect.center().y() - 8, 16, 16), AppTheme::muted(dark));
        p.setFont(fonts_.small);
        p.setPen(AppTheme::muted(dark));
        const QRect tr = it.rect.adjusted(30, 0, -8, 0);
        p.drawText(tr, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(fonts_.small).elidedText(plans::deadSummary(block.dead), Qt::ElideRight, tr.width()));
        if (focusT && focusT->item == i) {
          p.setBrush(Qt::NoBrush);
          p.setPen(QPen(AppTheme::primary(dark), 2));
          p.drawRoundedRect(QRectF(it.rect).adjusted(1, 1, -1, -1), 8, 8);
        }
        break;
      }
      case ItemKind::deadRow: {
        const ProjectPlan& plan = block.dead[it.index];
        p.setFont(fonts_.body);
        p.setPen(AppTheme::muted(dark));
        p.drawText(QRect(it.rect.left(), it.rect.top(), 24, it.rect.height()), Qt::AlignCenter,
                   plans::deadEmoji(plan.status));
        const int chipW = QFontMetrics(fonts_.small).horizontalAdvance(plan.status) + 14;
        const QRect chip(it.rect.right() - chipW + 1, it.rect.center().y() - 9, chipW, 18);
        const QRect tr(it.rect.left() + 30, it.rect.top(), chip.left() - it.rect.left() - 38, it.rect.height());
        p.drawText(tr, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(fonts_.body).elidedText(plan.title, Qt::ElideRight, tr.width()));
        p.setPen(Qt::NoPen);
        p.setBrush(planBoardViewWithAlpha(AppTheme::muted(dark), 0.15));
        p.drawRoundedRect(QRectF(chip), 9, 9);
        p.setPen(AppTheme::muted(dark));
        p.setFont(fonts_.small);
        p.drawText(chip, Qt::AlignCenter, plan.status);
        break;
      }
    }
  }
}

void PlanBoardView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  if (viewport()->width() != laidOutWidth_) relayout();
  verticalScrollBar()->setRange(0, std::max(0, contentHeight_ - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
}

void PlanBoardView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    fonts_ = PlanCardFonts::from(font());
    cache_.clear();
    laidOutWidth_ = -1;
    relayout();
  }
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    for (auto& c : cache_) c.picture = QPixmap();  // a new theme repaints every card
    pictures_ = 0;
    viewport()->update();
  }
  QAbstractScrollArea::changeEvent(event);
}

// ---- Mouse --------------------------------------------------------------------------------

void PlanBoardView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  pressed_ = targetAt(event->position().toPoint());
  pressPos_ = event->position().toPoint();
  keyboardFocus_ = false;
  if (pressed_) {
    for (int i = 0; i < targets_.size(); ++i)
      if (targets_[i].item == pressed_->item && targets_[i].control == pressed_->control) focus_ = i;
  }
  viewport()->update();
}

void PlanBoardView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if ((event->buttons() & Qt::LeftButton) && pressed_ &&
      (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance()) {
    const Item& it = items_[pressed_->item];
    const bool fromButton = pressed_->control != CardControl::open && pressed_->control != CardControl::monitor;
    if (it.kind == ItemKind::card && !fromButton) {
      const Item item = it;
      pressed_.reset();
      startDrag(item);
      return;
    }
  }
  const auto t = targetAt(pos);
  const bool changed =
      t.has_value() != hovered_.has_value() || (t && (t->item != hovered_->item || t->control != hovered_->control));
  if (changed) {
    hovered_ = t;
    viewport()->setCursor(t ? Qt::PointingHandCursor : Qt::ArrowCursor);
    viewport()->update();
  }
}

void PlanBoardView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
  const auto t = targetAt(event->position().toPoint());
  const auto pressed = pressed_;
  pressed_.reset();
  if (pressed && t && t->item == pressed->item && t->control == pressed->control) activate(*t);
}

void PlanBoardView::leaveEvent(QEvent* event) {
  hovered_.reset();
  viewport()->update();
  QAbstractScrollArea::leaveEvent(event);
}

void PlanBoardView::startDrag(const Item& item) {
  const ProjectPlan plan = planOf(item);
  auto* drag = new QDrag(this);
  drag->setMimeData(planDragData(plan));
  const QPixmap pill = planDragPill(plan.title, isDark(), fonts_.body, devicePixelRatioF());
  drag->setPixmap(pill);
  drag->setHotSpot(QPoint(16, int(pill.height() / pill.devicePixelRatio() / 2)));
  // The card stays in place, faded, while it travels.
  dragging_ = plan.projectPlanId;
  viewport()->update();
  drag->exec(Qt::CopyAction);
  dragging_.clear();
  viewport()->update();
}

// ---- Keyboard -----------------------------------------------------------------------------

bool PlanBoardView::focusNextPrevChild(bool next) {
  // Tab walks the board's controls before it leaves the board.
  if (hasFocus()) {
    // The first Tab after a click or a window switch shows the ring where it is.
    const int to = keyboardFocus_ ? focus_ + (next ? 1 : -1) : std::max(0, focus_);
    if (to >= 0 && to < targets_.size()) {
      setFocusTarget(to);
      return true;
    }
  }
  return QAbstractScrollArea::focusNextPrevChild(next);
}

void PlanBoardView::keyPressEvent(QKeyEvent* event) {
  if (targets_.isEmpty()) return QAbstractScrollArea::keyPressEvent(event);
  const auto isPrimary = [this](int i) {
    return targets_[i].control == CardControl::open || targets_[i].control == CardControl::none;
  };
  const auto step = [&](int dir) {
    for (int i = focus_ + dir; i >= 0 && i < targets_.size(); i += dir)
      if (isPrimary(i)) return setFocusTarget(i);
  };
  switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Right:
      step(1);
      return;
    case Qt::Key_Up:
    case Qt::Key_Left:
      step(-1);
      return;
    case Qt::Key_Home:
      setFocusTarget(0);
      return;
    case Qt::Key_End:
      setFocusTarget(int(targets_.size()) - 1);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (focus_ >= 0 && focus_ < targets_.size()) activate(targets_[focus_]);
      return;
    default:
      break;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void PlanBoardView::focusInEvent(QFocusEvent* event) {
  if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
      event->reason() == Qt::ShortcutFocusReason) {
    if (!targets_.isEmpty()) {
      setFocusTarget(event->reason() == Qt::BacktabFocusReason ? int(targets_.size()) - 1 : std::max(0, focus_));
    }
  }
  viewport()->update();
  QAbstractScrollArea::focusInEvent(event);
}

void PlanBoardView::focusOutEvent(QFocusEvent* event) {
  viewport()->update();
  QAbstractScrollArea::focusOutEvent(event);
}

}  // namespace hv
