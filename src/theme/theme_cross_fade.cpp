#include "theme/theme_cross_fade.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace hv {

ThemeCrossFade::ThemeCrossFade(QWidget* window, QPixmap picture) : QWidget(window), picture_(std::move(picture)) {
  setObjectName(QStringLiteral("ThemeCrossFade"));
  // Only a picture: clicks and keys go to the window beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(window->rect());
  window->installEventFilter(this);
}

ThemeCrossFade* ThemeCrossFade::start(QWidget* window, int durationMs) {
  if (window == nullptr || !window->isVisible() || window->size().isEmpty()) return nullptr;
  for (auto* running : window->findChildren<ThemeCrossFade*>(Qt::FindDirectChildrenOnly)) {
    running->hide();
    running->deleteLater();
  }
  auto* fade = new ThemeCrossFade(window, window->grab());
  fade->raise();
  fade->show();
  auto* animation = new QVariantAnimation(fade);
  animation->setStartValue(1.0);
  animation->setEndValue(0.0);
  animation->setDuration(durationMs);
  animation->setEasingCurve(QEasingCurve::InOutQuad);
  connect(animation, &QVariantAnimation::valueChanged, fade, [fade](const QVariant& value) {
    fade->opacity_ = value.toDouble();
    fade->update();
  });
  connect(animation, &QVariantAnimation::finished, fade, &QObject::deleteLater);
  animation->start();
  return fade;
}

void ThemeCrossFade::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setOpacity(opacity_);
  painter.drawPixmap(rect(), picture_);
}

bool ThemeCrossFade::eventFilter(QObject* watched, QEvent* event) {
  // A window resized mid-fade drops the stale picture at once.
  if (watched == parentWidget() && event->type() == QEvent::Resize) deleteLater();
  return QWidget::eventFilter(watched, event);
}

}  // namespace hv
