#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

class QApplication;
class QFocusFrame;
class QWidget;

namespace hv {

/// The keyboard focus ring: an outline drawn just outside the focused control.
struct FocusRingLook {
  QColor color;
  double width = 2;
  double radius = 10;  ///< the control's corner radius; a control may give its own ("hvFocusRadius")
  int gap = 2;         ///< space between the control's edge and the ring
};

/// The ring of the theme in force at `widget`: its accent in full, which stands at least
/// 3:1 against the window, card and panel fills of both brightnesses.
[[nodiscard]] FocusRingLook focusRingFor(const QWidget* widget);

/// Whether a control that paints its own focus indicator should show it now: it has the
/// focus and the focus did not come from a mouse click (the app's rule for the ring).
[[nodiscard]] bool showsFocusIndicator(const QWidget* widget);

/// Gives `widget` the screen-reader role `role` (its `hvAccessibleRole`), also when a
/// screen reader has already asked about it.
void setAccessibleRole(QWidget* widget, int role);

/// Says to screen readers that `widget` (with an `hvAccessibleRole`) is selected or not:
/// a page tab, a row. Announces the change when it is one.
void setAccessibleSelected(QWidget* widget, bool selected);
/// Says to screen readers that `widget` (with an `hvAccessibleRole`) is an on/off toggle
/// and whether it is on. Announces the change when it is one.
void setAccessibleChecked(QWidget* widget, bool checked);

/// App-wide keyboard and screen-reader behaviour that every control gets without asking:
/// - one focus ring, drawn by the app's style in the theme's focus colour, follows the
///   focused control whenever focus did not come from a mouse click (controls that show
///   focus themselves opt out: text fields, lists, and widgets with `hvOwnFocus` set; a
///   list whose rows draw no focus sets `hvOwnFocus` to false to get the ring);
/// - Enter and Return activate a focused button the way Space does;
/// - a button without text is named for screen readers by its tool tip;
/// - a custom-painted widget with an `hvAccessibleRole` property (a QAccessible::Role)
///   is announced with that role and its accessible name; `hvAccessibleSelected` makes it
///   selectable and says whether it is selected (page tabs), `hvAccessibleChecked`
///   checkable and whether it is checked (on/off toggles); a button among them offers
///   its press and toggle actions.
class KeyboardAccess : public QObject {
  Q_OBJECT
 public:
  /// Installs the behaviour on `app` once; later calls do nothing.
  static void install(QApplication& app);

  /// The control the focus ring is drawn around; null while it is hidden.
  [[nodiscard]] static QWidget* ringTarget();

  /// Whether `widget` shows keyboard focus by itself rather than through the ring.
  [[nodiscard]] static bool showsOwnFocus(const QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit KeyboardAccess(QObject* parent);
  void showRing(QWidget* widget);
  void hideRing();

  QPointer<QFocusFrame> frame_;
  QMetaObject::Connection targetGone_;
  /// Whether the user's last input was a key rather than the mouse: focus that code moves
  /// (a dialog's first field, a page's first control) shows its ring only after a key.
  bool lastInputByKey_ = true;
  [[nodiscard]] bool byKeyboard(Qt::FocusReason reason) const;
};

}  // namespace hv
