#include "core/first_frame.h"

#include <QPointer>
#include <QTimer>

#include <utility>
#include <vector>

namespace hv {

namespace {

struct Waiting {
  QPointer<QObject> context;
  std::function<void()> work;
};

struct Latch {
  bool held = false;
  std::vector<Waiting> waiting;
};

Latch& latch() {
  static Latch l;
  return l;
}

void runSoon(QObject* context, std::function<void()> work) {
  if (context) QTimer::singleShot(0, context, std::move(work));
}

}  // namespace

void FirstFrame::hold() { latch().held = true; }

void FirstFrame::release() {
  Latch& l = latch();
  l.held = false;
  for (auto& w : std::exchange(l.waiting, {})) runSoon(w.context, std::move(w.work));
}

bool FirstFrame::isHeld() { return latch().held; }

void FirstFrame::after(QObject* context, std::function<void()> work) {
  if (!context || !work) return;
  if (!latch().held) {
    runSoon(context, std::move(work));
    return;
  }
  latch().waiting.push_back({context, std::move(work)});
}

}  // namespace hv
