#include "autopilot/ui/canvas_rich_text.h"

#include "autopilot/ui/canvas_icons.h"
#include "shared/markdown/shared_markdown_view.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace hv {

namespace {
constexpr int kCardHeight = 52;
}

DiagramCard::DiagramCard(QString source, QString title, bool isDark, QWidget* parent)
    : QWidget(parent),
      source_(std::move(source)),
      title_(std::move(title)),
      firstLine_(diagramFirstLine(source_)),
      isDark_(isDark) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setProperty("hvAccessibleRole", static_cast<int>(QAccessible::Button));
  setAccessibleName(title_);
  setAccessibleDescription(tr("Opens the diagram"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setMinimumHeight(kCardHeight);
}

QSize DiagramCard::sizeHint() const { return {320, kCardHeight}; }

void DiagramCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 4.5, -0.5, -4.5);
  p.setPen(QPen(showsFocusIndicator(this) ? AppTheme::canvasBlue(isDark_) : AppTheme::border(isDark_), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(r, 8, 8);
  const int cy = height() / 2;
  p.drawPixmap(12, cy - 9, canvasIcon(CanvasIcon::tree, 18, AppTheme::muted(isDark_)));
  QFont titleFont = font();
  titleFont.setWeight(QFont::Medium);
  QFont small = font();
  small.setPointSizeF(font().pointSizeF() * 0.9);
  QFont mono(AppTheme::monoFamily());
  mono.setPointSizeF(font().pointSizeF() * 0.85);
  p.setFont(small);
  const QString open = QStringLiteral("open");
  const int openWidth = QFontMetrics(small).horizontalAdvance(open);
  p.setPen(AppTheme::canvasBlue(isDark_));
  p.drawText(QRect(width() - openWidth - 14, 0, openWidth, height()), Qt::AlignVCenter, open);
  const int textLeft = 40;
  const int textWidth = std::max(0, width() - textLeft - openWidth - 28);
  p.setFont(titleFont);
  p.setPen(AppTheme::onBg(isDark_));
  const QFontMetrics tm(titleFont);
  if (firstLine_.isEmpty()) {
    p.drawText(QRect(textLeft, 0, textWidth, height()), Qt::AlignVCenter,
               tm.elidedText(title_, Qt::ElideRight, textWidth));
    return;
  }
  p.drawText(QRect(textLeft, cy - tm.height(), textWidth, tm.height()), Qt::AlignVCenter,
             tm.elidedText(title_, Qt::ElideRight, textWidth));
  p.setFont(mono);
  p.setPen(AppTheme::muted(isDark_));
  const QFontMetrics mm(mono);
  p.drawText(QRect(textLeft, cy + 1, textWidth, mm.height()), Qt::AlignVCenter,
             mm.elidedText(firstLine_, Qt::ElideRight, textWidth));
}

void DiagramCard::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit tapped();
}

void DiagramCard::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    emit tapped();
    return;
  }
  QWidget::keyPressEvent(event);
}

CanvasRichText::CanvasRichText(Options options, QWidget* parent)
    : QWidget(parent), blocks_(splitCanvasBlocks(options.text, options.maxChars)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  int diagrams = 0;
  for (const auto& block : blocks_) {
    if (block.isDiagram) {
      auto* card =
          new DiagramCard(block.text, canvasDiagramTitle(options.diagramTitle, diagrams++), options.isDark, this);
      connect(card, &DiagramCard::tapped, this, [card, open = options.onOpenDiagram] {
        if (open) open(card->source(), card->title());
      });
      column->addWidget(card);
    } else {
      column->addWidget(new SharedMarkdownView(
          block.text, options.isDark,
          SharedMarkdownView::Options{
              .shrinkWrap = true, .padding = QMargins(0, 0, 0, 0), .background = QColor(Qt::transparent)},
          this));
    }
  }
  if (blocks_.isEmpty()) setFixedHeight(0);
}

}  // namespace hv
