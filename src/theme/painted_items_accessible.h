#pragma once

#include <QAccessible>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

namespace hv {

/// One item a widget paints itself (a card of a board, a row of a painted list), as a
/// screen reader reads it.
struct PaintedItem {
  QString name;
  QString description;
  /// Where it is, in the widget's coordinates; empty when it is not laid out.
  QRect rect;
  QAccessible::Role role = QAccessible::ListItem;
  /// The keyboard's current item of the widget.
  bool current = false;
  /// What can be done with it ("Open", "Edit agent", ...); the first is the default.
  QStringList actions;
};

/// A widget that paints its items rather than making a widget of each: it tells screen
/// readers how many there are and what each is, and does an item's action when asked.
/// KeyboardAccess finds it (by dynamic_cast) and exposes the items as the widget's
/// accessible children, so each card is read with its name, role and actions.
class PaintedItemsSource {
 public:
  virtual ~PaintedItemsSource() = default;
  [[nodiscard]] virtual int accessibleItemCount() const = 0;
  [[nodiscard]] virtual PaintedItem accessibleItem(int index) const = 0;
  /// Does `action` (one of the item's actions) on item `index`.
  virtual void doAccessibleItemAction(int index, const QString& action) = 0;
};

/// The accessible interface of a widget with painted items, `role` for the widget itself
/// (a list by default); none when `widget` is no PaintedItemsSource.
[[nodiscard]] QAccessibleInterface* paintedItemsAccessible(QWidget* widget, QAccessible::Role role = QAccessible::List);

/// Tells screen readers that the painted items of `widget` changed (added, removed,
/// renamed), or that item `current` became the current one (-1: none).
void announcePaintedItems(QWidget* widget, int current = -1);

}  // namespace hv
