#include "shared/markdown/ui_turns.h"

#include "platform/memory_trim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <utility>

namespace hv::md {

namespace {

/// How long one turn runs pieces.
constexpr qint64 kTurnNs = 6'000'000;

struct Piece {
  QPointer<QObject> context;
  std::function<void()> run;
};

std::deque<Piece>& pieces() {
  static std::deque<Piece> queue;
  return queue;
}

bool turnDue = false;

void scheduleTurn();

void runTurn() {
  turnDue = false;
  QElapsedTimer turn;
  turn.start();
  std::deque<Piece>& queue = pieces();
  while (!queue.empty()) {
    Piece piece = std::move(queue.front());
    queue.pop_front();
    if (piece.context) piece.run();
    if (turn.nsecsElapsed() > kTurnNs) break;
  }
  if (queue.empty()) {
    MemoryTrimmer::instance().poke();
  } else if (!turnDue) {
    scheduleTurn();
  }
}

/// The next turn comes from a timer of its own, not a posted call: the event loop turns
/// (input, paints, other timers) between two turns.
void scheduleTurn() {
  static QPointer<QTimer> timer;
  if (!timer) {
    timer = new QTimer(qApp);
    timer->setSingleShot(true);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, qApp, runTurn);
  }
  turnDue = true;
  timer->start();
}

}  // namespace

void inTurns(QObject* context, std::function<void()> piece) {
  pieces().push_back({context, std::move(piece)});
  if (turnDue) return;
  scheduleTurn();
}

}  // namespace hv::md
