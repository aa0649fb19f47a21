#pragma once

#include <QList>
#include <QUrl>

#include <functional>

namespace hv {

/// Opens a URL in the desktop's default browser.
class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  /// True when the desktop accepted the URL.
  virtual bool open(const QUrl& url) = 0;

  static UrlLauncher& instance();
  static void setInstance(UrlLauncher* launcher);
};

/// QDesktopServices (xdg-open underneath).
class DesktopUrlLauncher final : public UrlLauncher {
 public:
  bool open(const QUrl& url) override;
};

/// Records URLs and optionally hands them to a test's "browser".
class RecordingUrlLauncher final : public UrlLauncher {
 public:
  bool open(const QUrl& url) override {
    opened.push_back(url);
    if (onOpen) onOpen(url);
    return accept;
  }
  QList<QUrl> opened;
  bool accept = true;
  std::function<void(const QUrl&)> onOpen;
};

}  // namespace hv
