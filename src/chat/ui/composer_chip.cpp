#include "chat/ui/composer_chip.h"

#include "shared/ui/composer_icons.h"
#include "theme/app_theme.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace hv {

namespace {
constexpr int kMaxChipLabelWidth = 260;
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text) {
  text_ = text;
  updateGeometry();
  update();
}

void ElidedLabel::setColor(const QColor& color) {
  color_ = color;
  update();
}

QString ElidedLabel::shownText() const { return fontMetrics().elidedText(text_, Qt::ElideRight, width()); }

QSize ElidedLabel::sizeHint() const {
  const QFontMetrics fm = fontMetrics();
  return {fm.horizontalAdvance(text_) + 2, fm.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
  const QFontMetrics fm = fontMetrics();
  return {fm.horizontalAdvance(QStringLiteral("…")) * 3, fm.height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(color_.isValid() ? color_ : palette().color(QPalette::WindowText));
  p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, shownText());
}

ComposerChip::ComposerChip(const QPixmap& avatar, const QString& label, const ChipLook& look, QWidget* parent)
    : QWidget(parent), look_(look) {
  setAttribute(Qt::WA_Hover);
  setToolTip(label);
  // Read as one item of the row of chips, by its label.
  setProperty("hvAccessibleRole", static_cast<int>(QAccessible::ListItem));
  setAccessibleName(label);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(7, 3, 3, 3);
  row->setSpacing(5);
  auto* avatarLabel = new QLabel(this);
  avatarLabel->setPixmap(avatar);
  avatarLabel->setFixedSize(18, 18);
  row->addWidget(avatarLabel);
  label_ = new ElidedLabel(label, this);
  label_->setColor(look.text);
  label_->setFont(AppTheme::ui(look.text, 12.5, {.fontWeight = 500}).font(font()));
  label_->setMaximumWidth(kMaxChipLabelWidth);
  row->addWidget(label_, 1);
  close_ = new QToolButton(this);
  close_->setIcon(composerIcon(ComposerIcon::Close, 14, look.closeIcon));
  close_->setIconSize(QSize(14, 14));
  close_->setFixedSize(20, 20);
  close_->setCursor(Qt::PointingHandCursor);
  close_->setToolTip(tr("Remove"));
  close_->setAccessibleName(tr("Remove %1").arg(label));
  close_->setStyleSheet(QStringLiteral("QToolButton { padding: 0; border-radius: 10px; }"));
  row->addWidget(close_);
  connect(close_, &QToolButton::clicked, this, &ComposerChip::removeRequested);
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QString ComposerChip::label() const { return label_->text(); }

QSize ComposerChip::sizeHint() const {
  const QSize base = QWidget::sizeHint();
  return {base.width(), std::max(base.height(), 26)};
}

void ComposerChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(look_.border, 1));
  p.setBrush(look_.fill);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

}  // namespace hv
