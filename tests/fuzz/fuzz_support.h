#pragma once

#include <QtGlobal>

#include <cstdlib>

namespace hv::fuzz {

/// Drops Qt's messages: the targets log every bad input, and the log would drown the run.
inline void quietMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

/// Stops the run, leaving the input as a reproducer, when a property of the output fails.
inline void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace hv::fuzz
