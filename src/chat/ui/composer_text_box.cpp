#include "chat/ui/composer_text_box.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace hv {

ComposerTextBox::ComposerTextBox(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(false);
  setTabChangesFocus(true);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  document()->setDocumentMargin(2);
  connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
          &ComposerTextBox::fitHeight);
  fitHeight();
}

void ComposerTextBox::setMaxLines(int lines) {
  if (lines == maxLines_) return;
  maxLines_ = lines;
  fitHeight();
}

int ComposerTextBox::lineCount() const {
  int lines = 0;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    lines += layout != nullptr && layout->lineCount() > 0 ? layout->lineCount() : 1;
  }
  return std::max(lines, 1);
}

int ComposerTextBox::heightForLines(int lines) const {
  const QMargins frame = contentsMargins();
  const QMargins viewport = viewportMargins();
  const int margin = static_cast<int>(2 * document()->documentMargin());
  return lines * fontMetrics().lineSpacing() + margin + frame.top() + frame.bottom() + viewport.top() +
         viewport.bottom() + 2;
}

QSize ComposerTextBox::sizeHint() const {
  return {QTextEdit::sizeHint().width(), heightForLines(std::min(lineCount(), maxLines_))};
}

QSize ComposerTextBox::minimumSizeHint() const { return {60, heightForLines(1)}; }

void ComposerTextBox::resizeEvent(QResizeEvent* event) {
  QTextEdit::resizeEvent(event);
  fitHeight();
}

void ComposerTextBox::fitHeight() {
  const int wanted = heightForLines(std::min(lineCount(), maxLines_));
  if (height() != wanted) setFixedHeight(wanted);
}

}  // namespace hv
