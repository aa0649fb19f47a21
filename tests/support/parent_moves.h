#pragma once

#include <QEvent>
#include <QObject>

namespace hv::test {

/// Counts how often the widgets it watches move to another parent. Under the app's
/// style sheet a move restyles the whole moved tree, so views are built where they stay.
class ParentMoves : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ParentChange) ++count;
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace hv::test
