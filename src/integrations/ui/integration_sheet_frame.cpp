#include "integrations/ui/integration_sheet_frame.h"

#include "integrations/ui/integration_icons.h"
#include "shared/ui/in_window_dialog.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hv {

namespace {
constexpr int kSheetMaxWidth = 720;
}

_IntegrationSheetFrame::_IntegrationSheetFrame(QWidget* icon, const QString& title, const QString& subtitle,
                                               const QString& action, double heightFactor, bool isDark, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      isDark_(isDark),
      heightFactor_(heightFactor),
      actionText_(action) {
  setAttribute(Qt::WA_TranslucentBackground);
  setModal(true);
  setAccessibleName(title);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(20, 10, 20, 16);
  outer->setSpacing(10);
  auto* handle = new QWidget(this);
  handle->setFixedSize(36, 4);
  handle->setAutoFillBackground(true);
  QPalette hp = handle->palette();
  hp.setColor(QPalette::Window, withOpacity(AppTheme::muted(isDark), 0.4));
  handle->setPalette(hp);
  outer->addWidget(handle, 0, Qt::AlignHCenter);

  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  if (icon) {
    icon->setParent(this);
    header->addWidget(icon, 0, Qt::AlignVCenter);
  }
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_ = new QLabel(title, this);
  title_->setTextFormat(Qt::PlainText);
  title_->setFont(AppTheme::ui(AppTheme::onBg(isDark), 17, {.fontWeight = 600}).font(title_->font()));
  texts->addWidget(title_);
  if (!subtitle.isEmpty()) {
    auto* sub = new QLabel(subtitle, this);
    sub->setTextFormat(Qt::PlainText);
    sub->setFont(AppTheme::ui(AppTheme::iconMuted(isDark), 12.5).font(sub->font()));
    QPalette pal = sub->palette();
    pal.setColor(QPalette::WindowText, AppTheme::iconMuted(isDark));
    sub->setPalette(pal);
    texts->addWidget(sub);
  }
  header->addLayout(texts, 1);
  close_ = new QToolButton(this);
  close_->setIcon(integrationIcon(IntegrationIcon::Close, 18, AppTheme::muted(isDark)));
  close_->setAutoRaise(true);
  close_->setToolTip(tr("Close"));
  close_->setAccessibleName(tr("Close"));
  connect(close_, &QToolButton::clicked, this, &QDialog::reject);
  header->addWidget(close_, 0, Qt::AlignTop);
  outer->addLayout(header);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFixedHeight(1);
  divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppTheme::border(isDark).name()));
  outer->addWidget(divider);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);
  auto* inner = new QWidget(scroll);
  content_ = inner;
  fields_ = new QVBoxLayout(inner);
  fields_->setContentsMargins(0, 4, 4, 4);
  fields_->setSpacing(12);
  scroll->setWidget(inner);
  scroll->viewport()->setAutoFillBackground(false);
  // The sheet paints its own card; the scroller shows it through.
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  outer->addWidget(scroll, 1);

  action_ = new QPushButton(action, this);
  action_->setProperty("hvRole", QStringLiteral("filled"));
  action_->setAutoDefault(false);
  action_->setMinimumHeight(40);
  auto* actionRow = new QHBoxLayout(action_);
  actionRow->setContentsMargins(0, 0, 0, 0);
  ring_ = new ProgressRing(action_, 18);
  ring_->setColor(Qt::white);
  ring_->setAccessibleName(tr("Saving"));
  ring_->hide();
  actionRow->addWidget(ring_, 0, Qt::AlignCenter);
  outer->addWidget(action_);
}

QString _IntegrationSheetFrame::titleText() const { return title_->text(); }

void _IntegrationSheetFrame::finishTabOrder() {
  QWidget* last = nullptr;
  for (QWidget* w = close_->nextInFocusChain(); w && w != close_; w = w->nextInFocusChain())
    if (content_->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) last = w;
  if (last) setTabOrder(last, action_);
}

void _IntegrationSheetFrame::setSaving(bool saving) {
  saving_ = saving;
  action_->setEnabled(!saving);
  action_->setText(saving ? QString() : actionText_);
  action_->setAccessibleName(saving ? tr("Saving") : actionText_);
  ring_->setVisible(saving);
}

void _IntegrationSheetFrame::setVisible(bool visible) {
  if (visible) showInsideWindow(this, InWindowPlacement::Bottom);
  QDialog::setVisible(visible);
}

void _IntegrationSheetFrame::placeOver(QWidget* window) {
  const QRect area = window ? window->window()->geometry()
                            : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                : QRect(0, 0, 800, 600));
  const int w = std::min(area.width(), kSheetMaxWidth);
  const int h = std::max(240, int(area.height() * heightFactor_));
  setFixedWidth(w);
  setMinimumHeight(std::min(h, area.height()));
  setMaximumHeight(area.height());
  resize(w, std::min(h, area.height()));
  setGeometry(area.x() + (area.width() - w) / 2, area.bottom() + 1 - height(), w, height());
}

void _IntegrationSheetFrame::showMessage(const QString& text) {
  QWidget* anchor = parentWidget() ? parentWidget() : this;
  SnackBarHost* host = SnackBarHost::of(anchor);
  if (!host && anchor->window()) host = new SnackBarHost(anchor->window());
  if (host) host->showMessage(text);
  emit messageShown(text);
}

void _IntegrationSheetFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // Rounded at the top only: the sheet rises from the window's bottom edge.
  path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 16), 16, 16);
  p.setClipRect(rect());
  p.fillPath(path, AppTheme::cardBg(isDark_));
  p.setPen(QPen(AppTheme::border(isDark_), 0.5));
  p.drawPath(path);
}

}  // namespace hv
