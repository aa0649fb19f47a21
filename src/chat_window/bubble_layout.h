#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringView>

#include <compare>
#include <memory>
#include <vector>

class QPainter;
class QTextDocument;

namespace hv {

/// Splits answer markdown into top-level blocks that lay out on their own: it cuts at
/// a blank line outside a code fence when the next line starts a new paragraph or
/// heading (not an indented line, a list item or a quote, which may continue the block
/// above). Joining the pieces with "\n\n" gives the text back, up to blank lines.
QList<QStringView> splitTopLevelBlocks(QStringView text);

/// The laid-out text of one transcript bubble, kept as a stack of per-block documents.
/// A streamed answer only grows at its end, so updating it re-lays out the last block
/// and reuses the others: a frame costs the size of the change, not of the answer.
class BubbleLayout {
 public:
  BubbleLayout(QFont font, bool markdown);
  ~BubbleLayout();
  BubbleLayout(const BubbleLayout&) = delete;
  BubbleLayout& operator=(const BubbleLayout&) = delete;

  /// Lays out `text` at `width`, reusing the blocks whose text and width did not change.
  void update(const QString& text, int width);

  [[nodiscard]] QSizeF size() const;
  [[nodiscard]] qreal idealWidth() const;
  /// A place between two characters: the block and the position in its document.
  struct Caret {
    int block = 0;
    int pos = 0;
    auto operator<=>(const Caret&) const = default;
  };
  /// A selection from one caret to another (in either order); empty when they are equal.
  struct Selection {
    Caret anchor;
    Caret caret;
    [[nodiscard]] bool isEmpty() const { return anchor == caret; }
  };

  /// Draws the blocks at the painter's origin; with `visible` (in the same coordinates)
  /// only the blocks that meet it; the selection in `selectionFill` and `selectionText`.
  void draw(QPainter* painter, const QColor& textColour, const QRectF& visible, const Selection& selection,
            const QColor& selectionFill, const QColor& selectionText) const;
  /// Draws the blocks with nothing selected.
  void draw(QPainter* painter, const QColor& textColour, const QRectF& visible = QRectF()) const;

  /// The caret nearest to `point` (in the coordinates of draw()).
  [[nodiscard]] Caret hitTest(const QPointF& point) const;
  /// The caret after the last character.
  [[nodiscard]] Caret end() const;
  /// The plain text between two carets; blocks are joined by a blank line.
  [[nodiscard]] QString textBetween(Caret a, Caret b) const;

  /// Block documents laid out since construction (for tests and benchmarks).
  [[nodiscard]] int layoutsMade() const { return layoutsMade_; }
  [[nodiscard]] int blockCount() const { return static_cast<int>(blocks_.size()); }

 private:
  struct Block {
    QString text;
    std::unique_ptr<QTextDocument> doc;
  };
  QFont font_;
  bool markdown_;
  int width_ = -1;
  std::vector<Block> blocks_;
  int layoutsMade_ = 0;
  [[nodiscard]] qreal gap() const;
};

}  // namespace hv
