#include "shared/ui/switch_button.h"

#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QPainter>

namespace hv {

namespace {
constexpr int kTrackWidth = 44;
constexpr int kTrackHeight = 24;
}  // namespace

SwitchButton::SwitchButton(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchButton::sizeHint() const { return {kTrackWidth + 4, kTrackHeight + 4}; }

void SwitchButton::setOnColor(const QColor& color) {
  onColor_ = color;
  update();
}

void SwitchButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void SwitchButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void SwitchButton::paintEvent(QPaintEvent*) {
  const ThemeData& theme = AppTheme::themeFor(this);
  const SwitchLook& look = theme.switchLook;
  const bool on = isChecked();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) p.setOpacity(0.45);

  const QRectF track(QPointF((width() - kTrackWidth) / 2.0, (height() - kTrackHeight) / 2.0),
                     QSizeF(kTrackWidth, kTrackHeight));
  const double radius = track.height() / 2;
  p.setPen(on ? Qt::NoPen : QPen(look.outlineOff, 1.5));
  p.setBrush(on ? (onColor_.isValid() ? onColor_ : look.trackOn) : look.trackOff);
  p.drawRoundedRect(track.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);

  if (showsFocusIndicator(this) || hovered_) {
    p.setPen(Qt::NoPen);
    p.setBrush(showsFocusIndicator(this) ? theme.focusOverlay : theme.hoverOverlay);
    const QPointF c(on ? track.right() - radius : track.left() + radius, track.center().y());
    p.drawEllipse(c, radius + 2, radius + 2);
  }

  // The thumb grows when on, as the toolkit's switches do.
  const double thumb = on ? track.height() - 6 : track.height() - 10;
  const QPointF centre(on ? track.right() - radius : track.left() + radius, track.center().y());
  p.setPen(Qt::NoPen);
  p.setBrush(on ? look.thumbOn : look.thumbOff);
  p.drawEllipse(centre, thumb / 2, thumb / 2);
}

}  // namespace hv
