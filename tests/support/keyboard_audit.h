#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace hv::test {

/// A control of a screen and what is wrong with it for keyboard or screen-reader users.
struct KeyboardFinding {
  QString control;
  QString problem;
};

/// The visible, enabled controls under `root` that Tab reaches, in Tab order.
[[nodiscard]] QList<QWidget*> tabOrder(QWidget* root);

/// A short description of `widget` for messages: its object name or class, and its
/// accessible name.
[[nodiscard]] QString describe(const QWidget* widget);

/// The accessible name a screen reader announces for `widget`.
[[nodiscard]] QString accessibleName(QWidget* widget);

/// The controls Tab reaches under `root` that have no accessible name, and those whose
/// look (grabbed from the window around them, so a ring drawn outside counts) does not
/// change when they take focus by Tab. `root` must be shown in an active window.
[[nodiscard]] QList<KeyboardFinding> auditKeyboard(QWidget* root);

/// The findings as lines for a test failure message.
[[nodiscard]] QString report(const QList<KeyboardFinding>& findings);

/// What is wrong with a shown, active screen for keyboard and screen-reader users: its Tab
/// order does not start with the controls named in `order` (a screen may have more after
/// them), or auditKeyboard() finds something. Empty when all is well.
[[nodiscard]] QString screenProblems(QWidget* root, const QStringList& order);

/// Saves the window around `widget` as "<name>.png" in the folder HV_SCREENSHOT_DIR names;
/// nothing when it names none.
void saveScreenshot(QWidget* widget, const QString& name);

}  // namespace hv::test
