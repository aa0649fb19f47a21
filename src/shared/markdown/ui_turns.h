#pragma once

#include <QObject>

#include <functional>

namespace hv::md {

/// Runs `piece` on the UI thread in a turn of the event loop of its own, unless `context`
/// is gone by then. Pieces run in the order given; a turn runs pieces for a few
/// milliseconds and then lets the loop turn (input, painting, timers) before the next.
/// For results that land in hundreds at once (code blocks coloured, formulas typeset):
/// handled as they came, they held the UI thread for a fifth of a second.
void inTurns(QObject* context, std::function<void()> piece);

/// The time left of the turn running now, in nanoseconds (a piece that works in steps stops
/// when it is used up); outside a turn, a whole turn's time.
[[nodiscard]] qint64 turnNsLeft();

}  // namespace hv::md
