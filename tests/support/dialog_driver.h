#pragma once

#include "build_dir.h"

// Finds the dialogs the setup flows open and answers them the way a user would.

#include "shared/ui/choice_dialog.h"
#include "shared/ui/progress_card_dialog.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace hv::test {

/// The open dialogs of type T (top-level windows, whoever their parent is).
template <typename T>
QList<T*> openDialogs() {
  QList<T*> out;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) out.append(d);
  }
  return out;
}

/// Dismisses every open dialog a test left behind, so the flows waiting on them end.
inline void closeOpenDialogs() {
  for (QDialog* d : openDialogs<QDialog>()) d->done(0);
  QCoreApplication::processEvents();
}

/// The open choice dialog titled `title`, once it appears; null after `ms`.
inline ChoiceDialog* waitForChoice(const QString& title, int ms = 5000) {
  ChoiceDialog* found = nullptr;
  [[maybe_unused]] const bool appeared = QTest::qWaitFor(
      [&] {
        for (ChoiceDialog* d : openDialogs<ChoiceDialog>()) {
          if (d->spec().title == title) found = d;
        }
        return found != nullptr;
      },
      ms);
  return found;
}

/// Titles of the open choice dialogs.
inline QStringList openChoiceTitles() {
  QStringList titles;
  for (ChoiceDialog* d : openDialogs<ChoiceDialog>()) titles.append(d->spec().title);
  return titles;
}

/// Presses the button labelled `label` of `dialog`; false when it has none.
inline bool press(QWidget* dialog, const QString& label) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
    if (b->text() == label && b->isVisible()) {
      b->click();
      return true;
    }
  }
  return false;
}

/// The texts of the visible labels below `root`.
inline QStringList labelTexts(QWidget* root) {
  QStringList texts;
  for (QLabel* l : root->findChildren<QLabel*>()) {
    if (l->isVisibleTo(root) && !l->text().isEmpty()) texts.append(l->text());
  }
  return texts;
}

/// Where the setup screens are saved for people to look at.
inline QString screenshotDir() {
  QString dir = qEnvironmentVariable("HV_SCREENSHOT_DIR");
  if (dir.isEmpty()) dir = buildDir() + QStringLiteral("/screenshots/setup");
  QDir().mkpath(dir);
  return dir;
}

}  // namespace hv::test
