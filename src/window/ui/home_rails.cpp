#include "window/ui/home_rails.h"

#include "shared/ui/line_icon.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

namespace hv {

namespace {

const QString kChatIcon = QStringLiteral(
    R"(<path class="s" d="M5 5h14a1 1 0 0 1 1 1v9a1 1 0 0 1-1 1H10l-4 3v-3H5a1 1 0 0 1-1-1V6a1 1 0 0 1 1-1z"/>)");
const QString kHistoryIcon =
    QStringLiteral(R"(<path class="s" d="M4 12a8 8 0 1 0 2.3-5.6M4 4v4h4"/><path class="s" d="M12 8v4l3 2"/>)");
const QString kSidebarIcon =
    QStringLiteral(R"(<rect class="s" x="3" y="4" width="18" height="16" rx="2"/><path class="s" d="M9 4v16"/>)");
const QString kRailsSettingsIcon = QStringLiteral(
    R"(<circle class="s" cx="12" cy="12" r="3"/>)"
    R"(<path class="s" d="M12 3l1.6 2.3 2.7-.6.6 2.7L19.2 9 18 11.5l1.2 2.5-2.3 1.6-.6 2.7-2.7-.6L12 20l-1.6-2.3-2.7.6-.6-2.7L4.8 14 6 11.5 4.8 9l2.3-1.6.6-2.7 2.7.6z"/>)");
constexpr int kIcon = 18;

QVBoxLayout* railColumn(QWidget* rail) {
  auto* column = new QVBoxLayout(rail);
  column->setContentsMargins(3, 8, 3, 6);
  column->setSpacing(4);
  return column;
}

}  // namespace

RailButton::RailButton(QString svgBody, const QString& text, Tone tone, QWidget* parent)
    : QAbstractButton(parent), svg_(std::move(svgBody)), tone_(tone) {
  setToolTip(text);
  setAccessibleName(text);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setFixedSize(sizeHint());
}

void RailButton::enterEvent(QEnterEvent* event) {
  hover_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void RailButton::leaveEvent(QEvent* event) {
  hover_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void RailButton::paintEvent(QPaintEvent*) {
  const bool dark = AppTheme::isDark(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  if (hover_ || isDown()) {
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::cardHover(dark));
    p.drawRoundedRect(box, 8, 8);
  }
  if (showsFocusIndicator(this)) {
    p.setPen(QPen(AppTheme::primary(dark), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 8, 8);
  }
  const QColor color = tone_ == Tone::Primary ? AppTheme::primary(dark) : AppTheme::iconMuted(dark);
  const QRect icon((width() - kIcon) / 2, (height() - kIcon) / 2, kIcon, kIcon);
  p.drawPixmap(icon, lineIconPixmap(svg_, kIcon, color, devicePixelRatioF()));
}

CollapsedRail::CollapsedRail(std::function<void()> onExpand, QWidget* parent)
    : QWidget(parent),
      chat_(new RailButton(kChatIcon, tr("Show chat"), RailButton::Tone::Primary, this)),
      history_(new RailButton(kHistoryIcon, tr("Show history"), RailButton::Tone::Faint, this)) {
  setObjectName(QStringLiteral("CollapsedRail"));
  auto* column = railColumn(this);
  column->addWidget(chat_, 0, Qt::AlignHCenter);
  column->addWidget(history_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  connect(chat_, &QAbstractButton::clicked, this, [onExpand] { onExpand(); });
  connect(history_, &QAbstractButton::clicked, this, [onExpand] { onExpand(); });
}

CollapsedFilesRail::CollapsedFilesRail(std::function<void()> onExpand, std::function<void()> onProjectSettings,
                                       QWidget* parent)
    : QWidget(parent),
      files_(new RailButton(kSidebarIcon, tr("Show project files"), RailButton::Tone::Primary, this)),
      settings_(new RailButton(kRailsSettingsIcon, tr("Project settings"), RailButton::Tone::Faint, this)) {
  setObjectName(QStringLiteral("CollapsedFilesRail"));
  auto* column = railColumn(this);
  column->addWidget(files_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  column->addWidget(settings_, 0, Qt::AlignHCenter);
  connect(files_, &QAbstractButton::clicked, this, [onExpand] { onExpand(); });
  connect(settings_, &QAbstractButton::clicked, this, [onProjectSettings] { onProjectSettings(); });
}

PanelBox::PanelBox(QWidget* content, Options options, QWidget* parent)
    : QFrame(parent), content_(nullptr), options_(std::move(options)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(0);
  setAcceptDrops(options_.acceptsDrops);
  setContent(content);
}

void PanelBox::setContent(QWidget* content) {
  if (content_) {
    layout()->removeWidget(content_);
    content_->deleteLater();
  }
  content_ = content;
  if (content_) {
    // Content built inside the box stays where it is: a move restyles the whole tree.
    if (content_->parentWidget() != this) content_->setParent(this);
    layout()->addWidget(content_);
    content_->show();
  }
  clip();
}

void PanelBox::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  clip();
}

void PanelBox::clip() {
  // The content is cut to the rounded corners.
  if (!content_) return;
  QPainterPath path;
  path.addRoundedRect(QRectF(content_->rect()), kRadius - 1, kRadius - 1);
  content_->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void PanelBox::paintEvent(QPaintEvent*) {
  const bool dark = AppTheme::isDark(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double stroke = dropHover_ ? 1.5 : 0.5;
  const QRectF box = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
  p.setBrush(options_.filled ? QBrush(AppTheme::panelBg(dark)) : QBrush(Qt::NoBrush));
  p.setPen(QPen(dropHover_ ? AppTheme::primary(dark) : AppTheme::border(dark), stroke));
  p.drawRoundedRect(box, kRadius, kRadius);
}

void PanelBox::setDropHover(bool hover) {
  if (dropHover_ == hover) return;
  dropHover_ = hover;
  update();
}

void PanelBox::dragEnterEvent(QDragEnterEvent* event) {
  if (!event->mimeData()->hasUrls()) return;
  event->acceptProposedAction();
  setDropHover(true);
}

void PanelBox::dragLeaveEvent(QDragLeaveEvent* event) {
  QFrame::dragLeaveEvent(event);
  setDropHover(false);
}

void PanelBox::dropEvent(QDropEvent* event) {
  setDropHover(false);
  const QList<QUrl> urls = event->mimeData()->urls();
  event->acceptProposedAction();
  if (options_.onDrop) options_.onDrop(urls);
}

}  // namespace hv
