#include "services/mermaid/linux_mermaid_backend.h"

#include "services/mermaid/devtools_browser.h"
#include "services/mermaid/math_workers.h"
#include "services/mermaid/mermaid_assets.h"

#include <qcoro/qcorofuture.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <csignal>

namespace hv {

namespace {

constexpr int kWaitMs = 20000;
constexpr int kViewportWidth = 1600;
constexpr int kViewportHeight = 1200;
constexpr double kScale = 2;
constexpr std::size_t kCacheLimit = 65;
/// How long the typesetter's workers get to load the script and typeset a first formula
/// (some 0.3 s each, side by side); past it the page typesets on its own thread. Below the
/// 30 s a browser command gets.
constexpr int kWorkerStartMs = 10000;

const char* const kBrowserNames[] = {"google-chrome",  "google-chrome-stable",  "chromium",      "chromium-browser",
                                     "microsoft-edge", "microsoft-edge-stable", "brave-browser", "vivaldi"};

void log(const QString& line) { qDebug().noquote() << "LinuxMermaidBackend: " + line; }

/// Runs an attempt; a failure other than a wrong diagram or a missing browser closes the
/// browser and runs it once more.
template <typename T, typename Attempt>
QCoro::Task<T> withRetry(Attempt attempt, std::function<QCoro::Task<void>()> restart,
                         std::shared_ptr<const bool> overTime, int timeLimitMs) {
  // The watchdog closes the browser when the time is up: what the attempt then throws is
  // the time limit, not a browser to restart.
  const auto tooLong = [timeLimitMs] {
    return MermaidBackendRenderError(QStringLiteral("The diagram took longer than %1 s to draw.")
                                         .arg(QString::number(timeLimitMs / 1000.0, 'g', 3)));
  };
  QString failure;
  try {
    co_return co_await attempt();
  } catch (const MermaidBackendRenderError&) {
    if (*overTime) throw tooLong();
    throw;
  } catch (const MermaidBackendUnavailable&) {
    throw;
  } catch (const std::exception& e) {
    if (*overTime) throw tooLong();
    failure = QString::fromUtf8(e.what());
  }
  log(QStringLiteral("retrying after ") + failure);
  co_await restart();
  try {
    co_return co_await attempt();
  } catch (const std::exception&) {
    if (*overTime) throw tooLong();
    throw;
  }
}

}  // namespace

LinuxMermaidBackend::LinuxMermaidBackend(Deps deps) : deps_(std::move(deps)) {
  if (!deps_.launch) deps_.launch = launchDevToolsBrowser;
  if (!deps_.terminate) deps_.terminate = [](qint64 pid) { ::kill(pid_t(pid), SIGTERM); };
  if (deps_.pid == 0) deps_.pid = QCoreApplication::applicationPid();
  if (deps_.mathWorkers < 0) deps_.mathWorkers = mathWorkersFor(QThread::idealThreadCount());
}

LinuxMermaidBackend::~LinuxMermaidBackend() = default;

LinuxMermaidBackend& LinuxMermaidBackend::instance() {
  static auto* backend = new LinuxMermaidBackend(Deps{});
  return *backend;
}

QString LinuxMermaidBackend::profileRoot() {
  QString home = qEnvironmentVariable("HOME");
  if (home.isEmpty()) home = QDir::tempPath();
  return home + QStringLiteral("/.cache/halvenor/mermaid-chrome");
}

QCoro::Task<QByteArray> LinuxMermaidBackend::renderPng(QString backgroundCss, QString cssVarsJson, QString code,
                                                       QString themeVarsJson, std::optional<double> maxAspect) {
  const QString aspect = maxAspect ? QString::number(*maxAspect, 'g', 17) : QStringLiteral("<none>");
  const QChar nul(u'\0');
  QString key = code + nul + themeVarsJson + nul + backgroundCss + nul + cssVarsJson + nul + aspect;
  for (const auto& [k, png] : cache_) {
    if (k == key) co_return QByteArray(png);
  }
  SerialQueue::Ticket ticket = queue_.enqueue();
  co_await ticket.turn();
  RenderInput input{.code = std::move(code),
                    .themeVarsJson = std::move(themeVarsJson),
                    .backgroundCss = std::move(backgroundCss),
                    .cssVarsJson = std::move(cssVarsJson),
                    .configJson = QStringLiteral("null")};
  const double m = maxAspect.value_or(0);
  auto attempt = [this, input, m, key] { return pngAttempt(input, m, key); };
  auto restart = [this] { return shutdownBrowser(); };
  const WatchdogScope scope(*this);
  co_return co_await withRetry<QByteArray>(attempt, restart, scope.overTime, deps_.timeLimitMs);
}

QCoro::Task<QString> LinuxMermaidBackend::renderSvg(QString cssVarsJson, QString code, QString configJson,
                                                    QString themeVarsJson) {
  SerialQueue::Ticket ticket = queue_.enqueue();
  co_await ticket.turn();
  RenderInput input{.code = std::move(code),
                    .themeVarsJson = std::move(themeVarsJson),
                    .backgroundCss = QStringLiteral("rgb(255,255,255)"),
                    .cssVarsJson = std::move(cssVarsJson),
                    .configJson = configJson.trimmed().isEmpty() ? QStringLiteral("null") : std::move(configJson)};
  auto attempt = [this, input] { return svgAttempt(input); };
  auto restart = [this] { return shutdownBrowser(); };
  const WatchdogScope scope(*this);
  co_return co_await withRetry<QString>(attempt, restart, scope.overTime, deps_.timeLimitMs);
}

QCoro::Task<QByteArray> LinuxMermaidBackend::pngAttempt(RenderInput input, double maxAspect, QString key) {
  const bool transparent = input.backgroundCss == QLatin1String("transparent");
  std::shared_ptr<BrowserPage> page = co_await render(std::move(input));
  const QString measure = QStringLiteral(
                              "() => {"
                              " const svg = document.querySelector('#d svg');"
                              " if (!svg) return null;"
                              " const vb = svg.viewBox && svg.viewBox.baseVal;"
                              " const box = svg.getBoundingClientRect();"
                              " let w = vb && vb.width ? vb.width : box.width;"
                              " let h = vb && vb.height ? vb.height : box.height;"
                              " const k = Math.min(1, 3000 / Math.max(w, h));"
                              " w = Math.ceil(w * k); h = Math.ceil(h * k);"
                              " svg.style.transform = '';"
                              " svg.setAttribute('style', 'max-width:none!important;max-height:none!important;width:'"
                              "   + w + 'px!important;height:' + h + 'px!important');"
                              " const cw = w + 32; let ch = h + 32; const M = %1;"
                              " if (M > 0 && cw / ch > M) ch = Math.ceil(cw / M);"
                              " document.documentElement.style.overflow = 'visible';"
                              " document.body.setAttribute('style', (document.body.getAttribute('style') || '')"
                              "   + ';margin:0;width:' + cw + 'px;height:' + ch + 'px;overflow:hidden');"
                              " return JSON.stringify({w: cw, h: ch});"
                              "}")
                              .arg(maxAspect > 0 ? QString::number(maxAspect, 'g', 17) : QStringLiteral("0"));
  const QJsonValue measured = co_await page->evaluate(measure);
  if (!measured.isString()) throw MermaidBackendRenderError(QStringLiteral("Mermaid produced no diagram."));
  const QJsonObject size = QJsonDocument::fromJson(measured.toString().toUtf8()).object();
  const int cw = std::max(0, size.value(QLatin1String("w")).toInt());
  const int ch = std::max(0, size.value(QLatin1String("h")).toInt());
  co_await page->setViewport(cw, ch, kScale);
  const QByteArray png = co_await page->screenshot(QRectF(0, 0, cw, ch), transparent);
  co_await page->setViewport(kViewportWidth, kViewportHeight, kScale);
  co_await page->evaluate(QStringLiteral(
      "() => { document.body.style.width=''; document.body.style.height=''; document.body.style.overflow='hidden'; }"));
  remember(key, png);
  co_return png;
}

void LinuxMermaidBackend::remember(const QString& key, const QByteArray& png) {
  std::erase_if(cache_, [&key](const auto& entry) { return entry.first == key; });
  if (cache_.size() >= kCacheLimit) cache_.erase(cache_.begin());
  cache_.emplace_back(key, png);
}

QCoro::Task<QString> LinuxMermaidBackend::svgAttempt(RenderInput input) {
  std::shared_ptr<BrowserPage> page = co_await render(std::move(input));
  const QJsonValue markup = co_await page->evaluate(
      QStringLiteral("() => {"
                     " const svg = document.querySelector('#d svg');"
                     " if (!svg) return '';"
                     " svg.style.transform = '';"
                     " const vb = svg.viewBox && svg.viewBox.baseVal;"
                     " if (vb && vb.width && vb.height) { svg.setAttribute('width', vb.width); "
                     "svg.setAttribute('height', vb.height); }"
                     " if (!svg.getAttribute('xmlns')) svg.setAttribute('xmlns', 'http://www.w3.org/2000/svg');"
                     " return svg.outerHTML;"
                     "}"));
  const QString text = markup.toString();
  if (text.trimmed().isEmpty()) throw MermaidBackendRenderError(QStringLiteral("Mermaid produced no SVG."));
  co_return text;
}

QCoro::Task<std::shared_ptr<BrowserPage>> LinuxMermaidBackend::render(RenderInput input) {
  std::shared_ptr<BrowserPage> page = co_await ensurePage();
  // The time limit is the diagram's own: starting the browser does not count.
  armWatchdog();
  const QString call = QStringLiteral(
                           "() => { window.__hvEvents = [];"
                           " window.__hvRender(%1, %2, %3, %4, %5); return null; }")
                           .arg(scriptString(input.code), input.themeVarsJson, scriptString(input.backgroundCss),
                                input.cssVarsJson, input.configJson);
  co_await page->evaluate(call);
  co_await page->waitForFunction(QStringLiteral("(window.__hvEvents || []).some(e => e.n === 'onMermaidRender')"),
                                 kWaitMs);
  const QJsonValue reported = co_await page->evaluate(
      QStringLiteral("() => JSON.stringify(window.__hvEvents.find(e => e.n === 'onMermaidRender').a)"));
  const QJsonArray outcome = QJsonDocument::fromJson(reported.toString().toUtf8()).array();
  if (!outcome.isEmpty() && outcome.at(0).isBool() && outcome.at(0).toBool()) co_return page;
  if (outcome.size() < 2) throw MermaidBackendRenderError(QStringLiteral("Mermaid render failed."));
  const QJsonValue message = outcome.at(1);
  QString text;
  if (message.isString()) {
    text = message.toString();
  } else if (message.isDouble() || message.isBool() || message.isNull()) {
    text = QString::fromUtf8(QJsonDocument(QJsonArray{message}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
  } else {
    text = QString::fromUtf8(message.isArray() ? QJsonDocument(message.toArray()).toJson(QJsonDocument::Compact)
                                               : QJsonDocument(message.toObject()).toJson(QJsonDocument::Compact));
  }
  throw MermaidBackendRenderError(text);
}

QCoro::Task<std::shared_ptr<HeadlessBrowser>> LinuxMermaidBackend::ensureBrowser(QString path) {
  // Copies: GCC 12 moves from a member named in co_return.
  if (browser_ && browser_->isConnected()) co_return std::shared_ptr<HeadlessBrowser>(browser_);
  co_await shutdownBrowser();
  const QString folder = freshProfile();
  BrowserLaunch launch{.executable = path,
                       .userDataDir = folder,
                       .arguments = {QStringLiteral("--no-first-run"), QStringLiteral("--no-default-browser-check"),
                                     QStringLiteral("--disable-extensions"), QStringLiteral("--disable-gpu"),
                                     QStringLiteral("--hide-scrollbars"), QStringLiteral("--mute-audio"),
                                     QStringLiteral("--disable-sync")},
                       .viewportWidth = kViewportWidth,
                       .viewportHeight = kViewportHeight,
                       .deviceScaleFactor = kScale};
  std::shared_ptr<HeadlessBrowser> browser = co_await deps_.launch(launch);
  browser_ = browser;
  co_return browser;
}

QCoro::Task<std::shared_ptr<BrowserPage>> LinuxMermaidBackend::ensurePage() {
  // Copies: GCC 12 moves from a member named in co_return.
  if (page_ && browser_ && browser_->isConnected() && !page_->isClosed()) co_return std::shared_ptr<BrowserPage>(page_);
  // A crashed page takes its browser along; a browser that lost its connection is ended.
  if (page_ || (browser_ && !browser_->isConnected())) co_await shutdownBrowser();
  const std::optional<QString> path = co_await browserPath();
  if (!path) throw MermaidBackendUnavailable();
  // The page is composed on a worker (it inlines a 6 MB library). Not one conditional
  // expression: GCC 12 destroys the temporaries of a co_await branch that did not run.
  std::optional<QString> html;
  if (deps_.hostHtml)
    html = deps_.hostHtml();
  else
    html = co_await MermaidAssets::hostHtmlLater();
  if (!html) throw MermaidBackendStateError(QStringLiteral("Mermaid host page could not be prepared."));
  const bool launched = !browser_;
  std::shared_ptr<HeadlessBrowser> browser = co_await ensureBrowser(*path);
  std::shared_ptr<BrowserPage> page;
  std::exception_ptr failure;
  try {
    page = co_await browser->newPage(false);
    co_await page->setContent(*html);
    co_await page->evaluate(
        QStringLiteral("() => { window.__hvEvents = [];"
                       " window.hostBridge = { callHandler: (name, ...args) => {"
                       "  window.__hvEvents.push({n: name, a: args}); return Promise.resolve(null); } };"
                       " return null; }"));
    co_await page->waitForFunction(QStringLiteral("typeof window.__hvRender === 'function'"), kWaitMs);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    co_await dropUnprepared(launched, browser);
    std::rethrow_exception(failure);
  }
  page_ = page;
  co_return page;
}

QCoro::Task<void> LinuxMermaidBackend::dropUnprepared(bool launched, std::shared_ptr<HeadlessBrowser> browser) {
  if (!launched) co_return;
  if (browser_ == browser)
    co_await shutdownBrowser();
  else
    co_await browser->close();
}

QCoro::Task<std::shared_ptr<BrowserPage>> LinuxMermaidBackend::ensureMathPage() {
  if (mathReady()) co_return std::shared_ptr<BrowserPage>(mathPage_);
  if (mathPage_ || (browser_ && !browser_->isConnected())) co_await shutdownBrowser();
  const std::optional<QString> path = co_await browserPath();
  if (!path) throw MermaidBackendUnavailable();
  QString bundle;
  if (deps_.mathBundle) {
    bundle = deps_.mathBundle();
  } else {
    QFile file(QStringLiteral(":/web/math.js"));
    if (file.open(QIODevice::ReadOnly)) bundle = QString::fromUtf8(file.readAll());
  }
  if (bundle.isEmpty()) throw MermaidBackendStateError(QStringLiteral("The TeX typesetter's script is missing."));
  const bool launched = !browser_;
  std::shared_ptr<HeadlessBrowser> browser = co_await ensureBrowser(*path);
  std::shared_ptr<BrowserPage> page;
  int workers = 0;
  std::exception_ptr failure;
  try {
    page = co_await browser->newPage(/*inBackground=*/true);
    if (deps_.mathWorkers > 0) {
      co_await page->evaluate(mathWorkersSetupScript());
      const QString start = mathWorkersStartScript(bundle, deps_.mathWorkers, kWorkerStartMs);
      const QJsonValue started = co_await page->evaluate(start);
      if (started.isString() && started.toString().isEmpty()) {
        workers = deps_.mathWorkers;
      } else if (!workerFailureLogged_) {
        // Said once: a browser that cannot run them now will not later either.
        workerFailureLogged_ = true;
        const QString why = started.isString() ? started.toString() : QStringLiteral("no answer");
        log(QStringLiteral("formulas are typeset on the page's own thread, the workers did not start (") + why +
            QLatin1Char(')'));
      }
    }
    // The page's own typesetter only where there are no workers: a copy of it in the page
    // beside them would cost some 8 MB for nothing.
    if (workers == 0) {
      // The bundle sets its functions on the global object.
      co_await page->evaluate(QStringLiteral("() => {\n") + bundle + QStringLiteral("\n;return null; }"));
      const QJsonValue defined = co_await page->evaluate(QStringLiteral("() => typeof hvTex === 'function'"));
      if (!defined.toBool()) throw MermaidBackendStateError(QStringLiteral("The TeX typesetter did not load."));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    co_await dropUnprepared(launched, browser);
    std::rethrow_exception(failure);
  }
  mathPage_ = page;
  mathPageWorkers_ = workers;
  co_return page;
}

bool LinuxMermaidBackend::mathReady() const {
  return mathPage_ && browser_ && browser_->isConnected() && !mathPage_->isClosed();
}

int LinuxMermaidBackend::mathWorkers() const { return mathReady() ? mathPageWorkers_ : 0; }

int LinuxMermaidBackend::mathWorkersFor(int cores) {
  // Measured on 8 cores (bench_typesetters' Chromium runs, bench_answer_view): a batch of
  // 96 formulas takes some 290 ms on the page's thread, 105-150 ms on 4 workers; a 200 KB
  // answer's formulas land in 1.4-1.7 s instead of 2.0-2.3 with 4 workers, 1.4-2.1 with 3,
  // 1.7-2.0 with 2; 8 workers are no faster than 4. Each worker holds its own typesetter,
  // some 9 MB once idle and twice that while a long answer is typeset. Half the cores leave
  // the other half to the app; one worker would gain nothing over the page's own thread.
  const int n = std::min(4, cores / 2);
  return n >= 2 ? n : 0;
}

QCoro::Task<bool> LinuxMermaidBackend::prepareMath(QString* failure) {
  SerialQueue::Ticket ticket = queue_.enqueue();
  co_await ticket.turn();
  try {
    co_await ensureMathPage();
    co_return true;
  } catch (const std::exception& e) {
    if (failure) *failure = QString::fromUtf8(e.what());
    co_return false;
  }
}

QCoro::Task<QStringList> LinuxMermaidBackend::typesetMath(QList<QPair<QString, bool>> formulas) {
  SerialQueue::Ticket ticket = queue_.enqueue();
  co_await ticket.turn();
  auto attempt = [this, formulas] { return mathAttempt(formulas); };
  auto restart = [this] { return shutdownBrowser(); };
  const WatchdogScope scope(*this);
  co_return co_await withRetry<QStringList>(attempt, restart, scope.overTime, deps_.timeLimitMs);
}

QCoro::Task<QStringList> LinuxMermaidBackend::mathAttempt(QList<QPair<QString, bool>> formulas) {
  std::shared_ptr<BrowserPage> page = co_await ensureMathPage();
  armWatchdog();
  // JSON is a script literal: the formulas reach the page as data, never as code.
  const QString call = mathPageWorkers_ > 0 ? mathWorkersBatchScript(formulas) : mathPageBatchScript(formulas);
  const QJsonValue answered = co_await page->evaluate(call);
  const QJsonArray answers = answered.toArray();
  if (!answered.isArray() || answers.size() != formulas.size())
    throw MermaidBackendRenderError(
        QStringLiteral("The typesetter answered %1 of %2 formulas.").arg(answers.size()).arg(formulas.size()));
  QStringList out;
  out.reserve(answers.size());
  for (const QJsonValue& a : answers) out << a.toString();
  co_return out;
}

LinuxMermaidBackend::WatchdogScope::WatchdogScope(LinuxMermaidBackend& owner)
    : backend(owner), overTime(std::make_shared<bool>(false)) {
  backend.overTime_ = overTime;
}

LinuxMermaidBackend::WatchdogScope::~WatchdogScope() {
  if (backend.watchdog_) backend.watchdog_->stop();
  backend.overTime_.reset();
}

void LinuxMermaidBackend::armWatchdog() {
  if (!overTime_ || (watchdog_ && watchdog_->isActive())) return;
  if (!watchdog_) {
    watchdog_ = std::make_unique<QTimer>();
    watchdog_->setSingleShot(true);
    QObject::connect(watchdog_.get(), &QTimer::timeout, [this] {
      if (!overTime_) return;
      *overTime_ = true;
      log(QStringLiteral("a diagram passed its time limit; closing the browser"));
      [[maybe_unused]] auto closing = shutdownBrowser();
    });
  }
  watchdog_->start(deps_.timeLimitMs);
}

QCoro::Task<void> LinuxMermaidBackend::shutdownBrowser() {
  std::shared_ptr<HeadlessBrowser> browser = std::exchange(browser_, nullptr);
  page_.reset();
  mathPage_.reset();
  mathPageWorkers_ = 0;
  if (browser) co_await browser->close();
}

QCoro::Task<void> LinuxMermaidBackend::shutdown() { co_await shutdownBrowser(); }

QCoro::Task<std::optional<QString>> LinuxMermaidBackend::browserPath() {
  if (browserLookedUp_) co_return std::optional<QString>(browserPath_);
  browserLookedUp_ = true;
  const QStringList entries = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
  for (const char* name : kBrowserNames) {
    for (const QString& entry : entries) {
      const QString candidate = entry + QLatin1Char('/') + QLatin1String(name);
      if (QFileInfo(candidate).isFile()) {
        browserPath_ = candidate;
        co_return std::optional<QString>(browserPath_);
      }
    }
  }
  for (const QString& fixed : deps_.fixedBrowserPaths) {
    if (QFileInfo(fixed).isFile()) {
      browserPath_ = fixed;
      co_return std::optional<QString>(browserPath_);
    }
  }
  co_return std::optional<QString>(browserPath_);
}

QString LinuxMermaidBackend::freshProfile() {
  const QString root = profileRoot();
  const QString folder = root + QLatin1Char('/') + QString::number(deps_.pid);
  if (!straysReaped_) {
    straysReaped_ = true;
    try {
      reapStrays(root, folder);
    } catch (const std::exception& e) {
      log(QStringLiteral("reaping strays failed: ") + QString::fromUtf8(e.what()));
    }
  }
  QDir().mkpath(folder);
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return folder;
}

void LinuxMermaidBackend::reapStrays(const QString& root, const QString& mine) {
  const QByteArray oursPrefix = "--user-data-dir=" + QFile::encodeName(root) + '/';
  const QByteArray ourArgument = "--user-data-dir=" + QFile::encodeName(mine);
  const uid_t me = ::getuid();
  QDir proc(deps_.procRoot);
  if (!proc.exists()) throw std::runtime_error(("no process table at " + deps_.procRoot).toStdString());
  for (const QString& name : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool numeric = false;
    const qint64 pid = name.toLongLong(&numeric);
    if (!numeric || pid == deps_.pid) continue;
    // Only this user's processes: another user's browser is none of our business.
    struct stat st {};
    if (::stat(QFile::encodeName(proc.filePath(name)).constData(), &st) != 0 || st.st_uid != me) continue;
    QFile cmdline(proc.filePath(name) + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly)) continue;
    // A browser may rewrite its command line into one space-separated title, so the
    // words of each argument count too.
    QList<QByteArray> args = cmdline.readAll().split('\0');
    for (qsizetype i = 0, n = args.size(); i < n; ++i)
      if (args[i].contains(' ')) args += args[i].split(' ');
    bool ours = false;
    bool current = false;
    for (const QByteArray& arg : args) {
      if (arg == ourArgument) current = true;
      if (arg.startsWith(oursPrefix)) ours = true;
    }
    if (ours && !current) deps_.terminate(pid);
  }
  QDir rootDir(root);
  if (!rootDir.exists()) return;
  const QString mineName = QFileInfo(mine).fileName();
  for (const QFileInfo& entry :
       rootDir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    if (entry.fileName() == mineName) continue;
    // A link is removed itself; what it points at is left alone.
    if (entry.isSymLink() || !entry.isDir()) {
      QFile::remove(entry.filePath());
    } else {
      QDir(entry.filePath()).removeRecursively();
    }
  }
}

}  // namespace hv
