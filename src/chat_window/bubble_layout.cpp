#include "chat_window/bubble_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace hv {

namespace {

bool isFence(QStringView line) {
  const QStringView t = line.trimmed();
  return t.startsWith(u"```") || t.startsWith(u"~~~");
}

bool isBlank(QStringView line) { return line.trimmed().isEmpty(); }

/// Whether a line after a blank line may belong to the block above it: indented
/// continuations, list items (a loose list), quotes and tables stay together.
bool mayContinue(QStringView line) {
  if (line.isEmpty()) return true;
  const QChar c = line.front();
  if (c.isSpace() || c == u'-' || c == u'*' || c == u'+' || c == u'>' || c == u'|' || c == u'[') return true;
  if (c.isDigit()) {
    qsizetype i = 0;
    while (i < line.size() && line[i].isDigit()) ++i;
    if (i < line.size() && (line[i] == u'.' || line[i] == u')')) return true;
  }
  return false;
}

}  // namespace

QList<QStringView> splitTopLevelBlocks(QStringView text) {
  QList<QStringView> blocks;
  qsizetype blockStart = 0;
  qsizetype pos = 0;
  bool inFence = false;
  bool afterBlank = false;
  qsizetype blankStart = -1;  // where the run of blank lines before `pos` began
  while (pos <= text.size()) {
    qsizetype end = text.indexOf(u'\n', pos);
    if (end < 0) end = text.size();
    const QStringView line = text.mid(pos, end - pos);
    if (inFence) {
      if (isFence(line)) inFence = false;
    } else if (isBlank(line)) {
      if (!afterBlank) blankStart = pos;
      afterBlank = true;
    } else {
      if (afterBlank && !mayContinue(line) && blankStart > blockStart) {
        blocks.append(text.mid(blockStart, blankStart - blockStart).trimmed());
        blockStart = pos;
      }
      afterBlank = false;
      if (isFence(line)) inFence = true;
    }
    if (end >= text.size()) break;
    pos = end + 1;
  }
  const QStringView last = text.mid(blockStart).trimmed();
  if (!last.isEmpty() || blocks.isEmpty()) blocks.append(last);
  return blocks;
}

BubbleLayout::BubbleLayout(QFont font, bool markdown) : font_(std::move(font)), markdown_(markdown) {}

BubbleLayout::~BubbleLayout() = default;

qreal BubbleLayout::gap() const { return QFontMetricsF(font_).lineSpacing() * 0.6; }

void BubbleLayout::update(const QString& text, int width) {
  const bool widthChanged = width != width_;
  width_ = width;
  QList<QStringView> pieces;
  if (markdown_)
    pieces = splitTopLevelBlocks(text);
  else
    pieces.append(QStringView(text));
  std::vector<Block> next;
  next.reserve(pieces.size());
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    const QStringView piece = pieces[i];
    if (!widthChanged && i < qsizetype(blocks_.size()) && blocks_[i].doc && blocks_[i].text == piece) {
      next.push_back(std::move(blocks_[i]));
      continue;
    }
    Block block;
    block.text = piece.toString();
    block.doc = std::make_unique<QTextDocument>();
    block.doc->setDefaultFont(font_);
    block.doc->setDocumentMargin(0);
    if (markdown_)
      block.doc->setMarkdown(block.text);
    else
      block.doc->setPlainText(block.text);
    block.doc->setTextWidth(width);
    ++layoutsMade_;
    next.push_back(std::move(block));
  }
  blocks_ = std::move(next);
}

QSizeF BubbleLayout::size() const {
  qreal height = 0;
  qreal widest = 0;
  for (const Block& b : blocks_) {
    const QSizeF s = b.doc->size();
    height += s.height();
    widest = std::max(widest, s.width());
  }
  if (blocks_.size() > 1) height += gap() * qreal(blocks_.size() - 1);
  return {widest, height};
}

qreal BubbleLayout::idealWidth() const {
  qreal widest = 0;
  for (const Block& b : blocks_) widest = std::max(widest, b.doc->idealWidth());
  return widest;
}

void BubbleLayout::draw(QPainter* painter, const QColor& textColour, const QRectF& visible, const Selection& selection,
                        const QColor& selectionFill, const QColor& selectionText) const {
  const Caret from = std::min(selection.anchor, selection.caret);
  const Caret to = std::max(selection.anchor, selection.caret);
  // Only the blocks that show are drawn: a long answer scrolled mostly out of view
  // costs the part that shows.
  const bool clipped = !visible.isNull();
  const QRectF clip = visible;
  painter->save();
  qreal top = 0;
  for (int i = 0; i < int(blocks_.size()); ++i) {
    const Block& b = blocks_[size_t(i)];
    const qreal height = b.doc->size().height();
    if (!clipped || (top + height >= clip.top() && top <= clip.bottom())) {
      QAbstractTextDocumentLayout::PaintContext ctx;
      ctx.palette.setColor(QPalette::Text, textColour);
      if (!selection.isEmpty() && i >= from.block && i <= to.block) {
        QTextCursor cursor(b.doc.get());
        const int last = b.doc->characterCount() - 1;
        cursor.setPosition(i == from.block ? std::min(from.pos, last) : 0);
        cursor.setPosition(i == to.block ? std::min(to.pos, last) : last, QTextCursor::KeepAnchor);
        QAbstractTextDocumentLayout::Selection sel;
        sel.cursor = cursor;
        sel.format.setBackground(selectionFill);
        sel.format.setForeground(selectionText);
        ctx.selections.append(sel);
      }
      painter->save();
      painter->translate(0, top);
      b.doc->documentLayout()->draw(painter, ctx);
      painter->restore();
    }
    top += height + gap();
  }
  painter->restore();
}

void BubbleLayout::draw(QPainter* painter, const QColor& textColour, const QRectF& visible) const {
  draw(painter, textColour, visible, Selection(), QColor(), QColor());
}

BubbleLayout::Caret BubbleLayout::hitTest(const QPointF& point) const {
  if (blocks_.empty()) return {};
  qreal top = 0;
  for (int i = 0; i < int(blocks_.size()); ++i) {
    const Block& b = blocks_[size_t(i)];
    const qreal height = b.doc->size().height();
    // A point in the gap below a block belongs to the end of that block.
    if (point.y() < top + height + gap() || i + 1 == int(blocks_.size())) {
      if (point.y() < top) return {i, 0};
      if (point.y() >= top + height) return {i, b.doc->characterCount() - 1};
      const int pos = b.doc->documentLayout()->hitTest(point - QPointF(0, top), Qt::FuzzyHit);
      return {i, std::max(0, pos)};
    }
    top += height + gap();
  }
  return end();
}

BubbleLayout::Caret BubbleLayout::end() const {
  if (blocks_.empty()) return {};
  return {int(blocks_.size()) - 1, blocks_.back().doc->characterCount() - 1};
}

QString BubbleLayout::textBetween(Caret a, Caret b) const {
  const Caret from = std::min(a, b);
  const Caret to = std::max(a, b);
  QStringList parts;
  for (int i = std::max(0, from.block); i <= to.block && i < int(blocks_.size()); ++i) {
    QTextCursor cursor(blocks_[size_t(i)].doc.get());
    const int last = cursor.document()->characterCount() - 1;
    cursor.setPosition(i == from.block ? std::min(from.pos, last) : 0);
    cursor.setPosition(i == to.block ? std::min(to.pos, last) : last, QTextCursor::KeepAnchor);
    parts << cursor.selection().toPlainText();
  }
  return parts.join(QStringLiteral("\n\n"));
}

}  // namespace hv
