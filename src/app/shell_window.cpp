#include "app/shell_window.h"

#include "shared/ui/snack_bar_host.h"
#include "shared/ui/window_frame.h"
#include "theme/reading_order.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace hv {

namespace {
constexpr int kTitleBarHeight = 40;

QToolButton* titleButton(const QString& glyph, const QString& tip, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(glyph);
  b->setToolTip(tip);
  // Read out by what it does, not by its glyph ("en dash"), and reached by Tab like the
  // home's own window buttons.
  b->setAccessibleName(tip);
  b->setAutoRaise(true);
  b->setFixedSize(34, 28);
  b->setFocusPolicy(Qt::TabFocus);
  return b;
}
}  // namespace

ShellWindow::ShellWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), drag_(std::make_unique<WindowDragGesture>()) {
  setObjectName(QStringLiteral("ShellWindow"));
  setWindowTitle(QStringLiteral("Halvenor"));
  resize(1280, 820);
  setMinimumSize(720, 480);

  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);

  titleBar_ = new QWidget(this);
  titleBar_->setObjectName(QStringLiteral("TitleBar"));
  titleBar_->setFixedHeight(kTitleBarHeight);
  titleBar_->setAttribute(Qt::WA_StyledBackground);  // the theme's style sheet paints it
  auto* bar = new QHBoxLayout(titleBar_);
  bar->setContentsMargins(14, 0, 6, 0);
  bar->setSpacing(2);
  auto* name = new QLabel(QStringLiteral("Halvenor"), titleBar_);
  name->setObjectName(QStringLiteral("TitleBarName"));
  bar->addWidget(name);
  bar->addStretch(1);
  auto* minimise = titleButton(QStringLiteral("\u2013"), tr("Minimise"), titleBar_);
  auto* maximise = titleButton(QStringLiteral("\u25A1"), tr("Maximise"), titleBar_);
  auto* close = titleButton(QStringLiteral("\u2715"), tr("Close"), titleBar_);
  close->setObjectName(QStringLiteral("TitleBarClose"));
  bar->addWidget(minimise);
  bar->addWidget(maximise);
  bar->addWidget(close);
  connect(minimise, &QToolButton::clicked, this, &QWidget::showMinimized);
  connect(maximise, &QToolButton::clicked, this, [this] { isMaximized() ? showNormal() : showMaximized(); });
  connect(close, &QToolButton::clicked, this, &QWidget::close);
  layout_->addWidget(titleBar_);

  snacks_ = new SnackBarHost(this);
  resizer_ = new FramelessResizer(this);
}

ShellWindow::~ShellWindow() = default;

void ShellWindow::setTitleBarVisible(bool visible) { titleBar_->setVisible(visible); }

void ShellWindow::setContent(QWidget* content) {
  if (content_) {
    layout_->removeWidget(content_);
    content_->deleteLater();
  }
  content_ = content;
  if (content) {
    content->setParent(this);
    layout_->addWidget(content, 1);
  }
  snacks_->raise();
}

void ShellWindow::mousePressEvent(QMouseEvent* event) {
  // A drag on the title bar strip moves the window.
  if (event->button() == Qt::LeftButton && event->position().y() < kTitleBarHeight) {
    drag_->press(this, event->globalPosition());
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void ShellWindow::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) && drag_->move(event->globalPosition())) {
    event->accept();
    return;
  }
  QWidget::mouseMoveEvent(event);
}

void ShellWindow::mouseReleaseEvent(QMouseEvent* event) {
  drag_->release();
  QWidget::mouseReleaseEvent(event);
}

bool ShellWindow::focusNextPrevChild(bool next) {
  // The pages are built as the user goes, so the order they were made in is not the order
  // they read in.
  return focusInReadingOrder(this, next) || QWidget::focusNextPrevChild(next);
}

void ShellWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && event->position().y() < kTitleBarHeight) {
    drag_->release();
    isMaximized() ? showNormal() : showMaximized();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

}  // namespace hv
