#pragma once

#include "services/mermaid/deferred.h"
#include "services/mermaid/headless_browser.h"
#include "services/mermaid_backend_control.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QTimer;

namespace hv {

/// No Chromium-family browser was found on this machine.
class MermaidBackendUnavailable : public std::runtime_error {
 public:
  MermaidBackendUnavailable()
      : std::runtime_error(
            "Diagrams on Linux are drawn with a Chrome or Chromium-family browser, and none was found.") {}
};

/// The diagram itself is wrong: the host page reported an error, or nothing came out.
class MermaidBackendRenderError : public std::runtime_error {
 public:
  explicit MermaidBackendRenderError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

/// The host page could not be had; its text is "Bad state: " and the message.
class MermaidBackendStateError : public std::runtime_error {
 public:
  explicit MermaidBackendStateError(const QString& message)
      : std::runtime_error(("Bad state: " + message).toStdString()) {}
};

/// Draws mermaid diagrams with a headless Chromium-family browser. One browser and one
/// page are kept between renders; renders run strictly one after another across the
/// program, each within its time limit; PNGs are cached (65 entries, oldest out first). A browser that misbehaves is
/// closed and the render tried once more. Stray browsers of earlier runs are ended at the
/// first launch; the browser is closed by shutdown() when the program quits.
///
/// Two instances of the program end each other's browser at their first launch; the
/// other one launches a new browser at its next render.
class LinuxMermaidBackend final : public MermaidBackendControl {
 public:
  /// Collaborators; tests replace them.
  struct Deps {
    BrowserLauncher launch;
    /// The host page's text, or nothing when it cannot be prepared; none: the bundled page,
    /// composed on a worker (MermaidAssets::hostHtmlLater).
    std::function<std::optional<QString>()> hostHtml;
    /// The process table ("/proc").
    QString procRoot = QStringLiteral("/proc");
    /// Sends SIGTERM to a process.
    std::function<void(qint64 pid)> terminate;
    /// Looked at after PATH, in order.
    QStringList fixedBrowserPaths = {QStringLiteral("/snap/bin/chromium"),
                                     QStringLiteral("/usr/lib/chromium/chromium")};
    /// This process's id.
    qint64 pid = 0;
    /// How long one diagram may take once the browser is up. Past it the browser is closed
    /// (it is busy laying the diagram out, and every diagram after it would wait) and the
    /// diagram fails; the next one starts a fresh browser.
    int timeLimitMs = 12'000;
    /// The TeX typesetter's script (it defines hvTex); none: the app's bundled one.
    std::function<QString()> mathBundle;
    /// Web Workers the typesetter's page shares each batch out to; 0: the page typesets on
    /// its own thread. Below 0: mathWorkersFor(the machine's cores).
    int mathWorkers = -1;
  };

  explicit LinuxMermaidBackend(Deps deps);
  ~LinuxMermaidBackend() override;

  static LinuxMermaidBackend& instance();

  /// A PNG of the diagram at device scale 2, cropped to it with 16 px around; with
  /// `maxAspect` a too-wide picture gets extra height instead. Throws
  /// MermaidBackendUnavailable, MermaidBackendRenderError or another std::exception.
  QCoro::Task<QByteArray> renderPng(QString backgroundCss, QString cssVarsJson, QString code, QString themeVarsJson,
                                    std::optional<double> maxAspect = std::nullopt);
  /// The diagram's SVG markup, drawn on white with `configJson` as extra mermaid settings.
  QCoro::Task<QString> renderSvg(QString cssVarsJson, QString code, QString configJson, QString themeVarsJson);
  /// Typesets formulas with the TeX typesetter's script in a page of its own beside the
  /// diagrams' one, in one call: what the script's hvTex answered for each formula ([tex,
  /// display]), in order, byte for byte. The page shares the formulas out to its Web
  /// Workers (Deps::mathWorkers), or typesets them itself when they could not start. Runs
  /// in the render queue under the same time limit; throws like a render
  /// (MermaidBackendUnavailable when there is no browser).
  QCoro::Task<QStringList> typesetMath(QList<QPair<QString, bool>> formulas);
  /// Starts the browser and the typesetter's page now (see typesetMath); never throws:
  /// false when they could not be had, and why in `failure`.
  QCoro::Task<bool> prepareMath(QString* failure = nullptr);
  /// Whether the typesetter's page is up, so that a batch starts without waiting.
  [[nodiscard]] bool mathReady() const;
  /// How many workers the typesetter's page typesets on: 0 while it is not up, or when it
  /// typesets on its own thread.
  [[nodiscard]] int mathWorkers() const;
  /// The workers for a machine of `cores`: half of them, at most 4; none below 2.
  [[nodiscard]] static int mathWorkersFor(int cores);
  /// The browser this process uses, looked up once (also when none was found).
  QCoro::Task<std::optional<QString>> browserPath();
  QCoro::Task<void> shutdown() override;

  /// "$HOME/.cache/halvenor/mermaid-chrome" (the temporary folder when HOME is not set).
  [[nodiscard]] static QString profileRoot();

 private:
  struct RenderInput {
    QString code;
    QString themeVarsJson;
    QString backgroundCss;
    QString cssVarsJson;
    QString configJson;  ///< "null" when none
  };

  QCoro::Task<QByteArray> pngAttempt(RenderInput input, double maxAspect, QString key);
  QCoro::Task<QString> svgAttempt(RenderInput input);
  QCoro::Task<std::shared_ptr<BrowserPage>> ensurePage();
  QCoro::Task<std::shared_ptr<BrowserPage>> ensureMathPage();
  QCoro::Task<QStringList> mathAttempt(QList<QPair<QString, bool>> formulas);
  /// The running browser, or one launched now from `path` (a fresh profile).
  QCoro::Task<std::shared_ptr<HeadlessBrowser>> ensureBrowser(QString path);
  /// A page could not be prepared: the browser is not left running if this call started it.
  QCoro::Task<void> dropUnprepared(bool launched, std::shared_ptr<HeadlessBrowser> browser);
  QCoro::Task<std::shared_ptr<BrowserPage>> render(RenderInput input);
  QCoro::Task<void> shutdownBrowser();
  /// One render's time limit: while it lives, the watchdog (armed once the browser is up)
  /// closes the browser when the time is up and sets `overTime`.
  struct WatchdogScope {
    explicit WatchdogScope(LinuxMermaidBackend& owner);
    ~WatchdogScope();
    WatchdogScope(const WatchdogScope&) = delete;
    WatchdogScope& operator=(const WatchdogScope&) = delete;
    LinuxMermaidBackend& backend;
    std::shared_ptr<bool> overTime;
  };
  void armWatchdog();
  QString freshProfile();
  void reapStrays(const QString& root, const QString& mine);
  void remember(const QString& key, const QByteArray& png);

  Deps deps_;
  bool browserLookedUp_ = false;
  std::optional<QString> browserPath_;
  std::shared_ptr<HeadlessBrowser> browser_;
  std::shared_ptr<BrowserPage> page_;
  std::shared_ptr<BrowserPage> mathPage_;
  int mathPageWorkers_ = 0;  ///< workers of mathPage_
  bool workerFailureLogged_ = false;
  SerialQueue queue_;
  std::unique_ptr<QTimer> watchdog_;
  std::shared_ptr<bool> overTime_;
  std::vector<std::pair<QString, QByteArray>> cache_;  ///< oldest first
  bool straysReaped_ = false;
};

}  // namespace hv
