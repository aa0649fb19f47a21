#include "shared/ui/card_dialog.h"

#include "platform/window_translucency.h"
#include "shared/ui/in_window_dialog.h"
#include "theme/app_theme.h"
#include "theme/reading_order.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace hv {

namespace {
// Room around the card for its shadow; the dialog's window is transparent there.
constexpr int kShadowMargin = 24;
// The card's corner radius in the theme's style sheet.
constexpr qreal kCornerRadius = 16;
}  // namespace

CardDialog::CardDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      card_(new QFrame(this)),
      icon_(new QLabel(card_)),
      title_(new QLabel(card_)),
      text_(new QLabel(card_)) {
  // Without a compositor the see-through margin would come out black: the window is then
  // the card itself, its corners cut by a window shape, and it goes without a shadow.
  seeThrough_ = translucentWindowsAvailable();
  if (seeThrough_) setAttribute(Qt::WA_TranslucentBackground);
  setModal(true);
  auto* outer = new QVBoxLayout(this);
  const int margin = seeThrough_ ? kShadowMargin : 0;
  outer->setContentsMargins(margin, margin, margin, margin);
  card_->setProperty("hvRole", QStringLiteral("dialog"));
  card_->setMinimumWidth(320);
  outer->addWidget(card_);

  body_ = new QVBoxLayout(card_);
  body_->setContentsMargins(24, 22, 24, 18);
  body_->setSpacing(10);
  icon_->hide();
  title_->setProperty("hvRole", QStringLiteral("dialogTitle"));
  title_->setWordWrap(true);
  title_->hide();
  text_->setProperty("hvRole", QStringLiteral("dialogContent"));
  text_->setWordWrap(true);
  text_->hide();
  body_->addWidget(icon_);
  body_->addWidget(title_);
  body_->addWidget(text_);
  actions_ = new QHBoxLayout;
  actions_->setSpacing(8);
  actions_->addStretch(1);
  body_->addSpacing(6);
  body_->addLayout(actions_);

  if (seeThrough_) addShadow();
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &CardDialog::restyleShadow);
}

void CardDialog::setIcon(const QPixmap& icon) {
  icon_->setPixmap(icon);
  icon_->setVisible(!icon.isNull());
}

void CardDialog::setTitle(const QString& title) {
  title_->setText(title);
  title_->setVisible(!title.isEmpty());
  setWindowTitle(title);
}

void CardDialog::setText(const QString& text) {
  text_->setText(text);
  text_->setVisible(!text.isEmpty());
}

void CardDialog::setContent(QWidget* content) {
  content->setParent(card_);
  body_->insertWidget(body_->indexOf(text_) + 1, content);
}

QPushButton* CardDialog::addAction(const QString& label, ActionKind kind) {
  auto* button = new QPushButton(label, card_);
  const bool filled = kind == ActionKind::Primary || kind == ActionKind::Danger;
  button->setProperty("hvRole", filled                          ? QStringLiteral("filled")
                                : kind == ActionKind::Secondary ? QStringLiteral("outlined")
                                                                : QStringLiteral("text"));
  if (kind == ActionKind::Danger) button->setProperty("hvTone", QStringLiteral("danger"));
  button->setAutoDefault(false);
  actions_->addWidget(button);
  return button;
}

void CardDialog::setVisible(bool visible) {
  if (visible && showInsideWindow(this)) {
    // Inside a window the see-through margin always shows what lies behind it.
    if (!seeThrough_) {
      seeThrough_ = true;
      clearMask();
      layout()->setContentsMargins(kShadowMargin, kShadowMargin, kShadowMargin, kShadowMargin);
      addShadow();
    }
  }
  QDialog::setVisible(visible);
}

bool CardDialog::focusNextPrevChild(bool next) {
  return focusInReadingOrder(this, next) || QDialog::focusNextPrevChild(next);
}

void CardDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (seeThrough_) return;
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
  setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void CardDialog::addShadow() {
  auto* shadow = new QGraphicsDropShadowEffect(card_);
  shadow->setBlurRadius(32);
  shadow->setOffset(0, 8);
  card_->setGraphicsEffect(shadow);
  restyleShadow();
}

void CardDialog::restyleShadow() {
  if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(card_->graphicsEffect())) {
    shadow->setColor(AppTheme::themeFor(this).dialog.shadow);
  }
}

}  // namespace hv
