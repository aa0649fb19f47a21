#include "theme/reading_order.h"

#include <QApplication>
#include <QWidget>

namespace hv {

namespace {

/// Reading order of two siblings: wholly above first, else the left one, else the higher.
bool readsBefore(const QWidget* a, const QWidget* b) {
  const QRect ra = a->geometry();
  const QRect rb = b->geometry();
  if (ra.bottom() < rb.top()) return true;
  if (rb.bottom() < ra.top()) return false;
  if (ra.left() != rb.left()) return ra.left() < rb.left();
  return ra.top() < rb.top();
}

void collect(QWidget* widget, QWidget* window, QList<QWidget*>& out) {
  if (widget != window && (widget->isWindow() || !widget->isVisibleTo(window))) return;
  if (widget != window && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
    out.append(widget);
  QList<QWidget*> children;
  for (QObject* child : widget->children())
    if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow()) children.append(w);
  // An insertion sort: the order above is not transitive for odd overlaps, and a sort
  // that relies on that could go wrong; the lists are a handful of siblings.
  for (int i = 1; i < children.size(); ++i) {
    QWidget* w = children[i];
    int j = i;
    while (j > 0 && readsBefore(w, children[j - 1])) {
      children[j] = children[j - 1];
      --j;
    }
    children[j] = w;
  }
  for (QWidget* child : children) collect(child, window, out);
}

}  // namespace

QList<QWidget*> readingOrder(QWidget* window) {
  QList<QWidget*> out;
  if (window) collect(window, window, out);
  return out;
}

bool focusInReadingOrder(QWidget* window, bool next) {
  const QList<QWidget*> order = readingOrder(window);
  if (order.isEmpty()) return false;
  QWidget* focused = QApplication::focusWidget();
  // A window that is not the active one (a dialog opening) moves on from its own focus.
  if (!focused || (focused != window && !window->isAncestorOf(focused))) focused = window->focusWidget();
  // The focused control, or the control whose focus proxy it is.
  int at = -1;
  for (QWidget* w = focused; w && at < 0 && w != window; w = w->parentWidget()) at = order.indexOf(w);
  int target;
  if (at < 0)
    target = next ? 0 : int(order.size()) - 1;
  else
    target = (at + (next ? 1 : -1) + int(order.size())) % int(order.size());
  order[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

}  // namespace hv
