#pragma once

#include "services/mermaid/headless_browser.h"

namespace hv {

/// Starts a Chromium-family browser headless and drives it over the DevTools protocol
/// through the pipe pair of "--remote-debugging-pipe" (file descriptors 3 and 4 of the
/// child). A pipe, unlike a debugging port on the loopback interface, is reachable by
/// this process alone.
///
/// The browser keeps its sandbox; only a process running as root, where Chromium refuses
/// to start sandboxed, adds "--no-sandbox".
QCoro::Task<std::shared_ptr<HeadlessBrowser>> launchDevToolsBrowser(BrowserLaunch launch);

}  // namespace hv
