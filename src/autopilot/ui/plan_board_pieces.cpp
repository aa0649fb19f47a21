#include "autopilot/ui/plan_board_pieces.h"

#include "autopilot/ui/plan_board_views.h"

#include <QPainter>
#include <QVBoxLayout>

namespace hv {

QLabel* boardText(const QString& text, const QColor& color, QWidget* parent, bool selectable) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  p.setColor(QPalette::Text, color);
  label->setPalette(p);
  if (selectable) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFocusPolicy(Qt::ClickFocus);
  }
  return label;
}

QLabel* boardLabel(const QString& text, const QColor& color, QWidget* parent) {
  QLabel* label = boardText(text, color, parent);
  label->setWordWrap(false);
  QFont f = label->font();
  f.setPointSizeF(f.pointSizeF() * 0.85);
  f.setWeight(QFont::Medium);
  f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  label->setFont(f);
  return label;
}

ClampedText::ClampedText(QString text, int maxLines, const QColor& color, QWidget* parent)
    : QLabel(parent), full_(std::move(text)), maxLines_(maxLines) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, color);
  setPalette(p);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setAccessibleName(full_);
  refit();
}

void ClampedText::setMaxLines(int maxLines) {
  maxLines_ = maxLines;
  refit();
  updateGeometry();
}

int ClampedText::heightForWidth(int width) const {
  const int lines = int(boardTextLines(full_, font(), width, maxLines_).size());
  return lines * fontMetrics().lineSpacing();
}

QSize ClampedText::sizeHint() const {
  const int w = std::min(fontMetrics().horizontalAdvance(full_) + 2, 400);
  return {w, heightForWidth(std::max(width(), 100))};
}

QSize ClampedText::minimumSizeHint() const { return {20, fontMetrics().lineSpacing()}; }

void ClampedText::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  refit();
}

void ClampedText::refit() {
  const QString shown = boardTextLines(full_, font(), std::max(width(), 40), maxLines_).join(QLatin1Char('\n'));
  if (shown != text()) setText(shown);
}

BoardBox::BoardBox(std::optional<QColor> fill, std::optional<QColor> outline, QWidget* parent, int padding, int spacing)
    : QWidget(parent), fill_(std::move(fill)), outline_(std::move(outline)), column_(new QVBoxLayout(this)) {
  column_->setContentsMargins(padding, padding, padding, padding);
  column_->setSpacing(spacing);
}

void BoardBox::setOutline(std::optional<QColor> outline) {
  outline_ = std::move(outline);
  update();
}

void BoardBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(outline_ ? QPen(*outline_, 1) : QPen(Qt::NoPen));
  p.setBrush(fill_ ? QBrush(*fill_) : QBrush(Qt::NoBrush));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

QWidget* boardDivider(const QColor& color, QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  QPalette p = line->palette();
  p.setColor(QPalette::Window, color);
  line->setPalette(p);
  return line;
}

}  // namespace hv
