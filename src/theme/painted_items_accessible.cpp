#include "theme/painted_items_accessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <map>

namespace hv {

namespace {

PaintedItemsSource* sourceOf(QWidget* widget) { return widget ? dynamic_cast<PaintedItemsSource*>(widget) : nullptr; }

/// One painted item: read from the source on every question, so it never goes stale; an
/// index past the end is no longer valid.
class PaintedItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  PaintedItemAccessible(QWidget* widget, int index) : widget_(widget), index_(index) {}

  [[nodiscard]] int index() const { return index_; }
  [[nodiscard]] QWidget* owner() const { return widget_; }

  bool isValid() const override {
    PaintedItemsSource* source = sourceOf(widget_);
    return source && index_ < source->accessibleItemCount();
  }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override {
    return widget_ && widget_->window() ? widget_->window()->windowHandle() : nullptr;
  }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(widget_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    const PaintedItem it = item();
    if (t == QAccessible::Name) return it.name;
    if (t == QAccessible::Description) return it.description;
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const PaintedItem it = item();
    if (!widget_ || it.rect.isEmpty()) return {};
    return QRect(widget_->mapToGlobal(it.rect.topLeft()), it.rect.size());
  }
  QAccessible::Role role() const override { return item().role; }
  QAccessible::State state() const override {
    QAccessible::State s;
    const PaintedItem it = item();
    s.focusable = true;
    s.selectable = true;
    s.selected = it.current;
    s.focused = it.current && widget_ && widget_->hasFocus();
    if (!widget_ || !widget_->isVisible() || it.rect.isEmpty()) {
      s.invisible = true;
    } else if (!widget_->visibleRegion().intersects(it.rect)) {
      s.offscreen = true;
    }
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  QStringList actionNames() const override { return item().actions; }
  void doAction(const QString& name) override {
    if (PaintedItemsSource* source = sourceOf(widget_); source && isValid() && item().actions.contains(name))
      source->doAccessibleItemAction(index_, name);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  [[nodiscard]] PaintedItem item() const {
    PaintedItemsSource* source = sourceOf(widget_);
    if (!source || index_ >= source->accessibleItemCount()) return {};
    return source->accessibleItem(index_);
  }

  QPointer<QWidget> widget_;
  int index_;
};

/// The widget, with its painted items as its first children and its child widgets after.
class PaintedListAccessible : public QAccessibleWidget {
 public:
  PaintedListAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
  ~PaintedListAccessible() override {
    for (const auto& [index, id] : items_) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return itemCount() + QAccessibleWidget::childCount(); }

  QAccessibleInterface* child(int index) const override {
    const int items = itemCount();
    if (index < 0) return nullptr;
    if (index >= items) return QAccessibleWidget::child(index - items);
    auto it = items_.find(index);
    if (it == items_.end()) {
      auto* face = new PaintedItemAccessible(widget(), index);
      it = items_.emplace(index, QAccessible::registerAccessibleInterface(face)).first;
    }
    return QAccessible::accessibleInterface(it->second);
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child) return -1;
    if (child->object() == nullptr) {
      for (const auto& [index, id] : items_)
        if (QAccessible::accessibleInterface(id) == child) return index < itemCount() ? index : -1;
      return -1;
    }
    const int inner = QAccessibleWidget::indexOfChild(child);
    return inner < 0 ? -1 : inner + itemCount();
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    const int items = itemCount();
    for (int i = 0; i < items; ++i) {
      QAccessibleInterface* face = child(i);
      if (face && face->rect().contains(x, y)) return face;
    }
    return QAccessibleWidget::childAt(x, y);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // With a current item, the item holds the focus, not the whole board.
    if (s.focused) {
      PaintedItemsSource* source = sourceOf(widget());
      for (int i = 0, n = itemCount(); source && i < n; ++i)
        if (source->accessibleItem(i).current) s.focused = false;
    }
    return s;
  }

 private:
  [[nodiscard]] int itemCount() const {
    PaintedItemsSource* source = sourceOf(widget());
    return source ? source->accessibleItemCount() : 0;
  }

  mutable std::map<int, QAccessible::Id> items_;
};

}  // namespace

QAccessibleInterface* paintedItemsAccessible(QWidget* widget, QAccessible::Role role) {
  if (!sourceOf(widget)) return nullptr;
  return new PaintedListAccessible(widget, role);
}

void announcePaintedItems(QWidget* widget, int current) {
  if (!widget || !QAccessible::isActive()) return;
  QAccessibleEvent reorder(widget, QAccessible::ObjectReorder);
  QAccessible::updateAccessibility(&reorder);
  if (current < 0 || !widget->hasFocus()) return;
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
  QAccessibleInterface* item = face ? face->child(current) : nullptr;
  if (!item) return;
  QAccessibleEvent focus(item, QAccessible::Focus);
  QAccessible::updateAccessibility(&focus);
}

}  // namespace hv
