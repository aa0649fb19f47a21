#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>

#include <vector>

class QLabel;
class QWidget;

namespace hv::md {

class MarkdownView;

/// One text selection over every selectable run of text under a root widget (the blocks of
/// one rendered answer: paragraphs, headings, list items, quotes, tables, code), so a drag
/// can run from one block into the next. The labels keep their own layouts and draw their
/// own part of the selection; this object only decides which part each one shows.
///
/// Mouse: a press starts a selection, a drag extends it across blocks, Shift+press extends
/// it to the pointer, a press on a link still follows the link. Keyboard (with one of the
/// labels focused): Ctrl+A selects the whole answer, Ctrl+C copies it; the context menu
/// offers both. A press in another answer or focus leaving the answer clears it.
///
/// The units are painted texts (PaintedText) and selectable rich-text labels (code views).
/// Units are taken in with adopt() (or follow() for a markdown view's blocks, present and
/// future); reading order is the order on screen, top to bottom, then left to right.
class BlockSelection : public QObject {
  Q_OBJECT
 public:
  explicit BlockSelection(QWidget* root);
  ~BlockSelection() override;

  /// Takes in `widget` and the selectable labels under it.
  void adopt(QWidget* widget);
  void adopt(const QList<QWidget*>& widgets);
  /// Takes in a markdown view's blocks now and each block it builds later.
  void follow(MarkdownView* view);

  /// The selectable units in reading order (laid out and visible ones only).
  [[nodiscard]] QList<QWidget*> units() const;
  [[nodiscard]] bool hasSelection() const;
  /// The selected text in reading order: one line break between items of a tight list,
  /// an empty line between other blocks; list items start with their marker.
  [[nodiscard]] QString selectedText() const;

  void selectAll();
  void clear();
  /// Puts the selected text on the clipboard (nothing when the selection is empty).
  void copy() const;

 signals:
  void selectionChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct End {
    QPointer<QWidget> label;
    int pos = 0;
  };
  struct Unit {
    QWidget* label;
    QRectF rect;  // root coordinates
  };

  [[nodiscard]] std::vector<Unit> orderedUnits() const;
  [[nodiscard]] End endAt(QPointF rootPoint) const;
  [[nodiscard]] QWidget* root() const;
  bool handleMouse(QWidget* target, QEvent* event);
  bool handleKey(QWidget* target, QEvent* event);
  void showMenu(QWidget* label, QPoint pos, QPoint globalPos);
  void beginOwning();
  /// Tells each label its part of the selection between anchor_ and caret_.
  void apply();
  void setEnds(End anchor, End caret);
  void clearLabels();

  QPointer<QWidget> root_;
  QSet<QObject*> adopted_;
  End anchor_;
  End caret_;
  bool selecting_ = false;
  /// Labels that currently show part of this selection, with the part.
  struct Mark {
    QPointer<QWidget> label;
    int from = 0;
    int to = 0;
  };
  QList<Mark> marked_;
};

}  // namespace hv::md
