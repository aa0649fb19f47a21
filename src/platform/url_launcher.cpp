#include "platform/url_launcher.h"

#include <QDesktopServices>

namespace hv {

namespace {
UrlLauncher* g_urlLauncherOverride = nullptr;
}

UrlLauncher& UrlLauncher::instance() {
  if (g_urlLauncherOverride) return *g_urlLauncherOverride;
  static DesktopUrlLauncher launcher;
  return launcher;
}

void UrlLauncher::setInstance(UrlLauncher* launcher) { g_urlLauncherOverride = launcher; }

bool DesktopUrlLauncher::open(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace hv
