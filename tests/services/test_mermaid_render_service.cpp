// The render service over a fake backend (and the real backend without a browser): what
// it hands the backend, its own queue and its 30-s limit on the drivable clock.
#include "async_test.h"
#include "platform/clock.h"
#include "services/mermaid/linux_mermaid_backend.h"
#include "services/mermaid/mermaid_theme.h"
#include "services/mermaid_render_service.h"

#include <QTemporaryDir>
#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {

struct Call {
  QString kind;
  QString background;
  QString code;
  QString config;
  QString theme;
  std::optional<double> aspect;
};

/// A backend whose renders end when the test says so.
struct FakeMermaidBackend {
  QList<Call> calls;
  QList<Deferred<QByteArray>> pngs;
  QList<Deferred<QString>> svgs;

  MermaidRenderService::Backend backend() {
    return {
        .renderPng =
            [this](QString bg, QString, QString code, QString theme, std::optional<double> aspect) {
              calls << Call{"png", bg, code, {}, theme, aspect};
              Deferred<QByteArray> d;
              pngs << d;
              return wait(d);
            },
        .renderSvg =
            [this](QString, QString code, QString config, QString theme) {
              calls << Call{"svg", {}, code, config, theme, {}};
              Deferred<QString> d;
              svgs << d;
              return wait(d);
            },
    };
  }
  template <typename T>
  static QCoro::Task<T> wait(Deferred<T> d) {
    co_return co_await d;
  }
};

/// Collects the outcome of a request as text: the value, or "error: " and the message.
template <typename T>
QCoro::Task<void> collect(QCoro::Task<T> task, QStringList* out) {
  try {
    *out << (co_await std::move(task));
  } catch (const MermaidRenderException& e) {
    *out << "error: " + e.text();
  }
}

}  // namespace

class TestMermaidRenderService : public QObject {
  Q_OBJECT

 private slots:
  void aBlankDiagramFailsWithoutTheBackend() {
    FakeMermaidBackend fake;
    ManualClock clock;
    MermaidRenderService service(fake.backend(), clock);
    QStringList out;
    auto a = collect(service.renderPngBase64(" \n\t\n"), &out);
    QTRY_COMPARE(out, QStringList{"error: Diagram source is empty."});
    QVERIFY(fake.calls.isEmpty());
  }

  void withoutABrowserTheFailureSaysSo() {
    QTemporaryDir empty;
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", empty.path().toUtf8());
    LinuxMermaidBackend backend(LinuxMermaidBackend::Deps{.fixedBrowserPaths = {}});
    ManualClock clock;
    MermaidRenderService service(
        MermaidRenderService::Backend{
            .renderPng = [&](QString bg, QString css, QString code, QString theme,
                             std::optional<double> aspect) { return backend.renderPng(bg, css, code, theme, aspect); },
            .renderSvg = [&](QString css, QString code, QString config,
                             QString theme) { return backend.renderSvg(css, code, config, theme); },
        },
        clock);
    QStringList out;
    auto a = collect(service.renderSvg("graph TD\n A-->B"), &out);
    QTRY_COMPARE(out.size(), 1);
    qputenv("PATH", oldPath);
    QCOMPARE(out, QStringList{"error: Diagrams on Linux are drawn with a Chrome or Chromium-family browser, and none "
                              "was found."});
  }

  void rendersInTheLightThemeOnWhite() {
    FakeMermaidBackend fake;
    ManualClock clock;
    MermaidRenderService service(fake.backend(), clock);
    QStringList out;
    auto a = collect(service.renderPngBase64(" graph TD\n A-->B "), &out);
    QTRY_COMPARE(fake.calls.size(), 1);
    fake.pngs[0].resolve(QByteArray("\x89PNG\r\n", 6));
    auto b = collect(service.renderSvg("graph LR\n X-->Y"), &out);
    QTRY_COMPARE(fake.calls.size(), 2);
    fake.svgs[0].resolve("<svg/>");
    QTRY_COMPARE(out, (QStringList{"iVBORw0K", "<svg/>"}));

    const QString light = MermaidTheme::themeVarsJson(false);
    QVERIFY(light.contains("\"lineColor\":\"#475569\"") && light.contains("\"titleColor\":\"#111827\""));
    QCOMPARE(fake.calls[0].background, QStringLiteral("rgb(255,255,255)"));
    QCOMPARE(fake.calls[0].code, QStringLiteral(" graph TD\n A-->B "));  // untrimmed
    QCOMPARE(fake.calls[0].theme, light);
    QCOMPARE(fake.calls[0].aspect, std::optional<double>(3.0));
    QCOMPARE(fake.calls[1].config, QStringLiteral("{\"htmlLabels\":false,\"flowchart\":{\"htmlLabels\":false}}"));
  }

  // Text inside the light shapes stays dark; text standing on the canvas (a message's
  // label, a loop's condition) is light on a dark canvas, so it can be seen there.
  void textOnTheCanvasFollowsItsBrightness_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("colour");
    QTest::newRow("dark: message label") << true << "signalTextColor"
                                         << "#e5e7eb";
    QTest::newRow("dark: loop condition") << true << "loopTextColor"
                                          << "#e5e7eb";
    QTest::newRow("dark: actor's name, in its box") << true << "actorTextColor"
                                                    << "#111827";
    QTest::newRow("dark: edge label, on its island") << true << "labelTextColor"
                                                     << "#111827";
    QTest::newRow("light: message label") << false << "signalTextColor"
                                          << "#111827";
    QTest::newRow("light: loop condition") << false << "loopTextColor"
                                           << "#111827";
  }
  void textOnTheCanvasFollowsItsBrightness() {
    QFETCH(bool, dark);
    QFETCH(QString, key);
    QFETCH(QString, colour);
    const QString vars = MermaidTheme::themeVarsJson(dark);
    QVERIFY2(vars.contains(QStringLiteral("\"%1\":\"%2\"").arg(key, colour)), qPrintable(vars));
  }

  void aStalledRenderTimesOutAt30sWithoutDelayingTheNext() {
    FakeMermaidBackend fake;
    ManualClock clock;
    MermaidRenderService service(fake.backend(), clock);
    QStringList out;
    auto a = collect(service.renderPngBase64("graph stalled"), &out);
    auto b = collect(service.renderSvg("graph next"), &out);
    QTRY_COMPARE(fake.calls.size(), 1);  // the next waits its turn in the service's queue
    clock.advance(MermaidRenderService::kTimeoutMs - 1);
    QTest::qWait(0);
    QVERIFY(out.isEmpty());
    clock.advance(1);
    QTRY_COMPARE(out, QStringList{"error: Mermaid render timed out."});
    QTRY_COMPARE(fake.calls.size(), 2);  // handed over at once, the stalled render still open
    fake.svgs[0].resolve("<svg/>");
    QTRY_COMPARE(out, (QStringList{"error: Mermaid render timed out.", "<svg/>"}));
    fake.pngs[0].resolve("late");  // finishing the abandoned render changes nothing
    QTest::qWait(0);
    QCOMPARE(out.size(), 2);
  }

  void backendFailuresBecomeRenderExceptions_data() {
    QTest::addColumn<int>("kind");  // 0: render error, 1: browser time-out, 2: other
    QTest::addColumn<QString>("expected");
    QTest::newRow("the page's message") << 0 << "error: Parse error on line 2";
    QTest::newRow("a time-out passed on") << 1 << "error: Mermaid render timed out.";
    QTest::newRow("anything else, its text") << 2 << "error: Bad state: Mermaid host page could not be prepared.";
  }
  void backendFailuresBecomeRenderExceptions() {
    QFETCH(int, kind);
    QFETCH(QString, expected);
    FakeMermaidBackend fake;
    ManualClock clock;
    MermaidRenderService service(fake.backend(), clock);
    QStringList out;
    auto a = collect(service.renderSvg("graph"), &out);
    QTRY_COMPARE(fake.svgs.size(), 1);
    if (kind == 0) fake.svgs[0].reject(std::make_exception_ptr(MermaidBackendRenderError("Parse error on line 2")));
    if (kind == 1) fake.svgs[0].reject(std::make_exception_ptr(BrowserTimeoutError("waiting failed")));
    if (kind == 2) {
      fake.svgs[0].reject(
          std::make_exception_ptr(MermaidBackendStateError("Mermaid host page could not be prepared.")));
    }
    QTRY_COMPARE(out, QStringList{expected});
  }
};

HV_TEST_GUILESS_MAIN(TestMermaidRenderService)
#include "test_mermaid_render_service.moc"
