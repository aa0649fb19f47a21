#include "projects/ui/project_masonry_view.h"

#include "shared/ui/glyph_icons.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>

namespace hv {

namespace {

constexpr int kPadding = 12;
constexpr int kCardHeightOneLine = 46;
constexpr int kCardHeightTwoLines = 64;
constexpr int kMasonryViewRadius = 10;
constexpr int kMasonryViewIcon = 18;
constexpr int kDot = 7;

QColor mix(const QColor& a, const QColor& b, qreal t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

}  // namespace

ProjectMasonryView::ProjectMasonryView(bool isDark, QWidget* parent)
    : QAbstractScrollArea(parent), isDark_(isDark), highlightAnimation_(new QVariantAnimation(this)) {
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  setProperty("hvOwnFocus", true);  // the current card carries the ring
  setProperty("hvAccessibleRole", static_cast<int>(QAccessible::List));
  setAccessibleName(tr("Projects"));
  highlightAnimation_->setDuration(kHighlightMs);
  highlightAnimation_->setStartValue(0.0);
  highlightAnimation_->setEndValue(1.0);
  connect(highlightAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    highlightProgress_ = v.toReal();
    viewport()->update();
  });
}

QColor ProjectMasonryView::statusColor(const QString& status, bool isDark) {
  if (status == QLatin1String("active")) return AppTheme::success(isDark);
  if (status == QLatin1String("paused")) return AppTheme::warning(isDark);
  return AppTheme::faint(isDark);
}

int ProjectMasonryView::columnCount(int width) { return std::max(1, width / kColumnWidth); }

QList<int> ProjectMasonryView::columnsOf(int count, int columns) {
  QList<int> out;
  out.reserve(count);
  for (int i = 0; i < count; ++i) out << i % std::max(1, columns);
  return out;
}

void ProjectMasonryView::setItems(QList<ProjectCardItem> items) {
  if (items == items_) return;
  items_ = std::move(items);
  if (current_ >= items_.size()) current_ = items_.isEmpty() ? -1 : 0;
  hovered_ = pressed_ = -1;
  laidOutWidth_ = -1;
  relayout();
  viewport()->update();
}

void ProjectMasonryView::setHighlighted(const QString& projectId) {
  if (projectId == highlighted_) return;
  previousHighlighted_ = highlighted_;
  highlighted_ = projectId;
  highlightAnimation_->stop();
  highlightProgress_ = 0;
  highlightAnimation_->start();
}

void ProjectMasonryView::setDark(bool isDark) {
  isDark_ = isDark;
  iconCache_.clear();
  viewport()->update();
}

QRect ProjectMasonryView::cardRect(int index) const {
  return index >= 0 && index < rects_.size() ? rects_[index] : QRect();
}

void ProjectMasonryView::relayout() {
  const int width = viewport()->width();
  if (width == laidOutWidth_) return;
  laidOutWidth_ = width;
  columns_ = columnCount(width);
  const int columnWidth = std::max(1, (width - kGap * (columns_ - 1)) / columns_);
  QList<int> heights(columns_, 0);
  rects_.clear();
  rects_.reserve(items_.size());
  columnCards_ = QList<QList<int>>(columns_);
  for (int i = 0; i < items_.size(); ++i) {
    const int column = i % columns_;
    const int height = items_[i].description.isEmpty() ? kCardHeightOneLine : kCardHeightTwoLines;
    rects_ << QRect(column * (columnWidth + kGap), heights[column], columnWidth, height);
    columnCards_[column] << i;
    heights[column] += height + kGap;
  }
  contentHeight_ = items_.isEmpty() ? 0 : *std::max_element(heights.begin(), heights.end()) - kGap;
  verticalScrollBar()->setRange(0, std::max(0, contentHeight_ - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(kCardHeightOneLine);
}

void ProjectMasonryView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  relayout();
  verticalScrollBar()->setRange(0, std::max(0, contentHeight_ - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
}

void ProjectMasonryView::paintEvent(QPaintEvent* event) {
  relayout();
  QPainter p(viewport());
  p.setRenderHint(QPainter::Antialiasing);
  const int top = verticalScrollBar()->value();
  const QRect visible = event->rect().translated(0, top);
  const QColor primary = AppTheme::primary(isDark_);
  const QFont base = font();
  QFont nameFont = base;
  nameFont.setWeight(QFont::DemiBold);
  QFont descFont = base;
  descFont.setPointSizeF(base.pointSizeF() * 0.86);
  const QFontMetrics nameMetrics(nameFont);
  const QFontMetrics descMetrics(descFont);

  for (const QList<int>& column : columnCards_) {
    // Cards in a column are ordered top to bottom: find the first in view, stop past it.
    auto first = std::lower_bound(column.begin(), column.end(), visible.top(),
                                  [&](int index, int y) { return rects_[index].bottom() < y; });
    for (auto it = first; it != column.end(); ++it) {
      const int i = *it;
      const QRect r = rects_[i];
      if (r.top() > visible.bottom()) break;
      const ProjectCardItem& item = items_[i];
      const QRectF card = QRectF(r.translated(0, -top)).adjusted(1, 1, -1, -1);

      // How highlighted the card is, animated when it gains or loses the highlight.
      qreal emphasis = 0;
      if (item.projectId == highlighted_) emphasis = highlightProgress_;
      if (item.projectId == previousHighlighted_ && !previousHighlighted_.isEmpty()) emphasis = 1 - highlightProgress_;

      QColor fill = AppTheme::noteCardColor(item.projectId, isDark_);
      if (i == hovered_) fill = fill.lighter(isDark_ ? 115 : 103);
      const QColor ownBorder = AppTheme::noteBorderColor(item.projectId, isDark_);
      const QColor border = mix(ownBorder, primary, emphasis);
      const qreal borderWidth = 0.8 + (1.5 - 0.8) * emphasis;
      QPainterPath path;
      path.addRoundedRect(card, kMasonryViewRadius, kMasonryViewRadius);
      p.fillPath(path, fill);
      p.setPen(QPen(border, borderWidth));
      p.drawPath(path);

      const QColor iconColor = mix(ownBorder, primary, emphasis);
      const int iconY =
          static_cast<int>(card.top()) + (item.description.isEmpty() ? (r.height() - kMasonryViewIcon) / 2 : kPadding);
      p.drawPixmap(QRect(static_cast<int>(card.left()) + kPadding, iconY, kMasonryViewIcon, kMasonryViewIcon),
                   folderIcon(iconColor));

      const int textLeft = static_cast<int>(card.left()) + kPadding + kMasonryViewIcon + 10;
      const int textRight = static_cast<int>(card.right()) - kPadding - kDot - 8;
      const int textWidth = std::max(0, textRight - textLeft);
      p.setFont(nameFont);
      p.setPen(mix(AppTheme::onBg(isDark_), primary, emphasis));
      const int nameTop = item.description.isEmpty()
                              ? static_cast<int>(card.top()) + (r.height() - nameMetrics.height()) / 2
                              : static_cast<int>(card.top()) + kPadding - 1;
      p.drawText(QRect(textLeft, nameTop, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                 nameMetrics.elidedText(item.name, Qt::ElideRight, textWidth));
      if (!item.description.isEmpty()) {
        p.setFont(descFont);
        p.setPen(AppTheme::muted(isDark_));
        p.drawText(QRect(textLeft, nameTop + nameMetrics.height() + 2, textWidth, descMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   descMetrics.elidedText(item.description, Qt::ElideRight, textWidth));
      }
      p.setPen(Qt::NoPen);
      p.setBrush(statusColor(item.status, isDark_));
      p.drawEllipse(QRectF(card.right() - kPadding - kDot, card.center().y() - kDot / 2.0, kDot, kDot));
      p.setBrush(Qt::NoBrush);

      if (i == current_ && keyboardFocus_ && hasFocus()) {
        const FocusRingLook ring = focusRingFor(this);
        QPainterPath outline;
        outline.addRoundedRect(card.adjusted(-1, -1, 1, 1), kMasonryViewRadius + 1, kMasonryViewRadius + 1);
        p.setPen(QPen(ring.color, ring.width));
        p.drawPath(outline);
      }
    }
  }
}

QPixmap ProjectMasonryView::folderIcon(const QColor& color) const {
  // One folder per colour: the cards share eight note colours, so a frame draws from a
  // handful of pixmaps instead of rendering an icon per card.
  const QRgb key = color.rgba();
  auto it = iconCache_.constFind(key);
  if (it != iconCache_.constEnd()) return *it;
  if (iconCache_.size() > 64) iconCache_.clear();  // highlight fades pass through many
  return *iconCache_.insert(key, glyphPixmap(GlyphIcon::Folder, kMasonryViewIcon, color, devicePixelRatioF()));
}

int ProjectMasonryView::indexAt(const QPoint& viewportPoint) const {
  const QPoint at = viewportPoint + QPoint(0, verticalScrollBar()->value());
  for (const QList<int>& column : columnCards_) {
    if (column.isEmpty()) continue;
    const QRect first = rects_[column.first()];
    if (at.x() < first.left() || at.x() > first.right()) continue;
    auto it = std::lower_bound(column.begin(), column.end(), at.y(),
                               [&](int index, int y) { return rects_[index].bottom() < y; });
    if (it != column.end() && rects_[*it].contains(at)) return *it;
  }
  return -1;
}

void ProjectMasonryView::mouseMoveEvent(QMouseEvent* event) {
  const int index = indexAt(event->position().toPoint());
  if (index != hovered_) {
    hovered_ = index;
    viewport()->setCursor(index >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    viewport()->update();
  }
  QAbstractScrollArea::mouseMoveEvent(event);
}

void ProjectMasonryView::leaveEvent(QEvent* event) {
  hovered_ = -1;
  viewport()->update();
  QAbstractScrollArea::leaveEvent(event);
}

void ProjectMasonryView::mousePressEvent(QMouseEvent* event) {
  keyboardFocus_ = false;
  pressed_ = event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()) : -1;
  QAbstractScrollArea::mousePressEvent(event);
}

void ProjectMasonryView::mouseReleaseEvent(QMouseEvent* event) {
  const int index = indexAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && index >= 0 && index == pressed_) {
    current_ = index;
    emit projectActivated(items_[index].projectId);
  }
  pressed_ = -1;
  QAbstractScrollArea::mouseReleaseEvent(event);
}

void ProjectMasonryView::setCurrentIndex(int index) {
  if (items_.isEmpty()) return;
  current_ = std::clamp(index, 0, static_cast<int>(items_.size()) - 1);
  ensureVisible(current_);
  announceCurrent();
  viewport()->update();
}

void ProjectMasonryView::keyPressEvent(QKeyEvent* event) {
  if (items_.isEmpty()) return QAbstractScrollArea::keyPressEvent(event);
  keyboardFocus_ = true;
  const int at = std::max(0, current_);
  switch (event->key()) {
    case Qt::Key_Right:
      setCurrentIndex(at + 1);
      return;
    case Qt::Key_Left:
      setCurrentIndex(at - 1);
      return;
    case Qt::Key_Down:
      setCurrentIndex(at + columns_ < items_.size() ? at + columns_ : at);
      return;
    case Qt::Key_Up:
      setCurrentIndex(at - columns_ >= 0 ? at - columns_ : at);
      return;
    case Qt::Key_Home:
      setCurrentIndex(0);
      return;
    case Qt::Key_End:
      setCurrentIndex(static_cast<int>(items_.size()) - 1);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (current_ >= 0) emit projectActivated(items_[current_].projectId);
      return;
    default:
      QAbstractScrollArea::keyPressEvent(event);
  }
}

void ProjectMasonryView::focusInEvent(QFocusEvent* event) {
  keyboardFocus_ = event->reason() != Qt::MouseFocusReason;
  if (current_ < 0 && !items_.isEmpty()) current_ = 0;
  announceCurrent();
  viewport()->update();
  QAbstractScrollArea::focusInEvent(event);
}

void ProjectMasonryView::focusOutEvent(QFocusEvent* event) {
  viewport()->update();
  QAbstractScrollArea::focusOutEvent(event);
}

void ProjectMasonryView::ensureVisible(int index) {
  const QRect r = cardRect(index);
  if (r.isEmpty()) return;
  QScrollBar* bar = verticalScrollBar();
  if (r.top() < bar->value())
    bar->setValue(r.top());
  else if (r.bottom() > bar->value() + viewport()->height())
    bar->setValue(r.bottom() - viewport()->height() + 1);
}

void ProjectMasonryView::announceCurrent() {
  if (current_ < 0 || current_ >= items_.size()) return;
  const ProjectCardItem& item = items_[current_];
  // Screen readers hear the current card through the list's description.
  setAccessibleDescription(item.description.isEmpty() ? item.name
                                                      : item.name + QStringLiteral(", ") + item.description);
}

}  // namespace hv
