#include "shared/ui/resize_divider.h"

#include "theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace hv {

ResizeDivider::ResizeDivider(std::function<void(double)> onDrag, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), onDrag_(std::move(onDrag)), color_(std::move(color)) {
  setObjectName(QStringLiteral("ResizeDivider"));
  setFixedWidth(kWidth);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  setCursor(Qt::SplitHCursor);
  setAttribute(Qt::WA_TranslucentBackground);
  setAccessibleName(tr("Resize"));
}

ResizeDivider* ResizeDivider::windowHandle(std::function<void(double)> onDrag, QWidget* parent) {
  return new ResizeDivider(std::move(onDrag), QColor(Qt::transparent), parent);
}

void ResizeDivider::paintEvent(QPaintEvent*) {
  const QColor line = color_ ? *color_ : withOpacity(AppTheme::themeFor(this).colorScheme.outline, 0.5);
  if (line.alpha() == 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(line, 0.5));
  const double x = width() / 2.0;
  painter.drawLine(QPointF(x, 0), QPointF(x, height()));
}

void ResizeDivider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  lastX_ = event->globalPosition().x();
  event->accept();
}

void ResizeDivider::mouseMoveEvent(QMouseEvent* event) {
  if (!lastX_) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  const double x = event->globalPosition().x();
  const double dx = x - *lastX_;
  lastX_ = x;
  if (dx == 0) return;
  if (onDrag_) onDrag_(dx);
  emit dragged(dx);
}

void ResizeDivider::mouseReleaseEvent(QMouseEvent* event) {
  lastX_.reset();
  QWidget::mouseReleaseEvent(event);
}

// ---- ResizableSplit -------------------------------------------------------------------

ResizableSplit::ResizableSplit(ResizableSplitConfig config, QWidget* parent)
    : QWidget(parent), config_(config), ratio_(config.initialRatio), left_(config.left), right_(config.right) {
  if (!left_) left_ = new QWidget(this);
  if (!right_) right_ = new QWidget(this);
  left_->setParent(this);
  right_->setParent(this);
  divider_ = new ResizeDivider([this](double dx) { dragBy(dx); }, std::nullopt, this);
  left_->show();
  right_->show();
  divider_->show();
}

void ResizableSplit::setLimits(double minRatio, double maxRatio) {
  config_.minRatio = minRatio;
  config_.maxRatio = maxRatio;
  relayout();
}

double ResizableSplit::leftWidthFor(int width) const {
  const double low = std::min(config_.minRatio, config_.maxRatio);
  return width * std::clamp(ratio_, low, config_.maxRatio);
}

int ResizableSplit::leftWidth() const { return static_cast<int>(std::lround(leftWidthFor(width()))); }

int ResizableSplit::rightWidth() const { return std::max(0, width() - leftWidth() - ResizeDivider::kWidth); }

void ResizableSplit::dragBy(double dx) {
  const int w = width();
  if (w <= 0) return;
  const double low = std::min(config_.minRatio, config_.maxRatio);
  // From the left width of the current layout, which is always the limited ratio's share.
  ratio_ = std::clamp((leftWidthFor(w) + dx) / w, low, config_.maxRatio);
  relayout();
}

void ResizableSplit::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void ResizableSplit::relayout() {
  const int h = height();
  const int left = leftWidth();
  left_->setGeometry(0, 0, left, h);
  divider_->setGeometry(left, 0, ResizeDivider::kWidth, h);
  right_->setGeometry(left + ResizeDivider::kWidth, 0, rightWidth(), h);
}

}  // namespace hv
