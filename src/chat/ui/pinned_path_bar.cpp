#include "chat/ui/pinned_path_bar.h"

#include "chat/attachment_intake.h"
#include "chat/ui/composer_chip.h"
#include "shared/ui/composer_icons.h"
#include "theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace hv {

PinnedPathBar::PinnedPathBar(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 4, 4, 4);
  row->setSpacing(6);
  icon_ = new QLabel(this);
  icon_->setFixedSize(16, 16);
  row->addWidget(icon_);
  prefix_ = new QLabel(QStringLiteral("Learning source: "), this);
  row->addWidget(prefix_);
  pathLabel_ = new ElidedLabel(QString(), this);
  row->addWidget(pathLabel_, 1);
  clear_ = new QToolButton(this);
  clear_->setFixedSize(22, 22);
  clear_->setIconSize(QSize(14, 14));
  clear_->setCursor(Qt::PointingHandCursor);
  clear_->setStyleSheet(QStringLiteral("QToolButton { padding: 0; border-radius: 11px; }"));
  row->addWidget(clear_);
  connect(clear_, &QToolButton::clicked, this, &PinnedPathBar::clearRequested);
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &PinnedPathBar::restyle);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  restyle();
}

QString PinnedPathBar::folderName(const QString& path) { return lastPathPiece(path, path); }

void PinnedPathBar::setPath(const QString& path, bool learning) {
  path_ = path;
  learning_ = learning;
  restyle();
}

QString PinnedPathBar::shownPath() const { return pathLabel_->text(); }

void PinnedPathBar::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) restyle();
  QWidget::changeEvent(event);
}

void PinnedPathBar::restyle() {
  if (clear_ == nullptr) return;
  const bool dark = AppTheme::isDark(this);
  const QColor primary = AppTheme::primary(dark);
  const qreal dpr = devicePixelRatioF();
  icon_->setPixmap(composerPixmap(learning_ ? ComposerIcon::SchoolCap : ComposerIcon::Folder, 16, primary, dpr));
  prefix_->setVisible(learning_);
  prefix_->setFont(AppTheme::ui(primary, 12.5, {.fontWeight = 700}).font(font()));
  prefix_->setStyleSheet(QStringLiteral("color: %1;").arg(primary.name()));
  pathLabel_->setText(learning_ ? folderName(path_) : path_);
  pathLabel_->setFont(AppTheme::mono(12).font(font()));
  pathLabel_->setColor(AppTheme::onBg(dark));
  clear_->setIcon(composerIcon(ComposerIcon::Close, 14, AppTheme::muted(dark)));
  clear_->setToolTip(learning_ ? QStringLiteral("Stop learning from this folder") : QStringLiteral("Unpin folder"));
  update();
}

void PinnedPathBar::paintEvent(QPaintEvent*) {
  const bool dark = AppTheme::isDark(this);
  const QColor primary = AppTheme::primary(dark);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(withOpacity(primary, 0.25), 1));
  p.setBrush(withOpacity(primary, dark ? 0.08 : 0.06));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

}  // namespace hv
