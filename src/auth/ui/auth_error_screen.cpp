#include "auth/ui/auth_error_screen.h"

#include "auth/ui/auth_colors.h"
#include "auth/ui/auth_icons.h"
#include "auth/ui/auth_ui_helpers.h"
#include "theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace hv {

namespace {
constexpr int kIconSize = 48;
// Long failure texts (a token exchange answer) wrap instead of widening the page.
constexpr int kMessageMaxWidth = 520;
}  // namespace

AuthErrorScreen::AuthErrorScreen(const QString& message, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("AuthErrorScreen"));
  // The app-wide style sheet is replaced after the palette when the theme changes, and
  // it puts back the colours this screen set for the old one: set them again after it.
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &AuthErrorScreen::applyColors);
  // A centred column of bounded width, so that the message wraps inside it.
  auto* outer = new QHBoxLayout(this);
  auto* content = new QWidget(this);
  content->setMaximumWidth(kMessageMaxWidth);
  outer->addStretch(1);
  outer->addWidget(content, 100);
  outer->addStretch(1);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addStretch(1);

  icon_ = new QLabel(content);
  icon_->setFixedSize(kIconSize, kIconSize);
  column->addWidget(icon_, 0, Qt::AlignHCenter);
  column->addSpacing(16);

  message_ = new QLabel(message, content);
  message_->setObjectName(QStringLiteral("AuthErrorMessage"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  message_->setTextFormat(Qt::PlainText);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  message_->setFont(authFont(14));
  column->addWidget(message_);
  column->addSpacing(16);

  auto* retry = new QPushButton(QStringLiteral("Try again"), content);
  retry->setMinimumSize(128, 36);
  retry->setObjectName(QStringLiteral("AuthErrorRetry"));
  retry->setCursor(Qt::PointingHandCursor);
  retry->setProperty("hvRole", QStringLiteral("filled"));
  column->addWidget(retry, 0, Qt::AlignHCenter);
  column->addStretch(1);
  connect(retry, &QPushButton::clicked, this, &AuthErrorScreen::retryRequested);
  applyColors();
}

void AuthErrorScreen::applyColors() {
  const AuthColors colors = AuthColors::of(*this);
  icon_->setPixmap(authIcon(AuthIcon::ErrorOutline, kIconSize, colors.error, devicePixelRatioF()));
  QPalette text = palette();
  text.setColor(QPalette::WindowText, colors.onBackground);
  message_->setPalette(text);
}

void AuthErrorScreen::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) applyColors();
  QWidget::changeEvent(event);
}

void AuthErrorScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), AuthColors::of(*this).background);
}

}  // namespace hv
