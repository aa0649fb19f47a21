// The diagram view over a fake renderer: only the newest render shows, what re-renders,
// the background's CSS text, the final no-browser notice, error callbacks and zoom; and
// its states grabbed in light and dark.
#include "diagrams/mermaid_renderer.h"
#include "keyboard_audit.h"
#include "services/mermaid/linux_mermaid_backend.h"
#include "shared/ui/zoom_view.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

#include "test_main.h"

using namespace hv;

namespace {

QByteArray pngOf(QColor colour, QSize size = {200, 120}) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x64, 0x74, 0x8b), 3));
  p.setBrush(colour);
  p.drawRoundedRect(QRectF(10, 10, size.width() - 20, size.height() - 20), 10, 10);
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

struct Source {
  struct Call {
    QString bg;
    QString code;
    QString theme;
    Deferred<QByteArray> result;
  };
  QList<Call> calls;
  // Calls a test left open fail before it ends, so no renderer waits on one at exit.
  ~Source() {
    bool open = false;
    for (Call& c : calls) open |= c.result.reject(std::make_exception_ptr(std::runtime_error("test over")));
    if (open) QCoreApplication::sendPostedEvents();
  }
  MermaidPngSource fn() {
    return [this](QString bg, QString, QString code, QString theme) -> QCoro::Task<QByteArray> {
      Deferred<QByteArray> d;
      calls << Call{bg, code, theme, d};
      co_return co_await d;
    };
  }
};

MermaidRenderer::Options options(Source& source, QString code = QStringLiteral("graph A")) {
  return {.code = std::move(code), .isDark = false, .height = 240, .source = source.fn()};
}

}  // namespace

class TestMermaidRenderer : public QObject {
  Q_OBJECT

 private slots:
  void onlyTheNewestRenderIsShown_data() {
    QTest::addColumn<bool>("firstFinishesLast");
    QTest::newRow("first finishes last") << true;
    QTest::newRow("first finishes first") << false;
  }
  void onlyTheNewestRenderIsShown() {
    QFETCH(bool, firstFinishesLast);
    Source source;
    MermaidRenderer view(options(source));
    view.setCode("graph B");
    QCOMPARE(source.calls.size(), 2);
    QCOMPARE(view.phase(), MermaidRenderer::Phase::Rendering);
    if (firstFinishesLast) {
      source.calls[1].result.resolve(pngOf(Qt::blue));
      source.calls[0].result.resolve(pngOf(Qt::red, {50, 50}));
    } else {
      source.calls[0].result.resolve(pngOf(Qt::red, {50, 50}));
      source.calls[1].result.resolve(pngOf(Qt::blue));
    }
    QTRY_COMPARE(view.phase(), MermaidRenderer::Phase::Showing);
    QTest::qWait(10);
    QCOMPARE(view.picture().size(), QSize(200, 120));
  }

  void whatRendersAnew() {
    Source source;
    MermaidRenderer view(options(source));
    QCOMPARE(source.calls.size(), 1);
    view.setCode("graph A");
    QCOMPARE(source.calls.size(), 1);  // same inputs
    view.setDark(true);
    QCOMPARE(source.calls.size(), 2);  // lines and titles change colour
    QVERIFY(source.calls[1].theme.contains("\"lineColor\":\"#94a3b8\""));
    view.setBackground(QColor(10, 20, 30));
    QCOMPARE(source.calls.size(), 3);
    view.setBackground(QColor(10, 20, 30, 128));  // same RGB
    QCOMPARE(source.calls.size(), 3);
    view.setCallbacks([](const QString&) {}, [] {});
    QCOMPARE(source.calls.size(), 3);
  }

  void bgCss_data() {
    QTest::addColumn<bool>("none");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("css");
    QTest::newRow("none") << true << QColor() << "transparent";
    QTest::newRow("white") << false << QColor(255, 255, 255) << "rgb(255,255,255)";
    QTest::newRow("fractions round") << false << QColor::fromRgbF(0.5, 0.25, 0.998) << "rgb(128,64,254)";
    QTest::newRow("alpha ignored") << false << QColor(1, 2, 3, 0) << "rgb(1,2,3)";
  }
  void bgCss() {
    QFETCH(bool, none);
    QFETCH(QColor, colour);
    QFETCH(QString, css);
    Source source;
    auto o = options(source);
    if (!none) o.background = colour;
    MermaidRenderer view(o);
    QCOMPARE(view.bgCss(), css);
    QCOMPARE(source.calls[0].bg, css);
    QCOMPARE(view.bgColor(), none ? AppTheme::surface(false) : colour);
  }

  void noBrowserIsFinalForTheView() {
    Source source;
    MermaidRenderer view(options(source));
    source.calls[0].result.reject(std::make_exception_ptr(MermaidBackendUnavailable()));
    QTRY_COMPARE(view.phase(), MermaidRenderer::Phase::Unavailable);
    view.setCode("graph C");
    QCOMPARE(view.phase(), MermaidRenderer::Phase::Unavailable);
    source.calls[1].result.resolve(pngOf(Qt::green));
    QTest::qWait(10);
    QCOMPARE(view.phase(), MermaidRenderer::Phase::Unavailable);
  }

  void failuresShowTheTextAndOnlyRenderErrorsCallOnError_data() {
    QTest::addColumn<bool>("renderError");
    QTest::newRow("the page's error") << true;
    QTest::newRow("the browser failed") << false;
  }
  void failuresShowTheTextAndOnlyRenderErrorsCallOnError() {
    QFETCH(bool, renderError);
    Source source;
    QStringList reported;
    auto o = options(source);
    o.onError = [&](const QString& m) { reported << m; };
    MermaidRenderer view(o);
    if (renderError) {
      source.calls[0].result.reject(std::make_exception_ptr(MermaidBackendRenderError("Mermaid produced no diagram.")));
    } else {
      source.calls[0].result.reject(std::make_exception_ptr(std::runtime_error("Browser did not start")));
    }
    QTRY_COMPARE(view.phase(), MermaidRenderer::Phase::Failed);
    QCOMPARE(view.errorText(),
             renderError ? QString("Mermaid produced no diagram.") : QString("Browser did not start"));
    QCOMPARE(reported, renderError ? QStringList{"Mermaid produced no diagram."} : QStringList{});
  }

  void zoomButtonsScaleAndReset() {
    Source source;
    int rendered = 0;
    auto o = options(source);
    o.onRendered = [&] { ++rendered; };
    MermaidRenderer view(o);
    view.resize(400, 240);
    source.calls[0].result.resolve(pngOf(Qt::blue));
    QTRY_COMPARE(rendered, 1);
    for (int i = 0; i < 3; ++i) view.zoomBy(1.25);
    QVERIFY(qAbs(view.zoomView()->scale() - 1.953125) < 1e-9);
    view.resetZoom();
    QCOMPARE(view.zoomView()->scale(), 1.0);
  }

  // A picture that "contain" would shrink below three quarters of its drawn size (the
  // browser draws at twice the CSS size) is shown at three quarters and pans; one that
  // fits stays fitted. Reset comes back to the same.
  void aWideDiagramIsNotShownTiny_data() {
    QTest::addColumn<QSize>("png");
    QTest::addColumn<double>("scale");
    QTest::newRow("wide: 1200 px drawn in 400") << QSize(2400, 200) << 0.75 / (400.0 / 1200.0);
    QTest::newRow("tall: 600 px drawn in 240") << QSize(200, 1200) << 0.75 / (240.0 / 600.0);
    QTest::newRow("fits") << QSize(600, 300) << 1.0;
    QTest::newRow("shrunk a little, still readable") << QSize(1000, 200) << 1.0;
  }
  void aWideDiagramIsNotShownTiny() {
    QFETCH(QSize, png);
    QFETCH(double, scale);
    Source source;
    int rendered = 0;
    auto o = options(source);
    o.onRendered = [&] { ++rendered; };
    MermaidRenderer view(o);
    view.resize(400, 240);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    source.calls[0].result.resolve(pngOf(Qt::blue, png));
    QTRY_COMPARE(rendered, 1);
    QCOMPARE(view.zoomView()->size(), QSize(400, 240));
    QVERIFY2(qAbs(view.zoomView()->scale() - scale) < 1e-9, qPrintable(QString::number(view.zoomView()->scale())));
    view.zoomBy(1.25);
    view.resetZoom();
    QVERIFY(qAbs(view.zoomView()->scale() - scale) < 1e-9);
  }

  void theKeyboardReachesThePictureAndEveryZoomButton() {
    KeyboardAccess::install(*qApp);
    AppTheme::apply(AppTheme::light());
    Source source;
    QWidget screen;
    auto* layout = new QVBoxLayout(&screen);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* view = new MermaidRenderer(options(source), &screen);
    layout->addWidget(view);
    screen.resize(424, 264);
    source.calls[0].result.resolve(pngOf(Qt::blue));
    QTRY_COMPARE(view->phase(), MermaidRenderer::Phase::Showing);
    screen.show();
    screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    QStringList names;
    for (QWidget* w : test::tabOrder(&screen)) names << test::accessibleName(w);
    QCOMPARE(names, (QStringList{"Diagram", "Zoom out", "Reset", "Zoom in"}));
    const QList<test::KeyboardFinding> findings = test::auditKeyboard(&screen);
    QVERIFY2(findings.isEmpty(), qPrintable(test::report(findings)));
    // Space on "Zoom in" zooms.
    QWidget* zoomIn = test::tabOrder(&screen).last();
    zoomIn->setFocus(Qt::TabFocusReason);
    QTest::keyClick(zoomIn, Qt::Key_Space);
    QCOMPARE(view->zoomView()->scale(), 1.25);
  }

  void statesInLightAndDark() {
    const QString out = QDir::temp().filePath("hv_mermaid_views");
    QDir().mkpath(out);
    for (bool dark : {false, true}) {
      AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
      QWidget page;
      page.resize(900, 260);
      page.setAutoFillBackground(true);
      QPalette pal = page.palette();
      pal.setColor(QPalette::Window, AppTheme::bg(dark));
      page.setPalette(pal);
      Source source;
      auto make = [&](int x, QString code) {
        auto o = options(source, std::move(code));
        o.isDark = dark;
        o.background = AppTheme::panelBg(dark);
        auto* view = new MermaidRenderer(o, &page);
        view->setGeometry(x, 10, 210, 240);
        return view;
      };
      make(10, "graph ring");
      auto* shown = make(230, "graph shown");
      make(450, "graph broken");
      make(670, "graph TD\n  A --> B\n  B --> C");
      source.calls[1].result.resolve(pngOf(QColor(0xdb, 0xea, 0xfe)));
      source.calls[2].result.reject(std::make_exception_ptr(MermaidBackendRenderError("Parse error on line 2")));
      source.calls[3].result.reject(std::make_exception_ptr(MermaidBackendUnavailable()));
      QTRY_COMPARE(shown->phase(), MermaidRenderer::Phase::Showing);
      page.show();
      QTest::qWait(50);
      const QString file = out + (dark ? "/dark.png" : "/light.png");
      QVERIFY(page.grab().save(file));
    }
  }
};

HV_TEST_MAIN(TestMermaidRenderer)
#include "test_mermaid_renderer.moc"
