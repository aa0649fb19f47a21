#include "shared/markdown/block_selection.h"

#include "shared/markdown/markdown_view.h"
#include "shared/markdown/painted_text.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>

namespace hv::md {

namespace {

/// Only one selection in the whole window at a time, as in any text view: starting one
/// clears the one before, wherever it is.
QPointer<BlockSelection>& owner() {
  static QPointer<BlockSelection> current;
  return current;
}

/// A unit of the selection is a painted text or a rich-text label (code views keep theirs).
const PaintedText* paintedOf(const QWidget* unit) { return qobject_cast<const PaintedText*>(unit); }

/// The document a unit lays out and draws (a label's is its text control's, kept as a
/// child; a label without one takes no part in the selection).
QTextDocument* documentOf(const QWidget* unit) {
  if (!unit) return nullptr;
  if (const PaintedText* p = paintedOf(unit)) return p->document();
  return unit->findChild<QTextDocument*>();
}

int lastPos(const QTextDocument* doc) { return std::max(0, doc->characterCount() - 1); }

/// Where a label draws its document, in the label's coordinates: its contents rectangle
/// less margin and indent, moved down when the label is taller than the text and centres
/// it vertically (as QLabel lays itself out).
QPointF textOrigin(const QLabel* label, const QTextDocument* doc) {
  QRect cr = label->contentsRect();
  const int m = label->margin();
  cr.adjust(m, m, -m, -m);
  const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
  int indent = label->indent();
  if (indent < 0 && label->frameWidth()) indent = label->fontMetrics().horizontalAdvance(u'x') / 2 - m;
  if (indent > 0) {
    if (align & Qt::AlignLeft)
      cr.setLeft(cr.left() + indent);
    else if (align & Qt::AlignRight)
      cr.setRight(cr.right() - indent);
    else if (align & Qt::AlignTop)
      cr.setTop(cr.top() + indent);
    else if (align & Qt::AlignBottom)
      cr.setBottom(cr.bottom() - indent);
  }
  const qreal height = doc->documentLayout()->documentSize().height();
  qreal down = 0;
  if (align & Qt::AlignVCenter)
    down = std::max((cr.height() - height) / 2, 0.0);
  else if (align & Qt::AlignBottom)
    down = std::max(cr.height() - height, 0.0);
  return {qreal(cr.x()), cr.y() + down};
}

/// The document position under `local` (label coordinates), clamped into the text: above
/// it is the start, below it the end.
int positionAt(const QWidget* unit, QPointF local) {
  if (const PaintedText* p = paintedOf(unit)) return p->positionAt(local);
  const auto* label = static_cast<const QLabel*>(unit);
  const QTextDocument* doc = documentOf(label);
  if (!doc) return 0;
  const QPointF p = local - textOrigin(label, doc);
  if (p.y() < 0) return 0;
  if (p.y() >= doc->documentLayout()->documentSize().height()) return lastPos(doc);
  const int hit = doc->documentLayout()->hitTest(p, Qt::FuzzyHit);
  return std::clamp(hit, 0, lastPos(doc));
}

QString anchorAt(const QWidget* unit, QPointF local) {
  if (const PaintedText* p = paintedOf(unit)) return p->anchorAt(local);
  const auto* label = static_cast<const QLabel*>(unit);
  const QTextDocument* doc = documentOf(label);
  return doc ? doc->documentLayout()->anchorAt(local - textOrigin(label, doc)) : QString();
}

QString textBetween(const QWidget* unit, int from, int to) {
  if (const PaintedText* p = paintedOf(unit)) return p->textBetween(from, to);
  return documentTextBetween(documentOf(unit), from, to);
}

/// The list item (the block or column that carries the marker) a label is or sits in, if
/// any.
QWidget* listItemOf(const QWidget* label, const QWidget* root) {
  for (QWidget* w = const_cast<QWidget*>(label); w && w != root; w = w->parentWidget())
    if (w->property("hvListMarker").isValid()) return w;
  return nullptr;
}

/// Whether `a` and `b` are items of one tight list (one line break between them).
bool inOneTightList(const QWidget* a, const QWidget* b, const QWidget* root) {
  for (QWidget* w = b->parentWidget(); w && w != root; w = w->parentWidget())
    if (w->property("hvTightList").toBool() && w->isAncestorOf(a)) return true;
  return false;
}

bool isSelectable(const QWidget* unit) {
  if (paintedOf(unit)) return true;
  const auto* label = qobject_cast<const QLabel*>(unit);
  return label && label->textInteractionFlags() & Qt::TextSelectableByMouse;
}

void selectIn(QWidget* unit, int from, int length) {
  if (auto* p = qobject_cast<PaintedText*>(unit))
    p->setSelection(from, length);
  else
    static_cast<QLabel*>(unit)->setSelection(from, length);
}

bool hasSelectedIn(const QWidget* unit) {
  if (const PaintedText* p = paintedOf(unit)) return p->hasSelectedText();
  return static_cast<const QLabel*>(unit)->hasSelectedText();
}

QString selectedIn(const QWidget* unit) {
  if (const PaintedText* p = paintedOf(unit)) return p->selectedText();
  return static_cast<const QLabel*>(unit)->selectedText();
}

}  // namespace

BlockSelection::BlockSelection(QWidget* root) : QObject(root), root_(root) { root->installEventFilter(this); }

BlockSelection::~BlockSelection() = default;

QWidget* BlockSelection::root() const { return root_.data(); }

void BlockSelection::adopt(QWidget* widget) {
  if (!widget) return;
  QList<QWidget*> labels;
  if (isSelectable(widget)) labels << widget;
  for (QWidget* w : widget->findChildren<QWidget*>())
    if (isSelectable(w)) labels << w;
  for (QWidget* label : labels) {
    if (!isSelectable(label) || adopted_.contains(label)) continue;
    adopted_.insert(label);
    label->installEventFilter(this);
    connect(label, &QObject::destroyed, this, [this](QObject* gone) { adopted_.remove(gone); });
  }
}

void BlockSelection::adopt(const QList<QWidget*>& widgets) {
  for (QWidget* w : widgets) adopt(w);
}

void BlockSelection::follow(MarkdownView* view) {
  adopt(view);
  connect(view, &MarkdownView::blocksBuilt, this, qOverload<const QList<QWidget*>&>(&BlockSelection::adopt));
}

std::vector<BlockSelection::Unit> BlockSelection::orderedUnits() const {
  std::vector<Unit> units;
  QWidget* r = root();
  if (!r) return units;
  units.reserve(size_t(adopted_.size()));
  for (QObject* o : adopted_) {
    auto* label = static_cast<QWidget*>(o);
    if (!r->isAncestorOf(label) || !label->isVisibleTo(r) || (!paintedOf(label) && !documentOf(label))) continue;
    units.push_back({label, QRectF(label->mapTo(r, QPoint(0, 0)), QSizeF(label->size()))});
  }
  std::stable_sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) {
    if (a.rect.top() != b.rect.top()) return a.rect.top() < b.rect.top();
    return a.rect.left() < b.rect.left();
  });
  return units;
}

QList<QWidget*> BlockSelection::units() const {
  QList<QWidget*> out;
  for (const Unit& u : orderedUnits()) out << u.label;
  return out;
}

BlockSelection::End BlockSelection::endAt(QPointF p) const {
  const std::vector<Unit> units = orderedUnits();
  if (units.empty()) return {};
  for (const Unit& u : units)
    if (u.rect.contains(p)) return {u.label, positionAt(u.label, p - u.rect.topLeft())};
  // Between blocks: the end of the last block that starts above the point, or the start
  // of the first one when the point is above them all.
  const Unit* above = nullptr;
  for (const Unit& u : units)
    if (u.rect.top() <= p.y()) above = &u;
  if (!above) return {units.front().label, 0};
  if (p.y() <= above->rect.bottom()) {
    // Beside the block: its nearest place on that line.
    const QPointF inside(std::clamp(p.x(), above->rect.left(), above->rect.right()), p.y());
    return {above->label, positionAt(above->label, inside - above->rect.topLeft())};
  }
  return {above->label, lastPos(documentOf(above->label))};
}

bool BlockSelection::hasSelection() const {
  return anchor_.label && caret_.label && !(anchor_.label == caret_.label && anchor_.pos == caret_.pos);
}

void BlockSelection::setEnds(End anchor, End caret) {
  const bool same = anchor.label == anchor_.label && anchor.pos == anchor_.pos && caret.label == caret_.label &&
                    caret.pos == caret_.pos;
  anchor_ = std::move(anchor);
  caret_ = std::move(caret);
  if (same) return;
  apply();
  emit selectionChanged();
}

void BlockSelection::apply() {
  QList<Mark> next;
  if (hasSelection()) {
    const std::vector<Unit> units = orderedUnits();
    const auto indexOf = [&](const QWidget* label) {
      for (size_t i = 0; i < units.size(); ++i)
        if (units[i].label == label) return int(i);
      return -1;
    };
    int a = indexOf(anchor_.label);
    int c = indexOf(caret_.label);
    if (a >= 0 && c >= 0) {
      int fromPos = anchor_.pos;
      int toPos = caret_.pos;
      if (c < a || (c == a && toPos < fromPos)) {
        std::swap(a, c);
        std::swap(fromPos, toPos);
      }
      for (int i = a; i <= c; ++i) {
        QWidget* label = units[size_t(i)].label;
        const int from = i == a ? fromPos : 0;
        const int to = i == c ? toPos : lastPos(documentOf(label));
        if (to > from) next.push_back({label, from, to});
      }
    }
  }
  for (const Mark& old : std::as_const(marked_)) {
    if (!old.label) continue;
    const bool kept = std::any_of(next.cbegin(), next.cend(), [&](const Mark& m) { return m.label == old.label; });
    if (!kept) selectIn(old.label, 0, 0);
  }
  for (const Mark& m : std::as_const(next)) {
    const bool same = std::any_of(marked_.cbegin(), marked_.cend(), [&](const Mark& old) {
      return old.label == m.label && old.from == m.from && old.to == m.to;
    });
    if (!same) selectIn(m.label, m.from, m.to - m.from);
  }
  marked_ = std::move(next);
}

QString BlockSelection::selectedText() const {
  QString out;
  const QWidget* previous = nullptr;
  const QWidget* previousItem = nullptr;
  const QWidget* r = root();
  for (const Mark& m : marked_) {
    if (!m.label) continue;
    QString part = textBetween(m.label, m.from, m.to);
    const QWidget* item = listItemOf(m.label, r);
    if (item && item != previousItem && m.from == 0)
      part.prepend(item->property("hvListMarker").toString() + QLatin1Char(' '));
    if (previous) out += inOneTightList(previous, m.label, r) ? QStringLiteral("\n") : QStringLiteral("\n\n");
    out += part;
    previous = m.label;
    previousItem = item;
  }
  return out;
}

void BlockSelection::selectAll() {
  const std::vector<Unit> units = orderedUnits();
  if (units.empty()) return;
  beginOwning();
  setEnds({units.front().label, 0}, {units.back().label, lastPos(documentOf(units.back().label))});
}

void BlockSelection::clearLabels() {
  // Also what a label selected on its own (a double-clicked word).
  for (QObject* o : std::as_const(adopted_)) {
    auto* label = static_cast<QWidget*>(o);
    if (hasSelectedIn(label)) selectIn(label, 0, 0);
  }
}

void BlockSelection::clear() {
  selecting_ = false;
  setEnds({}, {});
  clearLabels();
}

void BlockSelection::copy() const {
  const QString text = selectedText();
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void BlockSelection::beginOwning() {
  QPointer<BlockSelection>& current = owner();
  if (current && current != this) current->clear();
  current = this;
}

bool BlockSelection::eventFilter(QObject* watched, QEvent* event) {
  auto* target = qobject_cast<QWidget*>(watched);
  if (!target) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      return handleMouse(target, event);
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
      return target != root() && handleKey(target, event);
    case QEvent::ContextMenu: {
      if (target == root()) return false;
      auto* e = static_cast<QContextMenuEvent*>(event);
      showMenu(target, e->pos(), e->globalPos());
      return true;
    }
    case QEvent::FocusOut: {
      if (target == root() || selecting_) return false;
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      // A menu or another window taking the focus for a while keeps the selection.
      if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return false;
      // Later: the label losing the focus may be one being destroyed (a streamed chunk
      // replaced its block), and the focus may only be passing to another of these labels.
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (!selecting_ && !adopted_.contains(QApplication::focusWidget())) clear();
          },
          Qt::QueuedConnection);
      return false;
    }
    default:
      return false;
  }
}

bool BlockSelection::handleMouse(QWidget* target, QEvent* event) {
  auto* e = static_cast<QMouseEvent*>(event);
  QWidget* r = root();
  if (!r) return false;
  QWidget* label = target != r ? target : nullptr;
  const QPointF at = r->mapFromGlobal(e->globalPosition());
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      if (e->button() != Qt::LeftButton) return false;
      const bool extend = (e->modifiers() & Qt::ShiftModifier) && anchor_.label;
      // A link follows its own press and release.
      if (label && !extend && !anchorAt(label, e->position()).isEmpty()) {
        clear();
        return false;
      }
      End hit = endAt(at);
      if (!hit.label) return false;
      beginOwning();
      if (!extend) clearLabels();
      setEnds(extend ? anchor_ : hit, hit);
      selecting_ = true;
      if (!adopted_.contains(QApplication::focusWidget())) hit.label->setFocus(Qt::MouseFocusReason);
      return true;
    }
    case QEvent::MouseMove:
      if (!selecting_) return false;
      if (!(e->buttons() & Qt::LeftButton)) {
        selecting_ = false;
        return false;
      }
      setEnds(anchor_, endAt(at));
      return true;
    case QEvent::MouseButtonRelease:
      if (!selecting_ || e->button() != Qt::LeftButton) return false;
      selecting_ = false;
      if (hasSelection() && QApplication::clipboard()->supportsSelection())
        QApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
      return true;
    case QEvent::MouseButtonDblClick:
      // The label selects the word itself.
      if (label) clear();
      return false;
    default:
      return false;
  }
}

bool BlockSelection::handleKey(QWidget*, QEvent* event) {
  auto* e = static_cast<QKeyEvent*>(event);
  const bool override = event->type() == QEvent::ShortcutOverride;
  if (e->matches(QKeySequence::SelectAll)) {
    if (override) {
      e->accept();
      return true;
    }
    selectAll();
    return true;
  }
  if (e->matches(QKeySequence::Copy) && hasSelection()) {
    if (override) {
      e->accept();
      return true;
    }
    copy();
    return true;
  }
  // Moving the caret in one label starts over from that label's own selection; other
  // keys (the menu key, scrolling the list) leave the selection alone.
  if (!override && hasSelection()) {
    switch (e->key()) {
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_Home:
      case Qt::Key_End:
      case Qt::Key_Escape:
        clear();
        break;
      default:
        break;
    }
  }
  return false;
}

void BlockSelection::showMenu(QWidget* label, QPoint pos, QPoint globalPos) {
  QMenu menu(label);
  const QString link = anchorAt(label, pos);
  if (!link.isEmpty())
    menu.addAction(tr("Copy Link Location"), &menu, [link] { QApplication::clipboard()->setText(link); });
  QAction* copyAction = menu.addAction(tr("Copy"), &menu, [this, label] {
    if (hasSelection())
      copy();
    else if (label && hasSelectedIn(label))
      QApplication::clipboard()->setText(selectedIn(label));
  });
  copyAction->setShortcut(QKeySequence::Copy);
  copyAction->setEnabled(hasSelection() || hasSelectedIn(label));
  QAction* all = menu.addAction(tr("Select All"), &menu, [this] { selectAll(); });
  all->setShortcut(QKeySequence::SelectAll);
  menu.exec(globalPos);
}

}  // namespace hv::md
