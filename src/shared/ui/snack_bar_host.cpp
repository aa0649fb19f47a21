#include "shared/ui/snack_bar_host.h"

#include "api/api_exception.h"
#include "theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

namespace hv {

SnackBarHost::SnackBarHost(QWidget* parent)
    : QWidget(parent), label_(new QLabel(this)), action_(new QPushButton(this)), timer_(new QTimer(this)) {
  setObjectName(QStringLiteral("SnackBarHost"));
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 12, 10, 12);
  layout->setSpacing(12);
  label_->setWordWrap(true);
  label_->setProperty("hvRole", QStringLiteral("snackText"));  // text look from the theme's style sheet
  layout->addWidget(label_, 1);
  action_->setProperty("hvRole", QStringLiteral("snackAction"));
  action_->setCursor(Qt::PointingHandCursor);
  action_->hide();
  layout->addWidget(action_);
  connect(action_, &QPushButton::clicked, this, [this] {
    auto callback = std::move(onAction_);
    hideMessage();
    if (callback) callback();
  });
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &SnackBarHost::hideMessage);
  parent->installEventFilter(this);
  hide();
}

SnackBarHost* SnackBarHost::of(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* self = qobject_cast<SnackBarHost*>(w)) return self;
    if (auto* host = w->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly)) return host;
  }
  return nullptr;
}

void SnackBarHost::showMessage(const QString& text, int durationMs, std::optional<QColor> fill) {
  onAction_ = nullptr;
  fill_ = fill;
  action_->hide();
  present(text, durationMs);
}

void SnackBarHost::showAction(const QString& text, const QString& actionLabel, std::function<void()> onAction,
                              int durationMs) {
  onAction_ = std::move(onAction);
  fill_.reset();
  action_->setText(actionLabel);
  action_->show();
  present(text, durationMs);
}

void SnackBarHost::present(const QString& text, int durationMs) {
  label_->setText(text);
  relayout();
  show();
  raise();
  if (durationMs > 0) {
    timer_->start(durationMs);
  } else {
    timer_->stop();
  }
  emit messageShown(text);
}

void SnackBarHost::hideMessage() {
  timer_->stop();
  onAction_ = nullptr;
  label_->clear();
  hide();
}

QString SnackBarHost::currentText() const { return isVisible() ? label_->text() : QString(); }

void SnackBarHost::setAnchor(QWidget* area) {
  if (anchor_) anchor_->removeEventFilter(this);
  anchor_ = area;
  if (anchor_) anchor_->installEventFilter(this);
  relayout();
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event) {
  const bool watchedArea = watched == parentWidget() || (anchor_ && watched == anchor_);
  if (watchedArea && (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                      (watched == anchor_ && event->type() == QEvent::Move)))
    relayout();
  return QWidget::eventFilter(watched, event);
}

void SnackBarHost::relayout() {
  QWidget* p = parentWidget();
  if (!p) return;
  const QRect box = anchor_ ? QRect(anchor_->mapTo(p, QPoint(0, 0)), anchor_->size()) : p->rect();
  const int maxWidth = std::min(560, box.width() - 32);
  const int width = std::max(120, maxWidth);
  const int height =
      std::max(48, layout()->heightForWidth(width) > 0 ? layout()->heightForWidth(width) : sizeHint().height());
  setGeometry(box.x() + (box.width() - width) / 2, box.y() + box.height() - height - 24, width, height);
}

void SnackBarHost::paintEvent(QPaintEvent*) {
  const SnackBarLook& look = AppTheme::themeFor(this).snackBar;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), look.radius, look.radius);
  painter.fillPath(path, fill_.value_or(look.fill));
  if (look.outline.alpha() > 0) {
    painter.setPen(QPen(look.outline, 1));
    painter.drawPath(path);
  }
}

void showApiErrorSnack(QWidget* context, const ApiException& error) {
  QPointer<QWidget> guard(context);
  if (!guard) return;
  if (auto* host = SnackBarHost::of(guard)) host->showMessage(error.message());
}

}  // namespace hv
