#include "theme/keyboard_access.h"

#include "theme/app_theme.h"
#include "theme/painted_items_accessible.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QDynamicPropertyChangeEvent>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace hv {

namespace {

QPointer<KeyboardAccess>& instance() {
  static QPointer<KeyboardAccess> access;
  return access;
}

/// A custom-painted widget announced with the role it names in "hvAccessibleRole". A
/// button among them offers the button's actions: press, and toggle when checkable.
class RoleAccessible : public QAccessibleWidget {
 public:
  RoleAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    auto* button = qobject_cast<QAbstractButton*>(widget());
    const QVariant checked = widget()->property("hvAccessibleChecked");
    QVariant selected = widget()->property("hvAccessibleSelected");
    // A page tab made of a checkable button is selected rather than checked.
    if (!selected.isValid() && role() == QAccessible::PageTab && button && button->isCheckable())
      selected = button->isChecked();
    if (selected.isValid()) {
      s.selectable = true;
      s.selected = selected.toBool();
    } else if (checked.isValid()) {
      s.checkable = true;
      s.checked = checked.toBool();
    } else if (button && button->isCheckable()) {
      s.checkable = true;
      s.checked = button->isChecked();
    }
    if (button && button->isDown()) s.pressed = true;
    return s;
  }

  QString text(QAccessible::Text t) const override {
    QString value = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && value.isEmpty()) {
      if (auto* button = qobject_cast<QAbstractButton*>(widget())) value = button->text();
      if (value.isEmpty()) value = widget()->toolTip();
    }
    return value;
  }

  QStringList actionNames() const override {
    auto* button = qobject_cast<QAbstractButton*>(widget());
    if (!button || !button->isEnabled()) return QAccessibleWidget::actionNames();
    QStringList names{pressAction()};
    if (button->isCheckable() && !state().selectable) names << toggleAction();
    return names + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& name) override {
    auto* button = qobject_cast<QAbstractButton*>(widget());
    if (!button || !button->isEnabled()) return QAccessibleWidget::doAction(name);
    if (name == pressAction() || name == toggleAction()) {
      button->animateClick();
      return;
    }
    QAccessibleWidget::doAction(name);
  }
};

QAccessibleInterface* roleFactory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  const QVariant role = widget->property("hvAccessibleRole");
  // A widget that paints its items shows them as its children.
  if (dynamic_cast<PaintedItemsSource*>(widget))
    return paintedItemsAccessible(widget,
                                  role.isValid() ? static_cast<QAccessible::Role>(role.toInt()) : QAccessible::List);
  if (!role.isValid()) return nullptr;
  return new RoleAccessible(widget, static_cast<QAccessible::Role>(role.toInt()));
}

/// Qt keeps the first interface it makes for an object, and makes one as soon as a
/// control announces a change: a constructor's setText() or setCheckable() does, even with
/// no screen reader listening. Made before "hvAccessibleRole" was set, it is Qt's own (a
/// checkable push button reads as a check box) and the role factory is never asked again.
/// Dropping it lets the next question build one with the role.
void dropMadeInterface(QWidget* widget) {
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

/// A button without text is named for screen readers by its tool tip.
void nameFromToolTip(QWidget* widget) {
  auto* button = qobject_cast<QAbstractButton*>(widget);
  if (!button || !button->text().trimmed().isEmpty()) return;
  if (!button->accessibleName().isEmpty() &&
      button->property("hvNamedByToolTip").toString() != button->accessibleName())
    return;  // named by its owner
  if (button->toolTip().isEmpty()) return;
  button->setAccessibleName(button->toolTip());
  button->setProperty("hvNamedByToolTip", button->toolTip());
}

}  // namespace

bool showsFocusIndicator(const QWidget* widget) {
  if (!widget || !widget->hasFocus()) return false;
  // Without the app-wide behaviour nothing tells clicks from keys: show it.
  if (!instance()) return true;
  return widget->property("hvKeyboardFocus").toBool();
}

void setAccessibleRole(QWidget* widget, int role) {
  // The app-wide filter drops an interface made before, whether or not a screen reader
  // is listening (see dropMadeInterface).
  widget->setProperty("hvAccessibleRole", role);
  if (!instance()) dropMadeInterface(widget);
}

void setAccessibleSelected(QWidget* widget, bool selected) {
  const QVariant before = widget->property("hvAccessibleSelected");
  widget->setProperty("hvAccessibleSelected", selected);
  if (before.isValid() && before.toBool() == selected) return;
  QAccessible::State changed;
  changed.selected = true;
  QAccessibleStateChangeEvent event(widget, changed);
  QAccessible::updateAccessibility(&event);
}

void setAccessibleChecked(QWidget* widget, bool checked) {
  const QVariant before = widget->property("hvAccessibleChecked");
  widget->setProperty("hvAccessibleChecked", checked);
  if (before.isValid() && before.toBool() == checked) return;
  QAccessible::State changed;
  changed.checked = true;
  QAccessibleStateChangeEvent event(widget, changed);
  QAccessible::updateAccessibility(&event);
}

FocusRingLook focusRingFor(const QWidget* widget) {
  return FocusRingLook{.color = AppTheme::themeFor(widget).palette.primary, .width = 2, .radius = 10, .gap = 2};
}

KeyboardAccess::KeyboardAccess(QObject* parent) : QObject(parent) {}

void KeyboardAccess::install(QApplication& app) {
  if (instance()) return;
  instance() = new KeyboardAccess(&app);
  QAccessible::installFactory(roleFactory);
  app.installEventFilter(instance());
}

QWidget* KeyboardAccess::ringTarget() {
  KeyboardAccess* access = instance();
  if (!access || !access->frame_ || !access->frame_->isVisible()) return nullptr;
  return access->frame_->widget();
}

bool KeyboardAccess::showsOwnFocus(const QWidget* widget) {
  if (!widget) return true;
  // Set either way, the widget's own word holds (a plain list whose rows draw no focus
  // sets it to false to get the ring).
  if (const QVariant own = widget->property("hvOwnFocus"); own.isValid()) return own.toBool();
  // Fields draw a focused border, lists their current row.
  return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
         qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
         (qobject_cast<const QComboBox*>(widget) && static_cast<const QComboBox*>(widget)->isEditable()) ||
         qobject_cast<const QAbstractItemView*>(widget) || widget->isWindow();
}

void KeyboardAccess::showRing(QWidget* widget) {
  if (!frame_) {
    frame_ = new QFocusFrame;
    frame_->setObjectName(QStringLiteral("KeyboardFocusRing"));
    frame_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  if (frame_->widget() != widget) {
    // The frame keeps a plain pointer to its widget: let go of it before it is gone.
    disconnect(targetGone_);
    targetGone_ = connect(widget, &QObject::destroyed, frame_, [frame = frame_, widget] {
      if (frame && frame->widget() == widget) frame->setWidget(nullptr);
    });
  }
  frame_->setWidget(widget);
  frame_->show();
}

bool KeyboardAccess::byKeyboard(Qt::FocusReason reason) const {
  switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
      return true;
    case Qt::MouseFocusReason:
    case Qt::PopupFocusReason:
      return false;
    default:
      // Focus set by the program or by a window coming up: as the input that led to it.
      return lastInputByKey_;
  }
}

void KeyboardAccess::hideRing() {
  if (frame_) frame_->setWidget(nullptr);
}

bool KeyboardAccess::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusIn: {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (!widget || widget != QApplication::focusWidget()) break;
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      // Painted controls ask showsFocusIndicator(); coming back to the window keeps how
      // the focus arrived before.
      if (reason != Qt::ActiveWindowFocusReason) widget->setProperty("hvKeyboardFocus", byKeyboard(reason));
      // A list reached by the keyboard lands on a row, which shows where the focus is and
      // lets Return and the arrows act at once. Only the current row moves, not the selection.
      if (auto* view = qobject_cast<QAbstractItemView*>(widget);
          view && byKeyboard(reason) && view->model() && view->selectionModel() && !view->currentIndex().isValid()) {
        const QModelIndex first = view->model()->index(0, 0, view->rootIndex());
        if (first.isValid()) view->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
      }
      if (showsOwnFocus(widget) || !(widget->focusPolicy() & Qt::TabFocus)) {
        hideRing();
      } else if (byKeyboard(reason)) {
        showRing(widget);
      } else {
        hideRing();
      }
      break;
    }
    case QEvent::FocusOut:
      if (frame_ && watched == frame_->widget()) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the window keeps the ring where it was for when it comes back.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) hideRing();
      }
      break;
    case QEvent::MouseButtonPress:
      lastInputByKey_ = false;
      if (frame_ && frame_->widget() && watched == frame_->widget()) hideRing();
      break;
    case QEvent::KeyPress: {
      lastInputByKey_ = true;
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) break;
      if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) break;
      auto* button = qobject_cast<QAbstractButton*>(watched);
      if (!button || !button->hasFocus() || !button->isEnabled()) break;
      // Push buttons that are (auto-)default take Enter themselves.
      if (auto* push = qobject_cast<QPushButton*>(button); push && (push->autoDefault() || push->isDefault())) break;
      button->animateClick();
      return true;
    }
    case QEvent::DynamicPropertyChange:
      if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "hvAccessibleRole") {
        if (auto* widget = qobject_cast<QWidget*>(watched)) dropMadeInterface(widget);
      }
      break;
    case QEvent::Polish:
    case QEvent::ToolTipChange:
      if (auto* widget = qobject_cast<QWidget*>(watched)) nameFromToolTip(widget);
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace hv
