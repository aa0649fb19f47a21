#pragma once

#include <QtGlobal>

namespace hv::StartupTrace {

/// Notes the moment main() began. When the environment holds HV_STARTUP_T0_NS (the
/// launcher's clock in nanoseconds since the epoch, as `date +%s%N` prints it), times
/// are measured from there instead, so they include loading the program.
void begin();

/// Milliseconds since the start (see begin()).
[[nodiscard]] qint64 elapsedMs();

/// Logs "[Startup] <what> after <n> ms".
void mark(const char* what);

}  // namespace hv::StartupTrace
