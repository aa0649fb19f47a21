#include "autopilot/ui/plan_board_views.h"

#include "theme/app_theme.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

namespace hv {

namespace {

constexpr int kCardPad = 10;
constexpr int kCardGap = 8;
constexpr int kCardIcon = 13;
constexpr int kChipGap = 4;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 6;
constexpr int kBoxPad = 10;
constexpr int kBoxGap = 10;
constexpr int kClockColumn = 50;
constexpr int kKindColumn = 74;

int chipHeight(const QFont& small) { return QFontMetrics(small).height() + 4; }

void paintChip(QPainter& p, const QRect& r, const CanvasChip& chip, const QFont& small, bool isDark) {
  const QColor color = AppTheme::canvasTone(chip.tone, isDark);
  p.setPen(Qt::NoPen);
  p.setBrush(withOpacity(color, chip.tone == CanvasTone::muted ? 0.18 : 0.14));
  p.drawRoundedRect(QRectF(r), r.height() / 2.0, r.height() / 2.0);
  p.setPen(color);
  p.setFont(small);
  p.drawText(r, Qt::AlignCenter, chip.text);
}

int chipWidth(const CanvasChip& chip, const QFont& small) {
  return QFontMetrics(small).horizontalAdvance(chip.text) + 14;
}

/// The column's icon: a clock, a play arrow, a cross or a check mark.
void paintColumnIcon(QPainter& p, PlanColumn column, const QRectF& r, const QColor& color) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const QRectF b = r.adjusted(1.5, 1.5, -1.5, -1.5);
  const QPointF c = b.center();
  switch (column) {
    case PlanColumn::planned:
      p.drawEllipse(b);
      p.drawLine(c, QPointF(c.x(), b.top() + b.height() * 0.25));
      p.drawLine(c, QPointF(c.x() + b.width() * 0.22, c.y()));
      break;
    case PlanColumn::executing: {
      QPainterPath path;
      path.moveTo(b.left() + b.width() * 0.2, b.top());
      path.lineTo(b.right(), c.y());
      path.lineTo(b.left() + b.width() * 0.2, b.bottom());
      path.closeSubpath();
      p.setBrush(color);
      p.drawPath(path);
      break;
    }
    case PlanColumn::failed:
      p.drawLine(b.topLeft() + QPointF(1, 1), b.bottomRight() - QPointF(1, 1));
      p.drawLine(b.topRight() + QPointF(-1, 1), b.bottomLeft() + QPointF(1, -1));
      break;
    case PlanColumn::verified:
      p.drawPolyline(
          QList<QPointF>{{b.left(), c.y()}, {b.left() + b.width() * 0.38, b.bottom() - 1}, {b.right(), b.top() + 1}});
      break;
  }
  p.restore();
}

QColor textColor(bool isDark) { return AppTheme::onBg(isDark); }

}  // namespace

QStringList boardTextLines(const QString& text, const QFont& font, int width, int maxLines) {
  QStringList out;
  width = std::max(width, 10);
  const QStringList paragraphs = text.split(QLatin1Char('\n'));
  const QFontMetrics fm(font);
  for (qsizetype pi = 0; pi < paragraphs.size(); ++pi) {
    const QString& para = paragraphs[pi];
    if (para.isEmpty()) {
      out << QString();
    } else {
      QTextLayout layout(para, font);
      layout.beginLayout();
      while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        out << para.mid(line.textStart(), line.textLength());
        if (maxLines > 0 && out.size() > maxLines) break;
      }
      layout.endLayout();
    }
    if (maxLines > 0 && out.size() > maxLines) break;
  }
  if (maxLines > 0 && out.size() > maxLines) {
    out = out.mid(0, maxLines);
    const QString last = out.back().trimmed() + QChar(0x2026);
    out.back() = fm.horizontalAdvance(last) <= width ? last : fm.elidedText(last, Qt::ElideRight, width);
  }
  return out;
}

// --- PlanColumnView ----------------------------------------------------------------------

PlanColumnView::PlanColumnView(PlanColumn column, bool isDark, QWidget* parent)
    : QWidget(parent), column_(column), isDark_(isDark) {
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(planColumnHeader(column).toLower() + tr(" plans"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QFont PlanColumnView::titleFont() const {
  QFont f = font();
  f.setWeight(QFont::Medium);
  return f;
}

QFont PlanColumnView::smallFont() const {
  QFont f = font();
  f.setPointSizeF(f.pointSizeF() * 0.85);
  return f;
}

QStringList PlanColumnView::buttons(int index) const { return buttonLabels(cards_[index].canRedo); }

QStringList PlanColumnView::buttonLabels(bool canRedo) {
  QStringList out{tr("Details"), tr("Coder log")};
  if (canRedo) out << tr("Redo plan");
  return out;
}

void PlanColumnView::setPlans(const QList<Json>& plans) {
  // A refresh mostly brings the same plans: a card whose record did not change is kept.
  bool same = plans.size() == cards_.size();
  for (qsizetype i = 0; same && i < plans.size(); ++i) same = plans[i] == cards_[i].plan;
  if (same) return;
  QList<Card> next;
  next.reserve(plans.size());
  for (qsizetype i = 0; i < plans.size(); ++i) {
    const Json& plan = plans[i];
    if (i < cards_.size() && cards_[i].plan == plan) {
      next.push_back(cards_[i]);
      continue;
    }
    next.push_back(
        {plan, planTitleText(plan), planCardChips(plan, column_), planCardFailure(plan), planCanRedo(plan, column_)});
  }
  cards_ = std::move(next);
  current_ = std::clamp(current_, 0, std::max(0, int(cards_.size()) - 1));
  laidOutWidth_ = -1;
  relayout();
  update();
  announcePaintedItems(this);
}

PlanColumnView::Layout PlanColumnView::layoutCard(const Card& card, int width) {
  ++layoutsMade_;
  Layout l;
  l.width = width;
  const int inner = std::max(40, width - 2 * kCardPad);
  const QFont title = titleFont(), small = smallFont();
  const QFontMetrics tm(title);
  int y = kCardPad;
  l.titleLines = boardTextLines(card.title, title, inner - kCardIcon - 6, 3);
  l.titleRect = QRect(kCardPad + kCardIcon + 6, y, inner - kCardIcon - 6, int(l.titleLines.size()) * tm.lineSpacing());
  y += l.titleRect.height() + 6;
  const int ch = chipHeight(small);
  int x = kCardPad;
  for (const CanvasChip& chip : card.chips) {
    const int w = std::min(chipWidth(chip, small), inner);
    if (x > kCardPad && x + w > kCardPad + inner) {
      x = kCardPad;
      y += ch + kChipGap;
    }
    l.chipRects.push_back(QRect(x, y, w, ch));
    x += w + kChipGap;
  }
  y += ch + 6;
  if (!card.failure.isEmpty()) {
    l.failureTop = y;
    l.failureLines = boardTextLines(card.failure, small, inner, 3);
    y += 6 + int(l.failureLines.size()) * QFontMetrics(small).lineSpacing() + 6;
  }
  x = kCardPad;
  const QFontMetrics sm(small);
  for (const QString& label : buttonLabels(card.canRedo)) {
    const int w = sm.horizontalAdvance(label) + 22;
    if (x > kCardPad && x + w > kCardPad + inner) {
      x = kCardPad;
      y += kButtonHeight + kButtonGap;
    }
    l.buttonRects.push_back(QRect(x, y, w, kButtonHeight));
    x += w + kButtonGap;
  }
  y += kButtonHeight + kCardPad;
  l.height = y;
  return l;
}

void PlanColumnView::relayout() {
  const int width = std::max(this->width(), 120);
  if (width == laidOutWidth_ && layouts_.size() == cards_.size()) return;
  laidOutWidth_ = width;
  layouts_.clear();
  tops_.clear();
  QHash<QString, std::pair<Json, Layout>> cache;
  int y = 0;
  for (const Card& card : cards_) {
    const QString key = planIdOf(card.plan) + QLatin1Char('\x1f') + card.title;
    const auto hit = cache_.constFind(key);
    Layout l = hit != cache_.cend() && hit->first == card.plan && hit->second.width == width ? hit->second
                                                                                             : layoutCard(card, width);
    cache.insert(key, {card.plan, l});
    tops_.push_back(y);
    y += l.height + kCardGap;
    layouts_.push_back(std::move(l));
  }
  cache_ = std::move(cache);
  contentHeight_ = std::max(0, y - kCardGap);
  setFixedHeight(std::max(contentHeight_, 1));
}

QSize PlanColumnView::sizeHint() const { return {240, std::max(contentHeight_, 1)}; }

QRect PlanColumnView::cardRect(int index) const {
  if (index < 0 || index >= layouts_.size()) return {};
  return QRect(0, tops_[index], width(), layouts_[index].height);
}

QRect PlanColumnView::titleRect(int index) const {
  if (index < 0 || index >= layouts_.size()) return {};
  return layouts_[index].titleRect.translated(0, tops_[index]);
}

QRect PlanColumnView::buttonRect(int index, int button) const {
  if (index < 0 || index >= layouts_.size() || button < 0 || button >= layouts_[index].buttonRects.size()) return {};
  return layouts_[index].buttonRects[button].translated(0, tops_[index]);
}

void PlanColumnView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

int PlanColumnView::cardAt(const QPoint& pos) const {
  const auto it = std::upper_bound(tops_.cbegin(), tops_.cend(), pos.y());
  const int index = int(it - tops_.cbegin()) - 1;
  if (index < 0 || !cardRect(index).contains(pos)) return -1;
  return index;
}

void PlanColumnView::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRect exposed = event->rect();
  const auto first = std::upper_bound(tops_.cbegin(), tops_.cend(), exposed.top());
  for (int i = std::max(0, int(first - tops_.cbegin()) - 1); i < cards_.size(); ++i) {
    if (tops_[i] > exposed.bottom()) break;
    paintCard(p, i);
  }
}

void PlanColumnView::paintCard(QPainter& p, int index) const {
  const Card& card = cards_[index];
  const Layout& l = layouts_[index];
  const QPoint at(0, tops_[index]);
  const QColor tone = AppTheme::canvasTone(planColumnTone(column_), isDark_);
  const QRectF box = QRectF(cardRect(index)).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(column_ == PlanColumn::executing ? AppTheme::canvasBlue(isDark_) : AppTheme::border(isDark_), 1));
  p.setBrush(AppTheme::cardBg(isDark_));
  p.drawRoundedRect(box, 8, 8);
  const QFont title = titleFont(), small = smallFont();
  const QFontMetrics tm(title), sm(small);
  paintColumnIcon(p, column_,
                  QRectF(kCardPad, at.y() + l.titleRect.top() + (tm.height() - kCardIcon) / 2.0, kCardIcon, kCardIcon),
                  tone);
  p.setFont(title);
  p.setPen(textColor(isDark_));
  for (qsizetype i = 0; i < l.titleLines.size(); ++i)
    p.drawText(QPoint(l.titleRect.left(), at.y() + l.titleRect.top() + int(i) * tm.lineSpacing() + tm.ascent()),
               l.titleLines[i]);
  for (qsizetype i = 0; i < l.chipRects.size(); ++i)
    paintChip(p, l.chipRects[i].translated(at), card.chips[i], small, isDark_);
  if (l.failureTop >= 0) {
    p.setPen(QPen(AppTheme::border(isDark_), 1));
    p.drawLine(QPointF(kCardPad, at.y() + l.failureTop + 0.5),
               QPointF(width() - kCardPad, at.y() + l.failureTop + 0.5));
    p.setFont(small);
    p.setPen(column_ == PlanColumn::failed ? textColor(isDark_) : AppTheme::muted(isDark_));
    for (qsizetype i = 0; i < l.failureLines.size(); ++i)
      p.drawText(QPoint(kCardPad, at.y() + l.failureTop + 6 + int(i) * sm.lineSpacing() + sm.ascent()),
                 l.failureLines[i]);
  }
  const QStringList labels = buttons(index);
  const QColor blue = AppTheme::canvasBlue(isDark_);
  for (qsizetype i = 0; i < l.buttonRects.size(); ++i) {
    const QRectF r = QRectF(l.buttonRects[i].translated(at)).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool primary = i == 0 && column_ == PlanColumn::failed;
    p.setPen(QPen(primary ? blue : AppTheme::border(isDark_), 1));
    p.setBrush(primary ? blue : QColor(Qt::transparent));
    p.drawRoundedRect(r, 6, 6);
    if (hasFocus() && index == current_ && i == currentButton_) {
      p.setPen(QPen(blue, 2));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(r.adjusted(-2, -2, 2, 2), 7, 7);
    }
    p.setFont(small);
    p.setPen(primary ? AppTheme::cardBg(isDark_) : textColor(isDark_));
    p.drawText(r, Qt::AlignCenter, labels[i]);
  }
}

void PlanColumnView::press(int index, int button) {
  if (index < 0 || index >= cards_.size()) return;
  const Json plan = cards_[index].plan;
  switch (button) {
    case 0:
      emit drill(plan);
      break;
    case 1:
      emit openLog(plan);
      break;
    case 2:
      if (cards_[index].canRedo) emit redo(plan);
      break;
    default:
      break;
  }
}

void PlanColumnView::mousePressEvent(QMouseEvent* event) {
  pressedCard_ = event->button() == Qt::LeftButton ? cardAt(event->position().toPoint()) : -1;
}

void PlanColumnView::mouseReleaseEvent(QMouseEvent* event) {
  const int index = std::exchange(pressedCard_, -1);
  const QPoint pos = event->position().toPoint();
  if (event->button() != Qt::LeftButton || index < 0 || cardAt(pos) != index) return;
  if (titleRect(index).contains(pos)) {
    moveCurrent(index, 0);
    press(index, 0);
    return;
  }
  for (int b = 0; b < layouts_[index].buttonRects.size(); ++b)
    if (buttonRect(index, b).contains(pos)) {
      moveCurrent(index, b);
      press(index, b);
      return;
    }
}

void PlanColumnView::moveCurrent(int index, int button) {
  if (cards_.isEmpty()) return;
  current_ = std::clamp(index, 0, int(cards_.size()) - 1);
  currentButton_ = std::clamp(button, 0, int(buttons(current_).size()) - 1);
  update();
  emit currentMoved(cardRect(current_));
  announcePaintedItems(this, current_);
}

void PlanColumnView::keyPressEvent(QKeyEvent* event) {
  if (cards_.isEmpty()) return QWidget::keyPressEvent(event);
  switch (event->key()) {
    case Qt::Key_Up:
      if (current_ > 0) moveCurrent(current_ - 1, currentButton_);
      return;
    case Qt::Key_Down:
      if (current_ + 1 < cards_.size()) moveCurrent(current_ + 1, currentButton_);
      return;
    case Qt::Key_Left:
      moveCurrent(current_, currentButton_ - 1);
      return;
    case Qt::Key_Right:
      moveCurrent(current_, currentButton_ + 1);
      return;
    case Qt::Key_Home:
      moveCurrent(0, 0);
      return;
    case Qt::Key_End:
      moveCurrent(int(cards_.size()) - 1, 0);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      press(current_, currentButton_);
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void PlanColumnView::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (!cards_.isEmpty()) emit currentMoved(cardRect(current_));
  update();
}

void PlanColumnView::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

PaintedItem PlanColumnView::accessibleItem(int index) const {
  PaintedItem out;
  if (index < 0 || index >= cards_.size()) return out;
  out.name = cards_[index].title;
  QStringList parts;
  for (const CanvasChip& c : cards_[index].chips) parts << c.text;
  if (!cards_[index].failure.isEmpty()) parts << cards_[index].failure;
  out.description = parts.join(QStringLiteral(" · "));
  out.rect = cardRect(index);
  out.current = index == current_;
  out.actions = buttons(index);
  return out;
}

void PlanColumnView::doAccessibleItemAction(int index, const QString& action) {
  if (index < 0 || index >= cards_.size()) return;
  const int b = int(buttons(index).indexOf(action));
  press(index, b < 0 ? 0 : b);
}

// --- PlanAttemptsView --------------------------------------------------------------------

PlanAttemptsView::PlanAttemptsView(bool isDark, QWidget* parent) : QWidget(parent), isDark_(isDark) {
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(tr("Execution attempts"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QFont PlanAttemptsView::smallFont() const {
  QFont f = font();
  f.setPointSizeF(f.pointSizeF() * 0.88);
  return f;
}

void PlanAttemptsView::setAttempts(QList<PlanAttempt> attempts, const RunState& run) {
  boxes_.clear();
  rows_.clear();
  const int total = int(attempts.size());
  for (int i = total - 1; i >= 0; --i) {
    const PlanAttempt& a = attempts[i];
    Box box{planAttemptTitle(a, total), planAttemptOutcome(a, i == total - 1, run),
            planAttemptMeta(a),         int(rows_.size()),
            int(a.steps.size()),        {}};
    for (const RunStep& step : a.steps)
      rows_.push_back({stepClock(step.createdAt),
                       planKindLabel(step),
                       planLogText(step),
                       step.state == CanvasStepState::failed,
                       {},
                       {}});
    boxes_.push_back(std::move(box));
  }
  current_ = rows_.isEmpty() ? -1 : 0;
  laidOutWidth_ = -1;
  relayout();
  update();
  announcePaintedItems(this);
}

void PlanAttemptsView::relayout() {
  const int width = std::max(this->width(), 200);
  if (width == laidOutWidth_) return;
  laidOutWidth_ = width;
  const QFont f = font(), small = smallFont();
  const QFontMetrics fm(f);
  const int textWidth = width - 2 * kBoxPad - kClockColumn - kKindColumn;
  int y = 0;
  for (Box& box : boxes_) {
    const int top = y;
    y += kBoxPad + std::max(fm.height(), chipHeight(small)) + 8;
    for (int r = box.firstRow; r < box.firstRow + box.rowCount; ++r) {
      Row& row = rows_[r];
      row.lines = boardTextLines(row.text, f, textWidth);
      const int h = int(row.lines.size()) * fm.lineSpacing();
      row.rect = QRect(kBoxPad, y, width - 2 * kBoxPad, h);
      y += h + (r + 1 < box.firstRow + box.rowCount ? 4 : 0);
    }
    y += kBoxPad;
    box.rect = QRect(0, top, width, y - top);
    y += kBoxGap;
  }
  contentHeight_ = std::max(0, y - kBoxGap);
  setFixedHeight(std::max(contentHeight_, 1));
}

QSize PlanAttemptsView::sizeHint() const { return {400, std::max(contentHeight_, 1)}; }

void PlanAttemptsView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void PlanAttemptsView::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRect exposed = event->rect();
  const QFont f = font(), small = smallFont();
  QFont medium = f;
  medium.setWeight(QFont::Medium);
  const QFontMetrics fm(f), sm(small);
  for (const Box& box : boxes_) {
    if (box.rect.bottom() < exposed.top()) continue;
    if (box.rect.top() > exposed.bottom()) break;
    p.setPen(QPen(AppTheme::border(isDark_), 1));
    p.setBrush(AppTheme::codeBg(isDark_));
    p.drawRoundedRect(QRectF(box.rect).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const int headTop = box.rect.top() + kBoxPad;
    const int headH = std::max(fm.height(), chipHeight(small));
    p.setFont(medium);
    p.setPen(textColor(isDark_));
    const int titleW = QFontMetrics(medium).horizontalAdvance(box.title);
    p.drawText(QRect(kBoxPad, headTop, titleW + 2, headH), Qt::AlignLeft | Qt::AlignVCenter, box.title);
    const QRect chipR(kBoxPad + titleW + 8, headTop + (headH - chipHeight(small)) / 2, chipWidth(box.outcome, small),
                      chipHeight(small));
    paintChip(p, chipR, box.outcome, small, isDark_);
    p.setFont(small);
    p.setPen(AppTheme::muted(isDark_));
    p.drawText(QRect(chipR.right() + 8, headTop, box.rect.width() - chipR.right() - 8 - kBoxPad, headH),
               Qt::AlignRight | Qt::AlignVCenter, sm.elidedText(box.meta, Qt::ElideLeft, box.rect.width() / 2));
    for (int r = box.firstRow; r < box.firstRow + box.rowCount; ++r) {
      const Row& row = rows_[r];
      if (row.rect.bottom() < exposed.top()) continue;
      if (row.rect.top() > exposed.bottom()) break;
      if (r == current_ && hasFocus()) {
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::cardHover(isDark_));
        p.drawRoundedRect(QRectF(row.rect).adjusted(-4, -1, 4, 1), 4, 4);
      }
      p.setFont(small);
      p.setPen(AppTheme::iconMuted(isDark_));
      p.drawText(QPoint(row.rect.left(), row.rect.top() + fm.ascent()), row.clock);
      QFont kind = small;
      kind.setWeight(QFont::Medium);
      p.setFont(kind);
      p.setPen(AppTheme::canvasTone(row.kind.tone, isDark_));
      p.drawText(QPoint(row.rect.left() + kClockColumn, row.rect.top() + fm.ascent()),
                 QFontMetrics(kind).elidedText(row.kind.text, Qt::ElideRight, kKindColumn - 6));
      p.setFont(f);
      p.setPen(row.failed ? textColor(isDark_) : AppTheme::muted(isDark_));
      for (qsizetype i = 0; i < row.lines.size(); ++i)
        p.drawText(QPoint(row.rect.left() + kClockColumn + kKindColumn,
                          row.rect.top() + int(i) * fm.lineSpacing() + fm.ascent()),
                   row.lines[i]);
    }
  }
}

int PlanAttemptsView::rowAt(const QPoint& pos) const {
  for (int i = 0; i < rows_.size(); ++i)
    if (rows_[i].rect.adjusted(0, -2, 0, 2).contains(pos)) return i;
  return -1;
}

void PlanAttemptsView::mousePressEvent(QMouseEvent* event) {
  const int row = rowAt(event->position().toPoint());
  if (row < 0) return QWidget::mousePressEvent(event);
  current_ = row;
  setFocus(Qt::MouseFocusReason);
  update();
}

void PlanAttemptsView::copyCurrent() const {
  if (current_ < 0 || current_ >= rows_.size()) return;
  if (auto* clipboard = QApplication::clipboard()) clipboard->setText(rows_[current_].text);
}

void PlanAttemptsView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    copyCurrent();
    return;
  }
  if (rows_.isEmpty()) return QWidget::keyPressEvent(event);
  int next = current_;
  switch (event->key()) {
    case Qt::Key_Up:
      next = std::max(0, current_ - 1);
      break;
    case Qt::Key_Down:
      next = std::min(int(rows_.size()) - 1, current_ + 1);
      break;
    case Qt::Key_Home:
      next = 0;
      break;
    case Qt::Key_End:
      next = int(rows_.size()) - 1;
      break;
    default:
      return QWidget::keyPressEvent(event);
  }
  current_ = next;
  update();
  emit currentMoved(rows_[current_].rect);
  announcePaintedItems(this, current_);
}

void PlanAttemptsView::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (current_ >= 0 && current_ < rows_.size()) emit currentMoved(rows_[current_].rect);
  update();
}

void PlanAttemptsView::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

PaintedItem PlanAttemptsView::accessibleItem(int index) const {
  PaintedItem out;
  if (index < 0 || index >= rows_.size()) return out;
  out.name = rows_[index].kind.text + QStringLiteral(": ") + rows_[index].text;
  out.description = rows_[index].clock;
  out.rect = rows_[index].rect;
  out.current = index == current_;
  out.actions = {QStringLiteral("Copy")};
  return out;
}

void PlanAttemptsView::doAccessibleItemAction(int index, const QString&) {
  if (index < 0 || index >= rows_.size()) return;
  current_ = index;
  copyCurrent();
}

}  // namespace hv
