// The headless diagram backend with the real browser and the shipped host page. Skipped
// only when no Chromium-family browser is installed.
#include "async_test.h"
#include "log_capture.h"
#include "platform/app_assets.h"
#include "services/mermaid/linux_mermaid_backend.h"
#include "services/mermaid/mermaid_assets.h"
#include "services/mermaid/mermaid_theme.h"
#include "shared/markdown/math.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "build_dir.h"
#include "test_main.h"

using namespace hv;

namespace {

/// A host page that takes the "diagram" as finished SVG markup, to draw exact sizes.
const char* const kSizingPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8">
<style>html,body{margin:0;padding:0}#d{display:inline-block;padding:16px}#d>svg{display:block}</style>
</head><body><div id="d"></div><script>
window.__hvRender = function (code, theme, bg, css, config) {
  document.body.style.background = bg;
  document.getElementById('d').innerHTML = code;
  hostBridge.callHandler('onMermaidRender', true);
};
</script></body></html>)";

QString svgOf(int w, int h) {
  return QStringLiteral(
             "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" style=\"max-width:%1px\">"
             "<rect width=\"%1\" height=\"%2\" fill=\"#3b82f6\"/></svg>")
      .arg(w)
      .arg(h);
}

/// The process ids whose command line names `argument` exactly.
QList<qint64> processesWith(const QByteArray& argument) {
  QList<qint64> pids;
  for (const QString& name : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool ok = false;
    const qint64 pid = name.toLongLong(&ok);
    if (!ok) continue;
    QFile f("/proc/" + name + "/cmdline");
    if (!f.open(QIODevice::ReadOnly)) continue;
    // A browser may rewrite its command line into one space-separated title.
    const QByteArray line = f.readAll();
    if (line.contains(argument + '\0') || line.contains(argument + ' ') || line.endsWith(argument)) pids << pid;
  }
  return pids;
}

/// What decides a formula's picture: its size attributes and how many glyph paths it draws
/// (the glyph ids differ between engines that typeset other formulas before).
/// The formulas the workers' batches are checked with: inline and display, one of them
/// twice in both, errors between them, a \newcommand and its use, text that must stay text,
/// an id and a link of the formula's own that look like MathJax's glyph ids.
QList<QPair<QString, bool>> mathTable() {
  return {{QStringLiteral("x^2 + y^2 = z^2"), false},
          {QStringLiteral("\\frac{a}{b} + \\sqrt{x^2}"), false},
          {QStringLiteral("\\frac{a}{b} + \\sqrt{x^2}"), true},
          {QStringLiteral("\\frac{"), false},
          {QStringLiteral("\\sum_{i=1}^{n} i = \\frac{n(n+1)}{2}"), true},
          {QStringLiteral("{}"), false},
          {QStringLiteral("\\begin{pmatrix}a & b\\\\ c & d\\end{pmatrix}"), true},
          {QStringLiteral("\\newcommand{\\RR}{\\mathbb{R}}\\RR^n"), false},
          {QStringLiteral("\\nosuchcommand{x}"), false},
          {QStringLiteral("\\text{\"]); </script> \u65e5\u672c}"), false},
          {QStringLiteral("e^{i\\pi} + 1 = 0"), true},
          {QStringLiteral("\\mmlToken{mi}[id=\"MJX-1-TEX-I-1D465\",href=\"#MJX-1-x\"]{x}"), false},
          {QStringLiteral("x^2 + y^2 = z^2"), true}};
}

/// `count` formulas of a few sizes, all different: enough for the workers to take chunks
/// of several formulas each.
QList<QPair<QString, bool>> manyFormulas(int count) {
  QList<QPair<QString, bool>> out;
  for (int i = 0; i < count; ++i) {
    const QString n = QString::number(i);
    out.append({i % 3 == 0   ? QStringLiteral("\\int_0^{%1} x^{%1}\\,dx = \\frac{%1^{%1}}{%1+1}").arg(n)
                : i % 3 == 1 ? QStringLiteral("a_{%1} + b_{%1}").arg(n)
                             : QStringLiteral("\\sqrt[%1]{\\alpha_{%1}\\beta}").arg(n),
                i % 4 == 0});
  }
  return out;
}

/// The app's TeX typesetter's script.
QString mathBundle() {
  QFile file(QStringLiteral(":/web/math.js"));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

/// What the page answers for each formula typeset on its own thread, one call each.
QStringList oneByOne(LinuxMermaidBackend& page, const QList<QPair<QString, bool>>& formulas) {
  QStringList out;
  for (const auto& formula : formulas) out += test::await(page.typesetMath({formula}));
  return out;
}

QString shapeOf(const QByteArray& svg) {
  static const QRegularExpression size(QStringLiteral("(width|height|viewBox)=\"[^\"]*\""));
  QStringList parts;
  const QString text = QString::fromUtf8(svg.left(600));
  for (auto it = size.globalMatch(text); it.hasNext();) parts << it.next().captured(0);
  parts << QString::number(svg.count("<path"));
  return parts.join(u' ');
}

}  // namespace

class TestMermaidBrowser : public QObject {
  Q_OBJECT

  QTemporaryDir home_;
  QByteArray oldHome_;
  std::unique_ptr<LinuxMermaidBackend> backend_;
  std::unique_ptr<LinuxMermaidBackend> sizing_;

 private slots:
  void initTestCase() {
    oldHome_ = qgetenv("HOME");
    qputenv("HOME", home_.path().toUtf8());
    qputenv("XDG_CACHE_HOME", home_.filePath(".cache").toUtf8());
    AppAssets::setRootForTesting(hv::test::buildDir() + QStringLiteral("/src"));
    MermaidAssets::resetForTesting();
    // The real browser on a machine that may be busy with other builds: the time limit a
    // diagram gets is tested against a fake browser, here it only must not cut a slow run.
    constexpr int kPatientMs = 120'000;
    backend_ = std::make_unique<LinuxMermaidBackend>(LinuxMermaidBackend::Deps{.timeLimitMs = kPatientMs});
    if (!test::await(backend_->browserPath())) QSKIP("No Chromium-family browser installed");
    sizing_ = std::make_unique<LinuxMermaidBackend>(
        LinuxMermaidBackend::Deps{.hostHtml = [] { return std::optional<QString>(QString::fromUtf8(kSizingPage)); },
                                  .pid = 1,
                                  .timeLimitMs = kPatientMs});
  }
  void cleanupTestCase() {
    if (backend_) test::await(backend_->shutdown());
    if (sizing_) test::await(sizing_->shutdown());
    qputenv("HOME", oldHome_);
  }

  void theCanvasFitsTheDiagram_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<double>("aspect");  // 0: none
    QTest::addColumn<QSize>("png");
    QTest::newRow("small: own size and 16 px around") << 200 << 100 << 0.0 << QSize(464, 264);
    QTest::newRow("long side capped at 3000") << 6000 << 1000 << 0.0 << QSize(6064, 1064);
    QTest::newRow("too wide for aspect 3: taller canvas") << 6000 << 1000 << 3.0 << QSize(6064, 2022);
    QTest::newRow("within the aspect: unchanged") << 600 << 400 << 3.0 << QSize(1264, 864);
  }
  void theCanvasFitsTheDiagram() {
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(double, aspect);
    QFETCH(QSize, png);
    const QByteArray bytes = test::await(sizing_->renderPng("rgb(255,255,255)", "{}", svgOf(w, h), "{}",
                                                            aspect > 0 ? std::optional<double>(aspect) : std::nullopt));
    const QImage image = QImage::fromData(bytes, "PNG");
    QCOMPARE(image.size(), png);
    // The picture starts 16 px (32 device pixels) in; the margin carries the background.
    QCOMPARE(image.pixelColor(4, 4), QColor(255, 255, 255));
    QCOMPARE(image.pixelColor(40, 40), QColor(0x3b, 0x82, 0xf6));
  }

  void aFlowchartRendersTransparentOrOnItsBackground() {
    const QString code = QStringLiteral("graph TD\n  A[Start] --> B{Ready?}\n  B -->|yes| C[Ship]\n  B -->|no| A");
    const QImage clear =
        QImage::fromData(test::await(backend_->renderPng("transparent", MermaidTheme::cssVarsJson(true), code,
                                                         MermaidTheme::themeVarsJson(true))),
                         "PNG");
    QVERIFY(clear.width() > 100 && clear.height() > 100);
    QCOMPARE(clear.pixelColor(2, 2).alpha(), 0);
    QImage::fromData(test::await(backend_->renderPng("rgb(255,255,255)", MermaidTheme::cssVarsJson(false), code,
                                                     MermaidTheme::themeVarsJson(false))),
                     "PNG")
        .save(QDir::temp().filePath("hv_mermaid_flowchart.png"));
    const QString svg = test::await(backend_->renderSvg(MermaidTheme::cssVarsJson(false), code,
                                                        "{\"htmlLabels\":false,\"flowchart\":{\"htmlLabels\":false}}",
                                                        MermaidTheme::themeVarsJson(false)));
    QVERIFY2(svg.startsWith("<svg"), qPrintable(svg.left(80)));
    QVERIFY(svg.contains("xmlns=\"http://www.w3.org/2000/svg\""));
    QVERIFY(svg.contains("Ship"));
  }

  void formulasComeOutAsTheWorkersDo() {
    const QList<QPair<QString, bool>> formulas = {{QStringLiteral("\\frac{a}{b} + \\sqrt{x^2}"), false},
                                                  {QStringLiteral("\\sum_{i=1}^{n} i = \\frac{n(n+1)}{2}"), true},
                                                  {QStringLiteral("\\nosuchcommand{x}"), false},
                                                  {QStringLiteral("\\text{\"]); </script>}"), false}};
    const QStringList answers = test::await(backend_->typesetMath(formulas));
    QCOMPARE(answers.size(), formulas.size());
    MathTypesetter worker(ScriptWorker::instance());
    for (int i = 0; i < formulas.size(); ++i) {
      const QJsonObject got = QJsonDocument::fromJson(answers[i].toUtf8()).object();
      auto future = worker.typeset(formulas[i].first, formulas[i].second);
      future.waitForFinished();
      const TypesetMath want = future.result();
      QCOMPARE(got.contains("svg"), want.ok());
      if (want.ok())
        QCOMPARE(shapeOf(got.value("svg").toString().toUtf8()), shapeOf(want.svg));
      else
        QVERIFY2(got.value("error").toString().contains("nosuchcommand"), qPrintable(answers[i]));
    }
  }

  // A batch shared out to the workers answers byte for byte what the page's own typesetter
  // answers formula by formula, in order, batch after batch: the pictures' glyph ids are
  // numbered as one engine numbers them.
  void aBatchOnTheWorkersIsWhatThePageTypesetsOneByOne() {
    LinuxMermaidBackend workers(LinuxMermaidBackend::Deps{.pid = 3, .timeLimitMs = 120'000, .mathWorkers = 3});
    LinuxMermaidBackend page(LinuxMermaidBackend::Deps{.pid = 4, .timeLimitMs = 120'000, .mathWorkers = 0});
    test::LogCapture logs;
    QVERIFY(test::await(workers.prepareMath()));
    QCOMPARE(workers.mathWorkers(), 3);
    const QList<QPair<QString, bool>> table = mathTable();
    const QList<QPair<QString, bool>> many = manyFormulas(60);
    const QStringList first = test::await(workers.typesetMath(table));
    const QStringList second = test::await(workers.typesetMath(many));
    const QStringList third = test::await(workers.typesetMath(table));
    QCOMPARE(page.mathWorkers(), 0);
    QCOMPARE(first, oneByOne(page, table));
    QCOMPARE(second, oneByOne(page, many));
    QCOMPARE(third, oneByOne(page, table));
    QVERIFY(!logs.contains("did not start"));
    // What the comparison rests on: pictures in order, the error in its place, glyph ids
    // numbered on from the batch before.
    QVERIFY2(first[3].contains("\"error\""), qPrintable(first[3]));
    QVERIFY2(first[8].contains("nosuchcommand"), qPrintable(first[8]));
    QVERIFY(first[1] != first[2]);
    QVERIFY2(first[0].contains("id=\\\"MJX-1-TEX-I-1D465\\\""), qPrintable(first[0].left(400)));
    // The formula's own id stays as it was written; its glyphs are the tenth picture's.
    QVERIFY2(first[11].contains("id=\\\"MJX-1-TEX-I-1D465\\\"") && first[11].contains("#MJX-10-TEX-I-1D465"),
             qPrintable(first[11].left(800)));
    // 11 pictures in the table (not the two errors), 60 in the batch between.
    QVERIFY2(third[0].contains(QStringLiteral("id=\\\"MJX-%1-TEX-I-1D465\\\"").arg(11 + 60 + 1)),
             qPrintable(third[0].left(400)));
    test::await(workers.shutdown());
    test::await(page.shutdown());
  }

  // A typesetter's script that the workers cannot run: the page typesets every batch itself,
  // with the same answers, and the log says so once.
  void aBatchStillAnswersWhenTheWorkersCannotStart() {
    const QString bundle = mathBundle();
    QVERIFY(!bundle.isEmpty());
    LinuxMermaidBackend::Deps deps{.pid = 5, .timeLimitMs = 120'000, .mathWorkers = 2};
    deps.mathBundle = [bundle] {
      return bundle + QStringLiteral("\n;if (typeof window === 'undefined') throw new Error('no typesetter here');");
    };
    LinuxMermaidBackend fallback(deps);
    LinuxMermaidBackend page(LinuxMermaidBackend::Deps{.pid = 6, .timeLimitMs = 120'000, .mathWorkers = 0});
    test::LogCapture logs;
    const QList<QPair<QString, bool>> table = mathTable();
    const QStringList answers = test::await(fallback.typesetMath(table));
    QCOMPARE(fallback.mathWorkers(), 0);
    QCOMPARE(logs.count("the workers did not start"), 1);
    QVERIFY2(logs.contains("no typesetter here"), qPrintable(logs.all().join(u'\n')));
    QCOMPARE(answers, oneByOne(page, table));
    test::await(fallback.shutdown());
    test::await(page.shutdown());
  }

  // A worker that throws fails its batch (tried once more in a fresh browser), a worker that
  // never answers, by looping or by ending itself, holds it up to its time limit only; the
  // batch after it is typeset by fresh workers.
  void aFailingWorkerFailsItsBatchWithoutHangingIt_data() {
    QTest::addColumn<QString>("tex");
    QTest::addColumn<QString>("failure");
    QTest::newRow("throws") << "\\boom"
                            << "A typesetting worker failed";
    QTest::newRow("loops") << "\\loop"
                           << "took longer than 3 s";
    QTest::newRow("ends itself") << "\\end"
                                 << "took longer than 3 s";
  }
  void aFailingWorkerFailsItsBatchWithoutHangingIt() {
    QFETCH(QString, tex);
    QFETCH(QString, failure);
    const QString bundle = mathBundle();
    QVERIFY(!bundle.isEmpty());
    LinuxMermaidBackend::Deps deps{.pid = 7, .timeLimitMs = 3000, .mathWorkers = 2};
    deps.mathBundle = [bundle] {
      return bundle + QStringLiteral(
                          "\n;if (typeof window === 'undefined') { const real = hvTex; hvTex = (t, d) => {"
                          " if (t === '\\\\boom') throw new RangeError('boom');"
                          " if (t === '\\\\loop') for (;;) {}"
                          " if (t === '\\\\end') self.close();"
                          " return real(t, d); }; }");
    };
    LinuxMermaidBackend backend(deps);
    QVERIFY(test::await(backend.prepareMath()));
    QCOMPARE(backend.mathWorkers(), 2);
    QList<QPair<QString, bool>> batch = manyFormulas(20);
    batch.insert(7, {tex, false});
    QElapsedTimer clock;
    clock.start();
    try {
      test::await(backend.typesetMath(batch));
      QFAIL("a batch with a failing worker answered");
    } catch (const std::exception& e) {
      QVERIFY2(QString::fromUtf8(e.what()).contains(failure), e.what());
    }
    QVERIFY2(clock.elapsed() < 60'000, qPrintable(QString::number(clock.elapsed())));
    const QStringList after = test::await(backend.typesetMath(manyFormulas(8)));
    QCOMPARE(after.size(), 8);
    QVERIFY(after[1].startsWith("{\"svg\""));
    test::await(backend.shutdown());
  }

  void aDiagramAfterTheTypesetterStartedDrawsAsBefore() {
    // The typesetter's page is opened first here: the diagram's page still comes to the front.
    LinuxMermaidBackend backend(LinuxMermaidBackend::Deps{.pid = 2, .timeLimitMs = 120'000});
    QVERIFY(test::await(backend.prepareMath()));
    QVERIFY(backend.mathReady());
    QVERIFY(!test::await(backend.renderPng("transparent", "{}", "graph LR\n  M1 --> M2", "{}")).isEmpty());
    QCOMPARE(test::await(backend.typesetMath({{QStringLiteral("x"), false}})).size(), 1);
    test::await(backend.shutdown());
  }

  void aSyntaxErrorGivesThePagesMessage() {
    try {
      test::await(backend_->renderPng("transparent", "{}", "graph TD\n  A --> --> ((", "{}"));
      QFAIL("rendered a broken diagram");
    } catch (const MermaidBackendRenderError& e) {
      QVERIFY2(QString::fromUtf8(e.what()).contains("error", Qt::CaseInsensitive), e.what());
    }
    // The page is still good for the next one.
    QVERIFY(!test::await(backend_->renderPng("transparent", "{}", "graph LR\n  X --> Y", "{}")).isEmpty());
  }

  void aBrowserKilledBetweenRendersIsRelaunchedWithoutARetry() {
    QVERIFY(!test::await(backend_->renderPng("transparent", "{}", "graph LR\n  K1 --> K2", "{}")).isEmpty());
    const QByteArray argument = "--user-data-dir=" + QFile::encodeName(LinuxMermaidBackend::profileRoot()) + '/' +
                                QByteArray::number(QCoreApplication::applicationPid());
    const QList<qint64> browsers = processesWith(argument);
    QVERIFY(!browsers.isEmpty());
    for (qint64 pid : browsers) ::kill(pid_t(pid), SIGKILL);
    // The browser is gone (a loaded machine takes a while to tear it down), then the pipe's
    // end reaches the connection.
    QTRY_VERIFY_WITH_TIMEOUT(processesWith(argument).isEmpty(), 30000);
    QTest::qWait(300);
    test::LogCapture logs;
    QVERIFY(!test::await(backend_->renderPng("transparent", "{}", "graph LR\n  K3 --> K4", "{}")).isEmpty());
    QVERIFY(!logs.contains("retrying"));
  }
};

HV_TEST_MAIN(TestMermaidBrowser)
#include "test_mermaid_browser.moc"
