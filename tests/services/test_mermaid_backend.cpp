// The headless diagram backend against a fake browser: where the browser is found, the
// render queue, the retry rules, the PNG cache and the ending of stray browsers. The real
// browser is exercised by test_mermaid_browser.
#include "async_test.h"
#include "log_capture.h"
#include "platform/app_assets.h"
#include "services/mermaid/linux_mermaid_backend.h"
#include "services/mermaid/mermaid_assets.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "build_dir.h"
#include "test_main.h"

using namespace hv;

namespace {

/// What the fake browser does; shared by every browser and page the fake launches.
struct World {
  int launches = 0;
  int renders = 0;
  int active = 0;
  int maxActive = 0;
  int pageCrashes = 0;   ///< the next n renders fail as a crashed page would
  int waitTimeouts = 0;  ///< the next n waits for the report run out
  QStringList codes;
  QStringList userDataDirs;
  int mathLoads = 0;  ///< pages given the typesetter's script for their own thread
  int mathBatches = 0;
  int mathCrashes = 0;         ///< the next n batches fail as a crashed page would
  bool mathTruncated = false;  ///< batches answer one formula short
  QList<int> workersAsked;     ///< the workers each typesetter's page was asked to start
  QString workersRefused;      ///< why the workers do not start ("": they do)
  int workerBatches = 0;       ///< batches shared out to the workers
  int workerFailures = 0;      ///< the next n batches on the workers fail as a throwing worker would
  int workerHangs = 0;         ///< the next n batches on the workers never answer (until their browser closes)
  bool disconnectAll = false;
  /// Waits of renders whose source says "slow": they end only when their browser closes.
  std::vector<Deferred<bool>> busy;
};

/// Lets the event loop run once, so that work that should wait does get the chance not to.
QCoro::Task<void> yieldOnce() {
  Deferred<bool> later;
  QTimer::singleShot(0, [later]() mutable { later.resolve(true); });
  co_await later;
}

/// The diagram source: the first argument of the render call, a JSON string literal.
QString firstStringArgument(const QString& call) {
  const int from = call.indexOf(QLatin1String("__hvRender(")) + 11;
  int end = from + 1;
  while (end < call.size() && call[end] != u'"') end += call[end] == u'\\' ? 2 : 1;
  return QJsonDocument::fromJson(("[" + call.mid(from, end + 1 - from) + "]").toUtf8()).array().at(0).toString();
}

class FakePage final : public BrowserPage {
 public:
  explicit FakePage(World& world) : world_(world) {}
  [[nodiscard]] bool isClosed() const override { return false; }
  QCoro::Task<void> setContent(QString) override { co_await yieldOnce(); }
  QCoro::Task<QJsonValue> evaluate(QString fn) override {
    World& w = world_;
    if (fn.contains(QLatin1String("__hvStartTexWorkers = "))) co_return QJsonValue();
    // Before the typesetter's script: starting the workers hands them its text.
    if (fn.contains(QLatin1String("__hvStartTexWorkers("))) {
      static const QRegularExpression counts(QStringLiteral(", (\\d+), (\\d+)\\)$"));
      w.workersAsked << counts.match(fn).captured(1).toInt();
      workers_ = w.workersRefused.isEmpty();
      co_return QJsonValue(w.workersRefused);
    }
    if (fn.contains(QLatin1String("globalThis.hvTex = "))) {
      ++w.mathLoads;
      math_ = true;
      co_return QJsonValue();
    }
    if (fn.contains(QLatin1String("typeof hvTex"))) co_return QJsonValue(math_);
    const bool onWorkers = fn.contains(QLatin1String("__hvTexOnWorkers("));
    if (onWorkers || fn.contains(QLatin1String("hvTex(t,"))) {
      if (!onWorkers && !math_) throw std::runtime_error("ReferenceError: hvTex is not defined");
      if (onWorkers && !workers_) throw std::runtime_error("TypeError: window.__hvTexOnWorkers is not a function");
      ++w.mathBatches;
      if (onWorkers) ++w.workerBatches;
      co_await yieldOnce();
      if (w.mathCrashes > 0) {
        --w.mathCrashes;
        throw std::runtime_error("Target crashed");
      }
      if (onWorkers && w.workerFailures > 0) {
        --w.workerFailures;
        throw std::runtime_error("Error: A typesetting worker failed: Uncaught RangeError");
      }
      if (onWorkers && w.workerHangs > 0) {
        --w.workerHangs;
        Deferred<bool> answered;
        w.busy.push_back(answered);
        co_await answered;
      }
      // The formulas come as a JSON literal: read back as data, each answered by name.
      const int from =
          onWorkers ? fn.indexOf(QLatin1String("__hvTexOnWorkers(")) + 17 : fn.indexOf(QLatin1String("=> [")) + 3;
      const int to = onWorkers ? fn.lastIndexOf(QLatin1Char(')')) : fn.lastIndexOf(QLatin1String("].map(")) + 1;
      QJsonArray answers;
      for (const QJsonValue& f : QJsonDocument::fromJson(fn.mid(from, to - from).toUtf8()).array())
        answers.append(QString::fromUtf8(QJsonDocument(QJsonObject{{"svg", (f.toArray().at(1).toBool() ? "D:" : "I:") +
                                                                               f.toArray().at(0).toString()}})
                                             .toJson(QJsonDocument::Compact)));
      if (w.mathTruncated) answers.removeLast();
      co_return answers;
    }
    if (fn.contains(QLatin1String("window.__hvRender("))) {
      ++w.renders;
      if (++w.active > w.maxActive) w.maxActive = w.active;
      co_await yieldOnce();
      --w.active;
      const QString code = firstStringArgument(fn);
      w.codes << code;
      code_ = code;
      if (w.pageCrashes > 0) {
        --w.pageCrashes;
        throw std::runtime_error("Target crashed");
      }
      co_return QJsonValue();
    }
    if (fn.contains(QLatin1String("JSON.stringify(window.__hvEvents"))) {
      if (code_.contains(QLatin1String("bad")))
        co_return QJsonValue(QStringLiteral("[false,\"Parse error on line 2\"]"));
      if (code_.contains(QLatin1String("silent"))) co_return QJsonValue(QStringLiteral("[false]"));
      co_return QJsonValue(QStringLiteral("[true]"));
    }
    if (fn.contains(QLatin1String("3000 / Math.max"))) {
      if (code_.contains(QLatin1String("nothing"))) co_return QJsonValue();
      co_return QJsonValue(QStringLiteral("{\"w\":132,\"h\":82}"));
    }
    if (fn.contains(QLatin1String("outerHTML"))) co_return QJsonValue(QStringLiteral("<svg xmlns=\"x\"></svg>"));
    co_return QJsonValue();
  }
  QCoro::Task<void> waitForFunction(QString expression, int) override {
    if (expression.contains(QLatin1String("onMermaidRender")) && code_.contains(QLatin1String("slow"))) {
      Deferred<bool> laidOut;
      world_.busy.push_back(laidOut);
      co_await laidOut;
    }
    if (expression.contains(QLatin1String("onMermaidRender")) && world_.waitTimeouts > 0) {
      --world_.waitTimeouts;
      throw BrowserTimeoutError("waiting failed: 20000 ms exceeded");
    }
    co_return;
  }
  QCoro::Task<void> setViewport(int, int, double) override { co_return; }
  QCoro::Task<QByteArray> screenshot(QRectF, bool) override { co_return ("PNG:" + code_).toUtf8(); }

 private:
  World& world_;
  QString code_;
  bool math_ = false;
  bool workers_ = false;
};

class FakeBrowser final : public HeadlessBrowser {
 public:
  explicit FakeBrowser(World& world) : world_(world) {}
  [[nodiscard]] bool isConnected() const override { return !closed_ && !world_.disconnectAll; }
  QCoro::Task<std::shared_ptr<BrowserPage>> newPage(bool) override { co_return std::make_shared<FakePage>(world_); }
  QCoro::Task<void> close() override {
    closed_ = true;
    for (Deferred<bool>& wait : std::exchange(world_.busy, {}))
      wait.reject(std::make_exception_ptr(std::runtime_error("Browser closed")));
    co_return;
  }

 private:
  World& world_;
  bool closed_ = false;
};

struct MermaidBackendRig {
  World world;
  QTemporaryDir home;
  QTemporaryDir bin;
  QList<qint64> terminated;
  int hostReads = 0;
  bool hostMissing = false;
  QByteArray oldHome = qgetenv("HOME");
  QByteArray oldPath = qgetenv("PATH");
  std::unique_ptr<LinuxMermaidBackend> backend;

  explicit MermaidBackendRig(QString procRoot = QString(), int timeLimitMs = 12'000, int mathWorkers = 3) {
    qputenv("HOME", home.path().toUtf8());
    QFile browser(bin.filePath(QStringLiteral("chromium")));
    browser.open(QIODevice::WriteOnly);
    qputenv("PATH", bin.path().toUtf8());
    LinuxMermaidBackend::Deps deps;
    deps.launch = [this](BrowserLaunch launch) -> QCoro::Task<std::shared_ptr<HeadlessBrowser>> {
      ++world.launches;
      world.userDataDirs << launch.userDataDir;
      co_return std::make_shared<FakeBrowser>(world);
    };
    deps.hostHtml = [this]() -> std::optional<QString> {
      ++hostReads;
      if (hostMissing) return std::nullopt;
      return QStringLiteral("<html></html>");
    };
    deps.mathBundle = [] { return QStringLiteral("globalThis.hvTex = (t, d) => '';"); };
    deps.procRoot = procRoot.isEmpty() ? home.filePath(QStringLiteral("no-proc")) : procRoot;
    QDir().mkpath(deps.procRoot);
    deps.terminate = [this](qint64 pid) { terminated << pid; };
    deps.fixedBrowserPaths = {};
    deps.pid = 4242;
    deps.timeLimitMs = timeLimitMs;
    deps.mathWorkers = mathWorkers;
    backend = std::make_unique<LinuxMermaidBackend>(std::move(deps));
  }
  ~MermaidBackendRig() {
    qputenv("HOME", oldHome);
    qputenv("PATH", oldPath);
  }

  QByteArray png(const QString& code, const QString& bg = QStringLiteral("transparent"),
                 std::optional<double> aspect = std::nullopt, const QString& css = QStringLiteral("{}"),
                 const QString& theme = QStringLiteral("{}")) {
    return test::await(backend->renderPng(bg, css, code, theme, aspect));
  }
};

/// Runs `task` and gives the text of its failure ("" when it succeeded).
template <typename T>
QString failureOf(QCoro::Task<T>&& task) {
  try {
    test::await(std::move(task));
    return {};
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
}

}  // namespace

class TestMermaidBackend : public QObject {
  Q_OBJECT

 private slots:
  void browserPathFollowsNameOrderThenPathOrderThenFixedPaths_data() {
    QTest::addColumn<QStringList>("files");  // "<dir index>/<name>" or "fixed<i>"
    QTest::addColumn<QString>("expected");   // same form, or "" for none
    QTest::newRow("name order wins over PATH order")
        << QStringList{"0/chromium", "1/google-chrome"} << "1/google-chrome";
    QTest::newRow("PATH order within one name") << QStringList{"1/chromium", "2/chromium"} << "1/chromium";
    QTest::newRow("a folder of that name is no browser")
        << QStringList{"0/vivaldi/", "2/brave-browser"} << "2/brave-browser";
    QTest::newRow("fixed paths after PATH, in order") << QStringList{"fixed1", "fixed0"} << "fixed0";
    QTest::newRow("PATH before fixed paths") << QStringList{"fixed0", "2/vivaldi"} << "2/vivaldi";
    QTest::newRow("nothing") << QStringList{} << "";
  }
  void browserPathFollowsNameOrderThenPathOrderThenFixedPaths() {
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    QTemporaryDir root;
    const QStringList dirs{root.filePath("a"), root.filePath("b"), root.filePath("c")};
    for (const auto& d : dirs) QDir().mkpath(d);
    const QStringList fixed{root.filePath("fixed0"), root.filePath("fixed1")};
    const auto pathOf = [&](const QString& spec) {
      if (spec.startsWith("fixed")) return fixed[spec.mid(5).toInt()];
      return dirs[spec.left(1).toInt()] + "/" + spec.mid(2);
    };
    for (const auto& f : files) {
      if (f.endsWith('/')) {
        QDir().mkpath(pathOf(f.chopped(1)));
      } else {
        QFile file(pathOf(f));
        QVERIFY(file.open(QIODevice::WriteOnly));
      }
    }
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", (":" + dirs.join("::") + ":").toUtf8());
    LinuxMermaidBackend backend(LinuxMermaidBackend::Deps{.fixedBrowserPaths = fixed});
    const std::optional<QString> found = test::await(backend.browserPath());
    qputenv("PATH", oldPath);
    QCOMPARE(found.value_or(QString()), expected.isEmpty() ? QString() : pathOf(expected));
  }

  void noBrowserIsFinalForTheProcess() {
    MermaidBackendRig rig;
    QFile::remove(rig.bin.filePath("chromium"));
    QCOMPARE(
        failureOf(rig.backend->renderPng("transparent", "{}", "graph TD\nA-->B", "{}")),
        QStringLiteral("Diagrams on Linux are drawn with a Chrome or Chromium-family browser, and none was found."));
    QFile later(rig.bin.filePath("chromium"));
    QVERIFY(later.open(QIODevice::WriteOnly));
    QCOMPARE(
        failureOf(rig.backend->renderSvg("{}", "graph TD\nA-->B", "null", "{}")),
        QStringLiteral("Diagrams on Linux are drawn with a Chrome or Chromium-family browser, and none was found."));
    QCOMPARE(rig.world.launches, 0);
  }

  void rendersRunOneAtATimeAndAFailureDoesNotBlockTheNext() {
    MermaidBackendRig rig;
    QStringList outcomes;
    auto run = [&](QString code) -> QCoro::Task<void> {
      try {
        const QByteArray png = co_await rig.backend->renderPng("transparent", "{}", code, "{}");
        outcomes << QString::fromUtf8(png);
      } catch (const std::exception& e) {
        outcomes << "error: " + QString::fromUtf8(e.what());
      }
    };
    auto a = run("graph one");
    auto b = run("bad two");
    auto c = run("graph three");
    QTRY_COMPARE(outcomes.size(), 3);
    QCOMPARE(outcomes, (QStringList{"PNG:graph one", "error: Parse error on line 2", "PNG:graph three"}));
    QCOMPARE(rig.world.codes, (QStringList{"graph one", "bad two", "graph three"}));
    QCOMPARE(rig.world.maxActive, 1);
    QCOMPARE(rig.world.launches, 1);
  }

  void retryRules_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("pageCrashes");
    QTest::addColumn<int>("waitTimeouts");
    QTest::addColumn<bool>("hostMissing");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("launches");
    QTest::addColumn<int>("renders");
    QTest::addColumn<bool>("retried");
    QTest::newRow("page reports an error: no retry")
        << "bad" << 0 << 0 << false << "Parse error on line 2" << 1 << 1 << false;
    QTest::newRow("page reports false without a message")
        << "silent" << 0 << 0 << false << "Mermaid render failed." << 1 << 1 << false;
    QTest::newRow("no svg after success: no retry")
        << "nothing" << 0 << 0 << false << "Mermaid produced no diagram." << 1 << 1 << false;
    QTest::newRow("page crash once: relaunched, succeeds") << "graph" << 1 << 0 << false << "" << 2 << 2 << true;
    QTest::newRow("wait runs out once: relaunched, succeeds") << "graph" << 0 << 1 << false << "" << 2 << 2 << true;
    QTest::newRow("twice: the second failure is final")
        << "graph" << 2 << 0 << false << "Target crashed" << 2 << 2 << true;
    QTest::newRow("host page missing: one retry")
        << "graph" << 0 << 0 << true << "Bad state: Mermaid host page could not be prepared." << 0 << 0 << true;
  }
  void retryRules() {
    QFETCH(QString, code);
    QFETCH(int, pageCrashes);
    QFETCH(int, waitTimeouts);
    QFETCH(bool, hostMissing);
    QFETCH(QString, failure);
    QFETCH(int, launches);
    QFETCH(int, renders);
    QFETCH(bool, retried);
    MermaidBackendRig rig;
    rig.world.pageCrashes = pageCrashes;
    rig.world.waitTimeouts = waitTimeouts;
    rig.hostMissing = hostMissing;
    test::LogCapture logs;
    QCOMPARE(failureOf(rig.backend->renderPng("transparent", "{}", code, "{}")), failure);
    QCOMPARE(rig.world.launches, launches);
    QCOMPARE(rig.world.renders, renders);
    QCOMPARE(logs.contains("LinuxMermaidBackend: retrying after "), retried);
    if (hostMissing) QCOMPARE(rig.hostReads, 2);
  }

  void aBrowserFoundDisconnectedIsRelaunchedWithoutARetry() {
    MermaidBackendRig rig;
    QCOMPARE(rig.png("graph A"), QByteArray("PNG:graph A"));
    rig.world.disconnectAll = true;
    test::LogCapture logs;
    auto task = rig.backend->renderPng("transparent", "{}", "graph B", "{}");
    rig.world.disconnectAll = false;  // the new browser is fine
    QCOMPARE(test::await(std::move(task)), QByteArray("PNG:graph B"));
    QCOMPARE(rig.world.launches, 2);
    QVERIFY(!logs.contains("retrying"));
  }

  void theCacheKeyCoversEveryInput_data() {
    QTest::addColumn<QString>("bg");
    QTest::addColumn<QString>("css");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<double>("aspect");  // 0: none
    QTest::addColumn<int>("renders");
    QTest::newRow("same inputs: cached") << "transparent"
                                         << "{}"
                                         << "graph A"
                                         << "{}" << 0.0 << 1;
    QTest::newRow("background") << "rgb(1,2,3)"
                                << "{}"
                                << "graph A"
                                << "{}" << 0.0 << 2;
    QTest::newRow("css variables") << "transparent"
                                   << "{\"a\":1}"
                                   << "graph A"
                                   << "{}" << 0.0 << 2;
    QTest::newRow("code") << "transparent"
                          << "{}"
                          << "graph B"
                          << "{}" << 0.0 << 2;
    QTest::newRow("theme variables") << "transparent"
                                     << "{}"
                                     << "graph A"
                                     << "{\"x\":1}" << 0.0 << 2;
    QTest::newRow("maximum aspect") << "transparent"
                                    << "{}"
                                    << "graph A"
                                    << "{}" << 3.0 << 2;
    QTest::newRow("inputs that join to the same text") << "transparent"
                                                       << "{}"
                                                       << "graph A\u0000{}"
                                                       << "" << 0.0 << 2;
  }
  void theCacheKeyCoversEveryInput() {
    QFETCH(QString, bg);
    QFETCH(QString, css);
    QFETCH(QString, code);
    QFETCH(QString, theme);
    QFETCH(double, aspect);
    QFETCH(int, renders);
    MermaidBackendRig rig;
    rig.png("graph A");
    const QByteArray second = test::await(
        rig.backend->renderPng(bg, css, code, theme, aspect > 0 ? std::optional<double>(aspect) : std::nullopt));
    QCOMPARE(rig.world.renders, renders);
    QCOMPARE(second, ("PNG:" + code).toUtf8());
  }

  void theSixtySixthEntryEvictsTheFirst() {
    MermaidBackendRig rig;
    for (int i = 0; i < 66; ++i) rig.png(QStringLiteral("graph %1").arg(i));
    QCOMPARE(rig.world.renders, 66);
    rig.png("graph 65");
    rig.png("graph 1");
    QCOMPARE(rig.world.renders, 66);
    rig.png("graph 0");
    QCOMPARE(rig.world.renders, 67);
  }

  void strayBrowsersOfThisRootAreEndedAndOldFoldersDeleted() {
    QTemporaryDir procDir;
    MermaidBackendRig rig(procDir.path());
    const QString root = LinuxMermaidBackend::profileRoot();
    const QString mine = root + "/4242";
    const auto fakeProcess = [&](const QString& pid, const QByteArrayList& args) {
      QDir().mkpath(procDir.filePath(pid));
      QFile f(procDir.filePath(pid + "/cmdline"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(args.join('\0') + '\0');
    };
    const QByteArray r = QFile::encodeName(root);
    fakeProcess("101", {"chromium", "--user-data-dir=" + r + "/777", "--headless"});  // an earlier run
    fakeProcess("102", {"chromium", "--user-data-dir=" + r + "-other/1"});            // another root
    fakeProcess("103", {"sh", "--note=--user-data-dir=" + r + "/777"});               // inside a longer argument
    fakeProcess("104", {"chromium", "--user-data-dir=" + QFile::encodeName(mine)});   // this run's own browser
    fakeProcess("4242", {"halvenor", "--user-data-dir=" + r + "/1"});                 // this process
    fakeProcess("105", {"chromium", "--user-data-dir=" + r});                         // the root itself, no slash
    fakeProcess("108", {"chromium --type=renderer --user-data-dir=" + r + "/778 --lang=en"});  // retitled
    QDir().mkpath(procDir.filePath("self"));
    QDir().mkpath(procDir.filePath("106"));  // no command line to read

    QDir().mkpath(root + "/777/Default");
    QFile(root + "/777/Default/Cookies").open(QIODevice::WriteOnly);
    QTemporaryDir outside;
    QFile kept(outside.filePath("kept.txt"));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.close();
    QVERIFY(QFile::link(outside.path(), root + "/link"));
    QFile(root + "/loose-file").open(QIODevice::WriteOnly);

    rig.png("graph A");
    QCOMPARE(rig.terminated, (QList<qint64>{101, 108}));
    QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"4242"});
    QVERIFY(QFile::exists(outside.filePath("kept.txt")));
    QCOMPARE(rig.world.userDataDirs, QStringList{mine});

    // Only once per process.
    fakeProcess("107", {"chromium", "--user-data-dir=" + r + "/778"});
    rig.world.disconnectAll = true;
    auto task = rig.backend->renderPng("transparent", "{}", "graph B", "{}");
    rig.world.disconnectAll = false;
    test::await(std::move(task));
    QCOMPARE(rig.world.launches, 2);
    QCOMPARE(rig.terminated, (QList<qint64>{101, 108}));
  }

  void aFailedReapIsLoggedAndTheLaunchGoesOn() {
    MermaidBackendRig rig;
    QDir(rig.home.filePath("no-proc")).removeRecursively();
    test::LogCapture logs;
    QCOMPARE(rig.png("graph A"), QByteArray("PNG:graph A"));
    QVERIFY(logs.contains("LinuxMermaidBackend: reaping strays failed: "));
  }

  // A diagram that takes too long to lay out fails at its time limit; the one after it
  // does not wait longer than that and draws in a fresh browser.
  void aSlowDiagramStopsAtItsTimeLimit() {
    MermaidBackendRig rig(QString(), 1000);
    auto slow = rig.backend->renderPng(QStringLiteral("transparent"), QStringLiteral("{}"),
                                       QStringLiteral("graph TD; slow"), QStringLiteral("{}"), std::nullopt);
    auto quick = rig.backend->renderPng(QStringLiteral("transparent"), QStringLiteral("{}"),
                                        QStringLiteral("graph TD; A-->B"), QStringLiteral("{}"), std::nullopt);
    QCOMPARE(failureOf(std::move(slow)), QStringLiteral("The diagram took longer than 1 s to draw."));
    QCOMPARE(test::await(std::move(quick)), QByteArray("PNG:graph TD; A-->B"));
    QCOMPARE(rig.world.launches, 2);
  }

  // The bundled page inlines a 6 MB library: it is composed on a worker, once for every
  // caller that asks meanwhile.
  void formulasGoAsDataToAPageOfTheirOwnInTheDiagramsBrowser_data() {
    QTest::addColumn<int>("workers");
    QTest::newRow("shared out to 3 workers") << 3;
    QTest::newRow("on the page's own thread") << 0;
  }
  void formulasGoAsDataToAPageOfTheirOwnInTheDiagramsBrowser() {
    QFETCH(int, workers);
    MermaidBackendRig rig(QString(), 12'000, workers);
    QVERIFY(!rig.backend->mathReady());
    QCOMPARE(rig.backend->mathWorkers(), 0);
    const QList<QPair<QString, bool>> formulas = {{QStringLiteral("x^2"), false},
                                                  {QStringLiteral("\\text{\"]); alert(1); //}"), true},
                                                  {QStringLiteral("</script>\u2028"), false}};
    const QStringList answers = test::await(rig.backend->typesetMath(formulas));
    QCOMPARE(answers.size(), 3);
    for (int i = 0; i < 3; ++i) {
      const QJsonObject o = QJsonDocument::fromJson(answers[i].toUtf8()).object();
      QCOMPARE(o.value("svg").toString(), (formulas[i].second ? "D:" : "I:") + formulas[i].first);
    }
    QVERIFY(rig.backend->mathReady());
    QCOMPARE(rig.backend->mathWorkers(), workers);
    // A diagram after it shares the browser; the typesetter's page is prepared once: its
    // workers started, or the script loaded for its own thread (not both: it would hold a
    // copy it never uses).
    QCOMPARE(rig.png("graph after"), QByteArray("PNG:graph after"));
    test::await(rig.backend->typesetMath({{QStringLiteral("y"), false}}));
    QCOMPARE(rig.world.launches, 1);
    QCOMPARE(rig.world.mathLoads, workers > 0 ? 0 : 1);
    QCOMPARE(rig.world.mathBatches, 2);
    QCOMPARE(rig.world.workersAsked, workers > 0 ? QList<int>{workers} : QList<int>{});
    QCOMPARE(rig.world.workerBatches, workers > 0 ? 2 : 0);
    // The diagrams' host page is not needed for formulas.
    MermaidBackendRig fresh;
    fresh.hostMissing = true;
    QVERIFY(test::await(fresh.backend->prepareMath()));
    QCOMPARE(fresh.hostReads, 0);
  }

  void aFailedBatchIsRetriedOnceInAFreshBrowser_data() {
    QTest::addColumn<int>("crashes");
    QTest::addColumn<bool>("truncated");
    QTest::addColumn<QString>("failure");  // "" when the batch comes back
    QTest::addColumn<int>("launches");
    QTest::newRow("one crash: a fresh browser answers") << 1 << false << "" << 2;
    QTest::newRow("two crashes: the batch fails") << 2 << false << "Target crashed" << 2;
    QTest::newRow("an answer short: the batch fails, the browser stays")
        << 0 << true << "The typesetter answered 1 of 2 formulas." << 1;
  }
  void aFailedBatchIsRetriedOnceInAFreshBrowser() {
    QFETCH(int, crashes);
    QFETCH(bool, truncated);
    QFETCH(QString, failure);
    QFETCH(int, launches);
    MermaidBackendRig rig(QString(), 12'000, 0);
    rig.world.mathCrashes = crashes;
    rig.world.mathTruncated = truncated;
    QCOMPARE(failureOf(rig.backend->typesetMath({{QStringLiteral("a"), false}, {QStringLiteral("b"), true}})), failure);
    QCOMPARE(rig.world.launches, launches);
  }

  // A worker that throws fails its batch as a crashed page does: once more in a fresh
  // browser (with fresh workers), then the batch fails and goes to the script worker.
  void aBatchWhoseWorkerFailsIsRetriedOnceInAFreshBrowser_data() {
    QTest::addColumn<int>("failures");
    QTest::addColumn<QString>("failure");  // "" when the batch comes back
    QTest::newRow("once: fresh workers answer") << 1 << "";
    QTest::newRow("twice: the batch fails") << 2 << "Error: A typesetting worker failed: Uncaught RangeError";
  }
  void aBatchWhoseWorkerFailsIsRetriedOnceInAFreshBrowser() {
    QFETCH(int, failures);
    QFETCH(QString, failure);
    MermaidBackendRig rig;
    rig.world.workerFailures = failures;
    QCOMPARE(failureOf(rig.backend->typesetMath({{QStringLiteral("a"), false}, {QStringLiteral("b"), true}})), failure);
    QCOMPARE(rig.world.launches, 2);
    QCOMPARE(rig.world.workersAsked, QList<int>({3, 3}));
    // The next batch has the browser to itself again.
    QCOMPARE(test::await(rig.backend->typesetMath({{QStringLiteral("c"), false}})).size(), 1);
  }

  // Workers that never answer (a formula that loops, a worker that ended) hold the batch up
  // to its time limit only: the browser is closed and the next batch starts a fresh one.
  void aBatchOnWorkersThatNeverAnswerStopsAtItsTimeLimit() {
    MermaidBackendRig rig(QString(), 1000);
    rig.world.workerHangs = 1;
    auto stuck = rig.backend->typesetMath({{QStringLiteral("a"), false}});
    auto next = rig.backend->typesetMath({{QStringLiteral("b"), false}});
    QCOMPARE(failureOf(std::move(stuck)), QStringLiteral("The diagram took longer than 1 s to draw."));
    QCOMPARE(test::await(std::move(next)).size(), 1);
    QCOMPARE(rig.world.launches, 2);
  }

  // Workers that cannot start leave the page's own typesetter to take every batch; it is
  // said once, not again for the pages of later browsers.
  void workersThatCannotStartLeaveTheBatchesToThePage() {
    MermaidBackendRig rig;
    rig.world.workersRefused = QStringLiteral("one failed: SecurityError");
    test::LogCapture logs;
    const QStringList answers = test::await(rig.backend->typesetMath({{QStringLiteral("a"), false}}));
    QCOMPARE(answers, QStringList{QStringLiteral("{\"svg\":\"I:a\"}")});
    QCOMPARE(rig.backend->mathWorkers(), 0);
    QCOMPARE(rig.world.workerBatches, 0);
    QCOMPARE(rig.world.mathLoads, 1);
    QCOMPARE(logs.count("the workers did not start (one failed: SecurityError)"), 1);
    rig.world.mathCrashes = 1;  // a fresh browser, whose workers do not start either
    QCOMPARE(test::await(rig.backend->typesetMath({{QStringLiteral("b"), true}})).size(), 1);
    QCOMPARE(rig.world.workersAsked, QList<int>({3, 3}));
    QCOMPARE(logs.count("the workers did not start"), 1);
  }

  void noBrowserMeansNoBatches() {
    MermaidBackendRig rig;
    QFile::remove(rig.bin.filePath("chromium"));
    QString why;
    QVERIFY(!test::await(rig.backend->prepareMath(&why)));
    QVERIFY2(why.contains("none was found"), qPrintable(why));
    QVERIFY_THROWS_EXCEPTION(MermaidBackendUnavailable,
                             test::await(rig.backend->typesetMath({{QStringLiteral("a"), false}})));
    QCOMPARE(rig.world.launches, 0);
  }

  void theHostPageIsComposedOnAWorker() {
    QTemporaryDir home;
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", home.filePath(".cache").toUtf8());
    AppAssets::setRootForTesting(hv::test::buildDir() + QStringLiteral("/src"));
    MermaidAssets::resetForTesting();
    const QFuture<std::optional<QString>> first = MermaidAssets::hostHtmlLater();
    const QFuture<std::optional<QString>> second = MermaidAssets::hostHtmlLater();
    // Composing reads, decodes and writes 6 MB: a loaded machine takes seconds.
    QTRY_VERIFY_WITH_TIMEOUT(first.isFinished() && second.isFinished(), 120000);
    QVERIFY(first.result() && first.result()->contains(QLatin1String("<script>")));
    QCOMPARE(second.result(), first.result());
    QVERIFY(MermaidAssets::lastPreparedOffTheMainThreadForTesting());
    QCOMPARE(MermaidAssets::hostHtmlLater().result(), first.result());  // kept
    MermaidAssets::resetForTesting();
    qputenv("XDG_CACHE_HOME", oldCache);
  }
};

HV_TEST_GUILESS_MAIN(TestMermaidBackend)
#include "test_mermaid_backend.moc"
