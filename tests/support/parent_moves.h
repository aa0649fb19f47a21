#pragma once

#include <QEvent>
#include <QLabel>
#include <QObject>

namespace hv::test {

/// Counts how often the widgets it watches move to another parent. Under the app's
/// style sheet a move restyles the whole moved tree, so views are built where they stay.
class ParentMoves : public QObject {
 public:
  int count = 0;
  /// The parent watchedChild() was last built under.
  QWidget* builtUnder = nullptr;

  /// A plain child built under `parent` and watched from the start: a builder for the
  /// views that build their children in place.
  QWidget* watchedChild(QWidget* parent) {
    builtUnder = parent;
    auto* child = new QLabel(QStringLiteral("home"), parent);
    child->installEventFilter(this);
    return child;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ParentChange) ++count;
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace hv::test
