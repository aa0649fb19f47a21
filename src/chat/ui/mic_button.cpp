#include "chat/ui/mic_button.h"

#include "shared/ui/composer_icons.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace hv {

MicButton::MicButton(QWidget* parent)
    : QWidget(parent),
      button_(new QToolButton(this)),
      elapsed_(new QLabel(this)),
      spinner_(new ProgressRing(this, 16)) {
  auto* h = new QHBoxLayout(this);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(2);
  button_->setAutoRaise(true);
  button_->setCursor(Qt::PointingHandCursor);
  h->addWidget(button_);
  h->addWidget(spinner_);
  h->addWidget(elapsed_);
  connect(button_, &QToolButton::clicked, this, [this] {
    if (!state_.transcribing) emit tapped();
  });
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &MicButton::render);
  render();
}

void MicButton::setState(const VoiceState& state) {
  state_ = state;
  render();
}

void MicButton::setIconSize(int pixels) {
  if (pixels == iconSize_) return;
  iconSize_ = pixels;
  render();
}

void MicButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) render();
  QWidget::changeEvent(event);
}

void MicButton::render() {
  const bool dark = AppTheme::isDark(this);
  const bool busy = state_.transcribing;
  const bool running = state_.recording || state_.listening;
  spinner_->setVisible(busy);
  button_->setVisible(!busy);
  elapsed_->setVisible(running && !busy);
  button_->setIconSize(QSize(iconSize_, iconSize_));
  if (running) {
    const QColor red = AppTheme::danger(dark);
    button_->setIcon(composerIcon(ComposerIcon::Stop, iconSize_, red));
    button_->setToolTip(QStringLiteral("Stop"));
    elapsed_->setText(formatElapsed(state_.elapsedSeconds));
    elapsed_->setFont(AppTheme::mono(12, {.color = red, .fontWeight = 600}).font(font()));
    elapsed_->setStyleSheet(QStringLiteral("color: %1;").arg(red.name()));
  } else {
    button_->setIcon(composerIcon(ComposerIcon::Mic, iconSize_, AppTheme::muted(dark)));
    button_->setToolTip(QStringLiteral("Speak instead of typing"));
  }
}

}  // namespace hv
