#include "shared/ui/chip.h"

#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace hv {

namespace {
constexpr int kChipIconSize = 16;

QIcon checkMark(const QColor& color, qreal dpr) {
  QPixmap pixmap(QSize(kChipIconSize, kChipIconSize) * dpr);
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QPainterPath path;
  path.moveTo(3.5, 8.5);
  path.lineTo(6.5, 11.5);
  path.lineTo(12.5, 4.5);
  p.drawPath(path);
  return QIcon(pixmap);
}
}  // namespace

Chip::Chip(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setProperty("hvRole", QStringLiteral("chip"));
  setCheckable(true);
  // An on/off toggle to screen readers (a checkable button), not a check box.
  setAccessibleRole(this, QAccessible::Button);
  setCursor(Qt::PointingHandCursor);
  setIconSize(QSize(kChipIconSize, kChipIconSize));
  connect(this, &QPushButton::toggled, this, &Chip::refreshIcon);
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &Chip::refreshIcon);
  refreshIcon();
}

void Chip::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) refreshIcon();
  QPushButton::changeEvent(event);
}

void Chip::setShowsCheckMark(bool shows) {
  if (showsCheckMark_ == shows) return;
  showsCheckMark_ = shows;
  refreshIcon();
}

void Chip::refreshIcon() {
  if (!isChecked() || !showsCheckMark_) {
    if (!icon().isNull()) setIcon(QIcon());
    return;
  }
  setIcon(checkMark(AppTheme::themeFor(this).palette.onPrimaryContainer, devicePixelRatioF()));
}

}  // namespace hv
