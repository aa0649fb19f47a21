#include "shared/markdown/ui_turns.h"

#include "platform/memory_trim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>
#include <deque>
#include <utility>

namespace hv::md {

namespace {

/// How long one turn runs pieces.
constexpr qint64 kTurnNs = 3'000'000;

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

QElapsedTimer turnClock;
bool inTurn = false;

void runTurn() {
  turnDue = false;
  turnClock.start();
  inTurn = true;
  std::deque<Piece>& queue = pieces();
  while (!queue.empty()) {
    Piece piece = std::move(queue.front());
    queue.pop_front();
    if (piece.context) piece.run();
    if (turnClock.nsecsElapsed() > kTurnNs) break;
  }
  inTurn = false;
  if (queue.empty()) {
    MemoryTrimmer::instance().poke();
  } else if (!turnDue) {
    scheduleTurn();
  }
}

/// The next turn is a posted call: calls posted while posted events are handled wait for
/// the next pass, so input, paints and timers come between two turns (a zero timer started
/// from its own timeout ran again in the same pass of the timers).
void scheduleTurn() {
  turnDue = true;
  QMetaObject::invokeMethod(qApp, runTurn, Qt::QueuedConnection);
}

}  // namespace

qint64 turnNsLeft() { return inTurn ? std::max<qint64>(0, kTurnNs - turnClock.nsecsElapsed()) : kTurnNs; }

void inTurns(QObject* context, std::function<void()> piece) {
  pieces().push_back({context, std::move(piece)});
  if (turnDue) return;
  scheduleTurn();
}

}  // namespace hv::md
