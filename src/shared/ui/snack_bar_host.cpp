#include "shared/ui/snack_bar_host.h"

#include "api/api_exception.h"
#include "theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace hv {

SnackBarHost::SnackBarHost(QWidget* parent) : QWidget(parent), label_(new QLabel(this)), timer_(new QTimer(this)) {
  setObjectName(QStringLiteral("SnackBarHost"));
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 12);
  label_->setWordWrap(true);
  layout->addWidget(label_);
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

void SnackBarHost::showMessage(const QString& text, int durationMs) {
  label_->setText(text);
  restyle();
  relayout();
  show();
  raise();
  timer_->start(durationMs);
  emit messageShown(text);
}

void SnackBarHost::hideMessage() {
  timer_->stop();
  label_->clear();
  hide();
}

QString SnackBarHost::currentText() const { return isVisible() ? label_->text() : QString(); }

void SnackBarHost::restyle() {
  const SnackBarLook& look = AppTheme::themeFor(this).snackBar;
  label_->setFont(look.textStyle.font(font()));
  QPalette pal = label_->palette();
  pal.setColor(QPalette::WindowText, look.text);
  label_->setPalette(pal);
}

void SnackBarHost::changeEvent(QEvent* event) {
  // A new theme arrives as a palette or style change: follow it while shown.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
    if (!restyling_) {
      restyling_ = true;
      restyle();
      restyling_ = false;
    }
    update();
  }
  QWidget::changeEvent(event);
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) relayout();
  return QWidget::eventFilter(watched, event);
}

void SnackBarHost::relayout() {
  QWidget* p = parentWidget();
  if (!p) return;
  const int maxWidth = std::min(560, p->width() - 32);
  const int width = std::max(120, maxWidth);
  const int height = std::max(48, layout()->heightForWidth(width) > 0 ? layout()->heightForWidth(width) : sizeHint().height());
  setGeometry((p->width() - width) / 2, p->height() - height - 24, width, height);
}

void SnackBarHost::paintEvent(QPaintEvent*) {
  const SnackBarLook& look = AppTheme::themeFor(this).snackBar;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), look.radius, look.radius);
  painter.fillPath(path, look.fill);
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
