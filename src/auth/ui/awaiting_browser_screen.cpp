#include "auth/ui/awaiting_browser_screen.h"

#include "auth/ui/auth_colors.h"
#include "auth/ui/auth_ui_helpers.h"
#include "auth/ui/circular_progress.h"
#include "auth/ui/remote_image.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace hv {

namespace {
constexpr int kLogoSize = 72;
constexpr int kLogoRadius = 14;
}  // namespace

AwaitingBrowserScreen::AwaitingBrowserScreen(const QString& appName, const QString& logoUrl, QWidget* parent)
    : QWidget(parent), image_(new RemoteImage(QUrl(logoUrl), this)) {
  setObjectName(QStringLiteral("AwaitingBrowserScreen"));
  // The app-wide style sheet is replaced after the palette when the theme changes, and
  // it puts back the colours this screen set for the old one: set them again after it.
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &AwaitingBrowserScreen::applyColors);
  auto* column = new QVBoxLayout(this);
  column->setSpacing(0);
  column->addStretch(1);

  logo_ = new QLabel(this);
  logo_->setFixedSize(kLogoSize, kLogoSize);
  logo_->setVisible(false);
  column->addWidget(logo_, 0, Qt::AlignHCenter);
  column->addSpacing(16);

  name_ = new QLabel(appName, this);
  name_->setFont(authFont(22, 600));
  name_->setAlignment(Qt::AlignCenter);
  column->addWidget(name_, 0, Qt::AlignHCenter);
  column->addSpacing(28);

  spinner_ = new CircularProgress(36, 4, this);
  column->addWidget(spinner_, 0, Qt::AlignHCenter);
  column->addSpacing(24);

  hint_ = new QLabel(QStringLiteral("A browser window has been opened.\nComplete sign-in there to continue."), this);
  hint_->setObjectName(QStringLiteral("AwaitingBrowserHint"));
  hint_->setFont(authFont(15));
  hint_->setAlignment(Qt::AlignCenter);
  column->addWidget(hint_, 0, Qt::AlignHCenter);
  column->addSpacing(24);

  auto* cancel = cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QStringLiteral("AwaitingBrowserCancel"));
  cancel->setProperty("hvRole", QStringLiteral("text"));
  cancel->setCursor(Qt::PointingHandCursor);
  column->addWidget(cancel, 0, Qt::AlignHCenter);
  column->addStretch(1);
  connect(cancel, &QPushButton::clicked, this, &AwaitingBrowserScreen::cancelRequested);

  auto showLogo = [this] {
    // Nothing is shown when the logo cannot be loaded.
    if (image_->status() != RemoteImage::Status::Ready) return;
    logo_->setPixmap(roundedPixmap(image_->image(), QSize(kLogoSize, kLogoSize), kLogoRadius, devicePixelRatioF()));
    logo_->setVisible(true);
  };
  connect(image_, &RemoteImage::changed, this, showLogo);
  showLogo();
  applyColors();
}

bool AwaitingBrowserScreen::showsLogo() const { return image_->status() == RemoteImage::Status::Ready; }

void AwaitingBrowserScreen::applyColors() {
  const AuthColors colors = AuthColors::of(*this);
  spinner_->setColor(colors.primary);
  QPalette text = palette();
  text.setColor(QPalette::WindowText, colors.onBackground);
  name_->setPalette(text);
  QColor soft = colors.onBackground;
  soft.setAlphaF(0.7);
  text.setColor(QPalette::WindowText, soft);
  hint_->setPalette(text);
}

void AwaitingBrowserScreen::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) applyColors();
  QWidget::changeEvent(event);
}

void AwaitingBrowserScreen::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    emit cancelRequested();
    return;
  }
  QWidget::keyPressEvent(event);
}

void AwaitingBrowserScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The wait takes the keyboard, so Escape reaches it without a click first.
  QWidget* focused = QApplication::focusWidget();
  if (!focused || !isAncestorOf(focused)) cancel_->setFocus(Qt::OtherFocusReason);
}

void AwaitingBrowserScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), AuthColors::of(*this).background);
}

}  // namespace hv
