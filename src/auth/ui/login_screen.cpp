#include "auth/ui/login_screen.h"

#include "auth/ui/auth_colors.h"
#include "auth/ui/auth_icons.h"
#include "auth/ui/auth_ui_helpers.h"
#include "auth/ui/circular_progress.h"
#include "auth/ui/remote_image.h"
#include "theme/app_theme.h"

#include <QEasingCurve>
#include <QEnterEvent>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace hv {

namespace {

constexpr int kCardWidth = 400;
constexpr int kCardRadius = 20;
constexpr int kShadowBlur = 48;
constexpr int kShadowOffsetY = 16;
constexpr int kButtonHeight = 48;

QColor mix(const QColor& a, const QColor& b, qreal t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

QColor withAlpha(QColor c, qreal alpha) {
  c.setAlphaF(alpha);
  return c;
}

// Three box passes over the alpha channel approximate a gaussian blur.
void boxBlurAlpha(QImage& image, int radius) {
  if (radius < 1) return;
  const int w = image.width();
  const int h = image.height();
  std::vector<int> alpha(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) alpha[static_cast<size_t>(y) * w + x] = qAlpha(line[x]);
  }
  std::vector<int> tmp(alpha.size());
  const int span = 2 * radius + 1;
  auto pass = [&](std::vector<int>& src, std::vector<int>& dst, bool horizontal) {
    const int outer = horizontal ? h : w;
    const int inner = horizontal ? w : h;
    for (int o = 0; o < outer; ++o) {
      auto at = [&](int i) -> int& {
        const int clamped = std::clamp(i, 0, inner - 1);
        return horizontal ? src[static_cast<size_t>(o) * w + clamped] : src[static_cast<size_t>(clamped) * w + o];
      };
      int sum = 0;
      for (int i = -radius; i <= radius; ++i) sum += at(i);
      for (int i = 0; i < inner; ++i) {
        (horizontal ? dst[static_cast<size_t>(o) * w + i] : dst[static_cast<size_t>(i) * w + o]) = sum / span;
        sum += at(i + radius + 1) - at(i - radius);
      }
    }
  };
  for (int k = 0; k < 3; ++k) {
    pass(alpha, tmp, true);
    pass(tmp, alpha, false);
  }
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) line[x] = qRgba(0, 0, 0, alpha[static_cast<size_t>(y) * w + x]);
  }
}

}  // namespace

/// The card with its painted shadow. The widget is larger than the card by the
/// shadow's reach; the card sits at cardRect().
class LoginCard : public QWidget {
 public:
  explicit LoginCard(QWidget* parent) : QWidget(parent) {}

  static QMargins shadowMargins() { return {kShadowBlur, kShadowBlur, kShadowBlur, kShadowBlur + kShadowOffsetY}; }
  [[nodiscard]] QRect cardRect() const { return rect().marginsRemoved(shadowMargins()); }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    shadow_ = {};
    QWidget::resizeEvent(event);
  }
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::PaletteChange) shadow_ = {};
    QWidget::changeEvent(event);
  }
  void paintEvent(QPaintEvent*) override {
    const AuthColors colors = AuthColors::of(*this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (shadow_.isNull()) shadow_ = renderShadow(colors.dark ? 0.45 : 0.10);
    p.drawImage(rect(), shadow_);
    const QRectF card = QRectF(cardRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(colors.border, 1));
    p.setBrush(colors.card);
    p.drawRoundedRect(card, kCardRadius, kCardRadius);
  }

 private:
  // Drawn at a quarter of the size and blurred there: cheap, and the blur hides the
  // lower resolution.
  QImage renderShadow(qreal opacity) const {
    constexpr int kScale = 4;
    QImage small((size() / kScale).expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    {
      QPainter p(&small);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0, 0, 0, qRound(255 * opacity)));
      const QRectF card = QRectF(cardRect().translated(0, kShadowOffsetY));
      p.drawRoundedRect(QRectF(card.x() / kScale, card.y() / kScale, card.width() / kScale, card.height() / kScale),
                        kCardRadius / double(kScale), kCardRadius / double(kScale));
    }
    boxBlurAlpha(small, kShadowBlur / (2 * kScale));
    return small.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  QImage shadow_;
};

/// The 68 px logo box: the product logo, or a lightning bolt when it cannot be loaded.
class LoginLogoBox : public QWidget {
 public:
  LoginLogoBox(const QString& logoUrl, QWidget* parent)
      : QWidget(parent), image_(new RemoteImage(QUrl(logoUrl), this)) {
    setObjectName(QStringLiteral("LoginLogoBox"));
    setFixedSize(68, 68);
    connect(image_, &RemoteImage::changed, this, qOverload<>(&QWidget::update));
  }
  [[nodiscard]] bool showsLogo() const { return image_->status() == RemoteImage::Status::Ready; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AuthColors colors = AuthColors::of(*this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colors.border, 1.5));
    p.setBrush(colors.background);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 16, 16);
    const QRect inner = rect().adjusted(10, 10, -10, -10);
    if (showsLogo()) {
      p.drawPixmap(inner, roundedPixmap(image_->image(), inner.size(), 4, devicePixelRatioF()));
    } else {
      const int s = 36;
      p.drawPixmap(QRect(inner.center().x() - s / 2 + 1, inner.center().y() - s / 2 + 1, s, s),
                   authIcon(AuthIcon::Bolt, s, colors.primary, devicePixelRatioF()));
    }
  }

 private:
  RemoteImage* image_;
};

// ---- SignInButton ----

SignInButton::SignInButton(QWidget* parent)
    : QAbstractButton(parent), hover_(new QVariantAnimation(this)), spinner_(new CircularProgress(20, 2, this)) {
  setObjectName(QStringLiteral("SignInButton"));
  setText(QStringLiteral("Continue with Google"));
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(kButtonHeight);
  setAttribute(Qt::WA_Hover);
  hover_->setDuration(180);
  hover_->setStartValue(0.0);
  hover_->setEndValue(0.0);
  connect(hover_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  spinner_->hide();
}

qreal SignInButton::highlight() const { return hover_->currentValue().toReal(); }

QSize SignInButton::sizeHint() const { return {320, kButtonHeight}; }

void SignInButton::animateTo(qreal target) {
  hover_->stop();
  hover_->setStartValue(highlight());
  hover_->setEndValue(target);
  hover_->start();
}

void SignInButton::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  setText(busy ? QStringLiteral("Opening browser...") : QStringLiteral("Continue with Google"));
  setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
  spinner_->setVisible(busy);
  if (busy) animateTo(1.0);
  update();
}

void SignInButton::enterEvent(QEnterEvent* event) {
  if (!busy_) animateTo(1.0);
  QAbstractButton::enterEvent(event);
}

void SignInButton::leaveEvent(QEvent* event) {
  if (!busy_) animateTo(0.0);
  QAbstractButton::leaveEvent(event);
}

bool SignInButton::hitButton(const QPoint& pos) const { return !busy_ && QAbstractButton::hitButton(pos); }

void SignInButton::paintEvent(QPaintEvent*) {
  const AuthColors colors = AuthColors::of(*this);
  const qreal h = highlight();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(mix(colors.border, colors.primary, h), 1));
  p.setBrush(mix(colors.panel, colors.cardHover, h));
  p.drawRoundedRect(frame, 10, 10);
  if (isDown()) {
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(colors.primary, 0.08));
    p.drawRoundedRect(frame, 10, 10);
  }

  const QFont font = authFont(14, 500, 0.15);
  const int textWidth = QFontMetrics(font).horizontalAdvance(text());
  const int contentWidth = 20 + 10 + textWidth;
  const int x = (width() - contentWidth) / 2;
  const int iconY = (height() - 20) / 2;
  if (busy_) {
    spinner_->setColor(colors.primary);
    spinner_->move(x, iconY);
  } else {
    p.drawPixmap(x, iconY, authIcon(AuthIcon::Google, 20, {}, devicePixelRatioF()));
  }
  p.setFont(font);
  p.setPen(colors.onBackground);
  p.drawText(QRect(x + 30, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- LoginScreen ----

LoginScreen::LoginScreen(const QString& logoUrl, QWidget* parent)
    : QWidget(parent), card_(new LoginCard(this)), controller_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("LoginScreen"));
  // The app-wide style sheet is replaced after the palette when the theme changes, and
  // it puts back the colours this screen set for the old one: set them again after it.
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &LoginScreen::applyColors);

  // Reading order: the switch in the top corner, then the card's button. Widgets join the
  // focus chain in the order they are made, so the switch is made before the card's content.
  themeSwitch_ = new QToolButton(this);
  themeSwitch_->setObjectName(QStringLiteral("LoginThemeSwitch"));
  themeSwitch_->setAccessibleName(QStringLiteral("Light or dark look"));
  themeSwitch_->setAutoRaise(true);
  themeSwitch_->setIconSize(QSize(20, 20));
  themeSwitch_->setFixedSize(40, 40);
  themeSwitch_->setCursor(Qt::PointingHandCursor);
  connect(themeSwitch_, &QToolButton::clicked, this, &LoginScreen::themeToggleRequested);

  auto* column = new QVBoxLayout(card_);
  const QMargins shadow = LoginCard::shadowMargins();
  column->setContentsMargins(shadow.left() + 40, shadow.top() + 48, shadow.right() + 40, shadow.bottom() + 48);
  column->setSpacing(0);

  logo_ = new LoginLogoBox(logoUrl, card_);
  column->addWidget(logo_, 0, Qt::AlignHCenter);
  column->addSpacing(20);

  title_ = new QLabel(QStringLiteral("Halvenor"), card_);
  title_->setFont(authFont(26, 700, -0.5));
  title_->setAlignment(Qt::AlignCenter);
  column->addWidget(title_);
  column->addSpacing(8);

  auto* tagline = new QLabel(QStringLiteral("Your AI-powered workspace"), card_);
  tagline->setFont(authFont(13.5, 400, 0.1));
  tagline->setAlignment(Qt::AlignCenter);
  column->addWidget(tagline);
  mutedLabels_ << tagline;
  column->addSpacing(40);

  auto* divider = new QHBoxLayout;
  divider->setSpacing(12);
  auto rule = [this] {
    auto* line = new QWidget(card_);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    rules_ << line;
    return line;
  };
  auto* prompt = new QLabel(QStringLiteral("Sign in to continue"), card_);
  prompt->setFont(authFont(11.5, 400, 0.4));
  mutedLabels_ << prompt;
  divider->addWidget(rule(), 1, Qt::AlignVCenter);
  divider->addWidget(prompt);
  divider->addWidget(rule(), 1, Qt::AlignVCenter);
  column->addLayout(divider);
  column->addSpacing(20);

  button_ = new SignInButton(card_);
  column->addWidget(button_);

  busyHint_ = new QLabel(QStringLiteral("\U0001F310 The browser has been opened..."), card_);
  busyHint_->setObjectName(QStringLiteral("LoginBusyHint"));
  QFont hintFont = authFont(12, 400, 0.3);
  hintFont.setItalic(true);
  busyHint_->setFont(hintFont);
  busyHint_->setAlignment(Qt::AlignCenter);
  busyHint_->setContentsMargins(0, 12, 0, 0);
  busyHint_->hide();
  mutedLabels_ << busyHint_;
  column->addWidget(busyHint_);

  card_->setFixedWidth(kCardWidth + shadow.left() + shadow.right());

  connect(button_, &SignInButton::clicked, this, &LoginScreen::_handleSignIn);

  // The entrance: one 900 ms clock; opacity through ease-out, the slide (12 % of the
  // card's height) through ease-out-cubic.
  opacity_ = new QGraphicsOpacityEffect(card_);
  opacity_->setOpacity(0.0);
  card_->setGraphicsEffect(opacity_);
  controller_->setDuration(900);
  controller_->setStartValue(0.0);
  controller_->setEndValue(1.0);
  connect(controller_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    opacity_->setOpacity(QEasingCurve(QEasingCurve::OutQuad).valueForProgress(value.toReal()));
    placeCard();
  });
  controller_->start();
  applyColors();
}

bool LoginScreen::isBusy() const { return button_->isBusy(); }

bool LoginScreen::showsLogo() const { return logo_->showsLogo(); }

QAbstractAnimation* LoginScreen::introAnimation() const { return controller_; }

void LoginScreen::_handleSignIn() {
  if (button_->isBusy()) return;
  button_->setBusy(true);
  busyHint_->show();
  placeCard();
  emit signInRequested();
}

void LoginScreen::applyColors() {
  const AuthColors colors = AuthColors::of(*this);
  QPalette text = palette();
  text.setColor(QPalette::WindowText, colors.onBackground);
  title_->setPalette(text);
  text.setColor(QPalette::WindowText, colors.muted);
  for (QLabel* label : mutedLabels_) label->setPalette(text);
  for (QWidget* line : rules_) {
    QPalette fill = line->palette();
    fill.setColor(QPalette::Window, colors.border);
    line->setPalette(fill);
  }
  const bool dark = colors.dark;
  themeSwitch_->setIcon(
      QIcon(authIcon(dark ? AuthIcon::LightMode : AuthIcon::DarkMode, 20, colors.muted, devicePixelRatioF())));
  themeSwitch_->setToolTip(dark ? QStringLiteral("Switch to light mode") : QStringLiteral("Switch to dark mode"));
  update();
}

void LoginScreen::placeCard() {
  card_->adjustSize();
  const QSize size = card_->sizeHint().expandedTo(card_->minimumSizeHint());
  card_->resize(card_->width(), size.height());
  const qreal t = controller_->currentValue().toReal();
  const qreal slide =
      (1.0 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t)) * 0.12 * card_->cardRect().height();
  card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2 + qRound(slide));
  themeSwitch_->move(width() - 16 - themeSwitch_->width(), 16);
}

void LoginScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeCard();
}

void LoginScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The screen's one action takes the first focus, not the window buttons that come
  // before it in the Tab order: Return signs in straight away.
  QTimer::singleShot(0, this, [this] {
    if (isVisible() && button_->isEnabled()) button_->setFocus(Qt::OtherFocusReason);
  });
}

void LoginScreen::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) applyColors();
  QWidget::changeEvent(event);
}

void LoginScreen::paintEvent(QPaintEvent*) {
  const AuthColors colors = AuthColors::of(*this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), colors.background);

  // The glow: the primary colour at 7 % in the middle, fading out at 0.6 of the
  // shorter side.
  QRadialGradient glow(QRectF(rect()).center(), 0.6 * std::min(width(), height()));
  glow.setColorAt(0.0, withAlpha(colors.primary, 0.07));
  glow.setColorAt(1.0, withAlpha(colors.primary, 0.0));
  p.fillRect(rect(), glow);

  QLinearGradient bar(0, 0, width(), 0);
  bar.setColorAt(0.0, withAlpha(colors.primary, 0.0));
  bar.setColorAt(0.5, colors.primary);
  bar.setColorAt(1.0, withAlpha(colors.primary, 0.0));
  p.fillRect(QRect(0, 0, width(), 2), bar);
}

}  // namespace hv
