#include "platform/url_launcher.h"

#include <QDesktopServices>

namespace hv {

namespace {
UrlLauncher* g_override = nullptr;
}

UrlLauncher& UrlLauncher::instance() {
  if (g_override) return *g_override;
  static DesktopUrlLauncher launcher;
  return launcher;
}

void UrlLauncher::setInstance(UrlLauncher* launcher) { g_override = launcher; }

bool DesktopUrlLauncher::open(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace hv
