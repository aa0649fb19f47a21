#include "chat_window/selectable_text_view.h"

#include "theme/app_theme.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace hv {

SelectableTextView::SelectableTextView(bool markdown, QWidget* parent) : QWidget(parent), markdown_(markdown) {
  setFocusPolicy(Qt::ClickFocus);
  setCursor(Qt::IBeamCursor);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  QSizePolicy policy = sizePolicy();
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setAccessibleName(tr("Answer"));
  layout_ = std::make_unique<BubbleLayout>(font(), markdown_);
}

void SelectableTextView::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  setAccessibleDescription(text_);
  updateGeometry();
  update();
}

void SelectableTextView::ensureLayout(int width) const {
  width = std::max(1, width);
  if (width == laidOutWidth_ && text_.size() == laidOutText_.size() && text_ == laidOutText_) return;
  layout_->update(text_, width);
  laidOutText_ = text_;
  laidOutWidth_ = width;
}

int SelectableTextView::heightForWidth(int width) const {
  ensureLayout(width);
  return int(std::ceil(layout_->size().height()));
}

QSize SelectableTextView::sizeHint() const {
  const int w = laidOutWidth_ > 0 ? laidOutWidth_ : 400;
  return {w, heightForWidth(w)};
}

QSize SelectableTextView::minimumSizeHint() const { return {40, fontMetrics().height()}; }

void SelectableTextView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ensureLayout(width());
}

void SelectableTextView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    layout_ = std::make_unique<BubbleLayout>(font(), markdown_);
    laidOutWidth_ = -1;
    updateGeometry();
  }
}

void SelectableTextView::paintEvent(QPaintEvent* event) {
  ensureLayout(width());
  QPainter p(this);
  const bool dark = AppTheme::isDark(this);
  layout_->draw(&p, AppTheme::onBg(dark), QRectF(event->rect()), selection_, palette().color(QPalette::Highlight),
                palette().color(QPalette::HighlightedText));
}

void SelectableTextView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  ensureLayout(width());
  const auto caret = layout_->hitTest(event->position());
  if (event->modifiers() & Qt::ShiftModifier)
    selection_.caret = caret;
  else
    selection_ = {caret, caret};
  selecting_ = true;
  setFocus(Qt::MouseFocusReason);
  update();
}

void SelectableTextView::mouseMoveEvent(QMouseEvent* event) {
  if (!selecting_) return QWidget::mouseMoveEvent(event);
  selection_.caret = layout_->hitTest(event->position());
  update();
}

void SelectableTextView::mouseReleaseEvent(QMouseEvent* event) {
  if (!selecting_) return QWidget::mouseReleaseEvent(event);
  selecting_ = false;
  if (!selection_.isEmpty() && QApplication::clipboard()->supportsSelection())
    QApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
}

void SelectableTextView::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click selects the word under the pointer.
  ensureLayout(width());
  const auto caret = layout_->hitTest(event->position());
  const QString block = layout_->textBetween({caret.block, 0}, {caret.block, 1 << 30});
  int from = std::clamp(caret.pos, 0, int(block.size()));
  int to = from;
  while (from > 0 && block.at(from - 1).isLetterOrNumber()) --from;
  while (to < block.size() && block.at(to).isLetterOrNumber()) ++to;
  selection_ = {{caret.block, from}, {caret.block, to}};
  update();
}

QString SelectableTextView::selectedText() const {
  if (selection_.isEmpty()) return {};
  return layout_->textBetween(selection_.anchor, selection_.caret);
}

void SelectableTextView::selectAll() {
  ensureLayout(width());
  selection_ = {{0, 0}, layout_->end()};
  update();
}

void SelectableTextView::copySelection() const {
  const QString text = selectedText();
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void SelectableTextView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) return copySelection();
  if (event->matches(QKeySequence::SelectAll)) return selectAll();
  QWidget::keyPressEvent(event);
}

void SelectableTextView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copy = menu.addAction(tr("Copy"), this, &SelectableTextView::copySelection);
  copy->setShortcut(QKeySequence::Copy);
  copy->setEnabled(!selection_.isEmpty());
  QAction* all = menu.addAction(tr("Select All"), this, &SelectableTextView::selectAll);
  all->setShortcut(QKeySequence::SelectAll);
  menu.exec(event->globalPos());
}

}  // namespace hv
