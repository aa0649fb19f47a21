#pragma once

// How the answer benchmarks typeset TeX: as the app does (batches in the diagrams' headless
// browser, started before the runs, as after the session's first formula), or with
// HV_BENCH_MATH=worker in the script worker alone (the fallback when no browser is there).
#include "diagrams/browser_math.h"
#include "services/mermaid/linux_mermaid_backend.h"

#include <qcoro/qcorotask.h>

#include <QtGlobal>

#include <cstdio>

namespace hv::bench {

inline void setUpMath() {
  if (qEnvironmentVariable("HV_BENCH_MATH") == QLatin1String("worker")) return;
  BrowserMath::install();
  QString failure;
  if (!QCoro::waitFor(LinuxMermaidBackend::instance().prepareMath(&failure)))
    std::fprintf(stderr, "browser typesetter not started (%s): the script worker typesets\n", qPrintable(failure));
}

}  // namespace hv::bench
