#include "app/startup_trace.h"

#include "core/log.h"

#include <QDateTime>

namespace hv::StartupTrace {

namespace {
qint64& startMs() {
  static qint64 ms = 0;
  return ms;
}
}  // namespace

void begin() {
  bool ok = false;
  const qint64 launcherNs = qEnvironmentVariable("HV_STARTUP_T0_NS").toLongLong(&ok);
  startMs() = ok && launcherNs > 0 ? launcherNs / 1'000'000 : QDateTime::currentMSecsSinceEpoch();
}

qint64 elapsedMs() {
  if (startMs() == 0) begin();
  return QDateTime::currentMSecsSinceEpoch() - startMs();
}

void mark(const char* what) { hvLog("Startup") << what << " after " << elapsedMs() << " ms"; }

}  // namespace hv::StartupTrace
