#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace hv {

/// A wait in the browser that ran out of time (a page that never loads, a script that
/// never reports). The render service reports it as a time-out of its own.
class BrowserTimeoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// One page of a headless browser. Every operation throws std::runtime_error on failure
/// (a closed page, a lost connection, a script exception).
class BrowserPage {
 public:
  virtual ~BrowserPage() = default;

  [[nodiscard]] virtual bool isClosed() const = 0;
  /// Replaces the document with `html` and returns once its load event has fired.
  virtual QCoro::Task<void> setContent(QString html) = 0;
  /// Calls the script function `function` (source text such as "() => 1") and returns
  /// its result as JSON (a promise is awaited; undefined is null).
  virtual QCoro::Task<QJsonValue> evaluate(QString function) = 0;
  /// Returns once the script expression is true, checked on every animation frame;
  /// throws BrowserTimeoutError after `timeoutMs`.
  virtual QCoro::Task<void> waitForFunction(QString expression, int timeoutMs) = 0;
  virtual QCoro::Task<void> setViewport(int width, int height, double deviceScaleFactor) = 0;
  /// A PNG of the clip rectangle (CSS pixels) at the viewport's scale; with
  /// `omitBackground` the page's default white is left transparent.
  virtual QCoro::Task<QByteArray> screenshot(QRectF clip, bool omitBackground) = 0;
};

/// A running headless browser.
class HeadlessBrowser {
 public:
  virtual ~HeadlessBrowser() = default;

  [[nodiscard]] virtual bool isConnected() const = 0;
  /// A new page at the launch's default viewport; the browser keeps it alive. A page made
  /// `inBackground` leaves the one in front there (a page behind gets no animation frames,
  /// which a diagram's page waits on; a page that only runs scripts needs none).
  virtual QCoro::Task<std::shared_ptr<BrowserPage>> newPage(bool inBackground) = 0;
  /// Ends the browser; never throws.
  virtual QCoro::Task<void> close() = 0;
};

/// How to start a browser.
struct BrowserLaunch {
  QString executable;
  QString userDataDir;
  /// Command-line arguments beyond those the automation itself needs.
  QStringList arguments;
  int viewportWidth = 800;
  int viewportHeight = 600;
  double deviceScaleFactor = 1;
};

/// Starts a browser and connects to it; throws std::runtime_error when either fails.
using BrowserLauncher = std::function<QCoro::Task<std::shared_ptr<HeadlessBrowser>>(BrowserLaunch)>;

}  // namespace hv
