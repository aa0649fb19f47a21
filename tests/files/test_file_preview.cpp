// File previews: what a read gives for regular files, the size cap, non-UTF-8 text, and for
// things that are not regular files (a FIFO, a device, a link to /dev/zero, a folder), with
// the UI thread turning meanwhile; the size format; which rendering each file type gets;
// the header's buttons; mermaid fences in markdown; "Open with…" for a file too large; the
// panel keeping the header while another file loads; renders in light and dark.
#include "files/file_preview_read.h"
#include "files/ui/host_file_preview.h"
#include "gallery.h"
#include "keyboard_audit.h"
#include "platform/url_launcher.h"
#include "shared/markdown/line_numbered_code_view.h"
#include "shared/markdown/shared_markdown_view.h"
#include "theme/app_theme.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>
#include <sys/types.h>

#include "test_main.h"

using namespace hv;

namespace {

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

/// Diagrams without a browser: a small picture at once.
MermaidPngSource instantDiagrams() {
  return [](QString, QString, QString, QString) -> QCoro::Task<QByteArray> {
    QImage image(120, 60, QImage::Format_ARGB32);
    image.fill(QColor(0x64, 0x74, 0x8b));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    co_return bytes;
  };
}

FilePreviewContent loadedContent(const QString& name, const QString& text) {
  return {.entry = {.name = name, .path = "/p/" + name, .isDir = false, .size = text.size()}, .content = text};
}

}  // namespace

class FilePreviewTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  QString root_;

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    root_ = QDir(dir_.path()).canonicalPath();
    writeBytes(root_ + "/main.py", "def f():\n    return 1\n");
    writeBytes(root_ + "/cap.txt", QByteArray(64, 'a'));
    writeBytes(root_ + "/over.txt", QByteArray(65, 'a'));
    writeBytes(root_ + "/latin1.txt", "caf\xe9\n");
    writeBytes(root_ + "/empty.txt", "");
    QVERIFY(QDir().mkpath(root_ + "/folder"));
    QCOMPARE(::mkfifo(QFile::encodeName(root_ + "/pipe").constData(), 0600), 0);
    QVERIFY(QFile::link("/dev/zero", root_ + "/zeros.txt"));
    QVERIFY(QFile::link(root_ + "/main.py", root_ + "/link.py"));
    QVERIFY(QFile::link(root_ + "/gone", root_ + "/dangling.txt"));
    QVERIFY(QFile::link(root_ + "/folder", root_ + "/folder-link"));
  }

  void cleanup() { QThreadPool::globalInstance()->waitForDone(5000); }

  void reads_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("text");
    using S = FilePreviewRead::Status;
    QTest::newRow("source") << "main.py" << int(S::ok) << qint64(22) << "def f():\n    return 1\n";
    QTest::newRow("exactly the cap") << "cap.txt" << int(S::ok) << qint64(64) << QString(64, 'a');
    QTest::newRow("one byte over the cap") << "over.txt" << int(S::tooLarge) << qint64(65) << "";
    QTest::newRow("empty") << "empty.txt" << int(S::ok) << qint64(0) << "";
    QTest::newRow("not UTF-8") << "latin1.txt" << int(S::failed) << qint64(5) << "";
    QTest::newRow("missing") << "nothing-here.txt" << int(S::failed) << qint64(0) << "";
    QTest::newRow("a link to a file") << "link.py" << int(S::ok) << qint64(22) << "def f():\n    return 1\n";
    QTest::newRow("a dangling link") << "dangling.txt" << int(S::failed) << qint64(0) << "";
    QTest::newRow("a folder") << "folder" << int(S::notRegular) << qint64(-1) << "";
    QTest::newRow("a link to a folder") << "folder-link" << int(S::notRegular) << qint64(-1) << "";
    QTest::newRow("a FIFO") << "pipe" << int(S::notRegular) << qint64(0) << "";
    QTest::newRow("a link to /dev/zero") << "zeros.txt" << int(S::notRegular) << qint64(0) << "";
    QTest::newRow("a device") << "/dev/null" << int(S::notRegular) << qint64(0) << "";
  }
  void reads() {
    QFETCH(QString, name);
    QFETCH(int, status);
    QFETCH(qint64, size);
    QFETCH(QString, text);
    const QString path = name.startsWith('/') ? name : root_ + "/" + name;
    QElapsedTimer clock;
    clock.start();
    const FilePreviewRead read = readPreviewFile(path, 64);
    // Nothing here may wait: a FIFO without a writer, or /dev/zero, would hold the read.
    QVERIFY(clock.elapsed() < 2000);
    QCOMPARE(int(read.status), status);
    QCOMPARE(read.path, path);
    if (size >= 0) QCOMPARE(read.size, size);
    QCOMPARE(read.text, text);
    QCOMPARE(read.error.isEmpty(), read.status == FilePreviewRead::Status::ok);
  }

  void formatsSizes_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0") << qint64(0) << "0B";
    QTest::newRow("1023") << qint64(1023) << "1023B";
    QTest::newRow("1024") << qint64(1024) << "1.0K";
    QTest::newRow("1536") << qint64(1536) << "1.5K";
    QTest::newRow("1,048,575") << qint64(1048575) << "1024.0K";
    QTest::newRow("1,048,576") << qint64(1048576) << "1.0M";
    QTest::newRow("2 MiB") << qint64(2 * 1048576) << "2.0M";
  }
  void formatsSizes() {
    QFETCH(qint64, bytes);
    QFETCH(QString, shown);
    QCOMPARE(_formatSize(bytes), shown);
  }

  void rendersByType_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("body");
    QTest::addColumn<int>("rawBody");
    QTest::addColumn<QString>("rawLanguage");
    using B = FilePreview::Body;
    QTest::newRow("README.MD") << "README.MD" << int(B::markdown) << int(B::source) << "markdown";
    QTest::newRow("notes.markdown") << "notes.markdown" << int(B::markdown) << int(B::source) << "markdown";
    QTest::newRow("diagram.mmd") << "diagram.mmd" << int(B::mermaid) << int(B::source) << "";
    QTest::newRow("Makefile") << "Makefile" << int(B::source) << -1 << "";
    QTest::newRow("main.py") << "main.py" << int(B::source) << -1 << "python";
    QTest::newRow("config.toml") << "config.toml" << int(B::source) << -1 << "ini";
    QTest::newRow("run.ps1") << "run.ps1" << int(B::source) << -1 << "powershell";
  }
  void rendersByType() {
    QFETCH(QString, name);
    QFETCH(int, body);
    QFETCH(int, rawBody);
    QFETCH(QString, rawLanguage);
    FilePreview preview({.mermaid = instantDiagrams()});
    preview.setContent(loadedContent(name, "graph TD\n A-->B\n"));
    QCOMPARE(int(preview.body()), body);
    // Only markdown and mermaid files can switch to their source.
    QCOMPARE(!preview.rawButton()->isHidden(), rawBody >= 0);
    QCOMPARE(previewLanguageOf(name).value_or(QString()), rawLanguage);
    if (rawBody < 0) return;
    preview.rawButton()->click();
    QCOMPARE(int(preview.body()), rawBody);
    QCOMPARE(preview.rawButton()->toolTip(), QStringLiteral("Show Rendered Preview"));
    QVERIFY(qobject_cast<LineNumberedCodeView*>(preview.bodyWidget()));
    // Another file goes back to the rendered view.
    preview.setContent(loadedContent("other-" + name, "x"));
    QVERIFY(!preview.showRaw());
    QCOMPARE(int(preview.body()), body);
  }

  void buttonsOnlyForShownContent_data() {
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("tooLarge");
    QTest::addColumn<int>("body");
    using B = FilePreview::Body;
    QTest::newRow("loading") << true << false << false << int(B::loading);
    QTest::newRow("read error") << false << true << false << int(B::error);
    QTest::newRow("too large") << false << false << true << int(B::tooLarge);
    QTest::newRow("shown") << false << false << false << int(B::markdown);
  }
  void buttonsOnlyForShownContent() {
    QFETCH(bool, loading);
    QFETCH(bool, failed);
    QFETCH(bool, tooLarge);
    QFETCH(int, body);
    FilePreview preview({});
    FilePreviewContent content{.entry = {.name = "a.md", .path = "/p/a.md", .size = 3}, .loading = loading};
    if (failed) content.error = "Permission denied: /p/a.md";
    if (tooLarge) content.tooLarge = true;
    if (!loading && !failed && !tooLarge) content.content = "# A";
    preview.setContent(content);
    QCOMPARE(int(preview.body()), body);
    const bool shown = int(FilePreview::Body::markdown) == body;
    QCOMPARE(!preview.copyButton()->isHidden(), shown);
    QCOMPARE(!preview.rawButton()->isHidden(), shown);
    QVERIFY(!preview.closeButton()->isHidden());
    QCOMPARE(preview.nameLabel()->text(), QStringLiteral("a.md"));
    QCOMPARE(preview.sizeLabel()->text(), QStringLiteral("3B"));
    if (failed) QCOMPARE(qobject_cast<QLabel*>(preview.bodyWidget())->text(), *content.error);
    if (shown) {
      preview.copyButton()->click();
      QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("# A"));
    }
  }

  void mermaidFencesBecomeDiagrams_data() {
    QTest::addColumn<QString>("fence");
    QTest::addColumn<bool>("diagram");
    QTest::newRow("mermaid") << "mermaid" << true;
    QTest::newRow("Mermaid") << "Mermaid" << true;
    QTest::newRow("MERMAID with a title") << "MERMAID title" << true;
    QTest::newRow("mermaidjs") << "mermaidjs" << false;
    QTest::newRow("python") << "python" << false;
  }
  void mermaidFencesBecomeDiagrams() {
    QFETCH(QString, fence);
    QFETCH(bool, diagram);
    FilePreview preview({.mermaid = instantDiagrams()});
    preview.setContent(loadedContent("doc.md", "# Doc\n\n```" + fence + "\ngraph TD\n A-->B\n```\n"));
    auto* view = qobject_cast<SharedMarkdownView*>(preview.bodyWidget());
    QVERIFY(view);
    view->markdownView()->buildAll();
    QCOMPARE(!view->findChildren<MermaidRenderer*>().isEmpty(), diagram);
  }

  void aMermaidFileIsOneDiagram() {
    FilePreview preview({.mermaid = instantDiagrams()});
    preview.setContent(loadedContent("flow.mmd", "\n  graph TD\n A-->B\n\n"));
    auto* diagram = qobject_cast<MermaidRenderer*>(preview.bodyWidget());
    QVERIFY(diagram);
    QTRY_COMPARE(diagram->phase(), MermaidRenderer::Phase::Showing);
  }

  void notRegularFilesNeverHoldTheUi_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("a FIFO") << "pipe";
    QTest::newRow("a link to /dev/zero") << "zeros.txt";
    QTest::newRow("a device") << "/dev/zero";
  }
  void notRegularFilesNeverHoldTheUi() {
    QFETCH(QString, name);
    const QString path = name.startsWith('/') ? name : root_ + "/" + name;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    HostFilePreviewPanel panel({.path = path});
    QVERIFY(panel.isLoading());
    QSignalSpy loaded(&panel, &HostFilePreviewPanel::loaded);
    QVERIFY(loaded.wait(5000));
    // The read ran on a worker: the timer kept firing meanwhile and after.
    QTRY_VERIFY(ticks >= 2);
    QVERIFY(panel.preview());
    QCOMPARE(panel.preview()->body(), FilePreview::Body::error);
    QVERIFY(panel.preview()->content().error->contains(QStringLiteral("Not a regular file")));
    QCOMPARE(panel.preview()->sizeLabel()->text(), QStringLiteral("0B"));
  }

  void tooLargeOffersTheDesktop() {
    RecordingUrlLauncher launcher;
    UrlLauncher::setInstance(&launcher);
    HostFilePreviewPanel panel({.path = root_ + "/over.txt", .maxBytes = 64});
    QSignalSpy loaded(&panel, &HostFilePreviewPanel::loaded);
    QVERIFY(loaded.wait(5000));
    QCOMPARE(panel.preview()->body(), FilePreview::Body::tooLarge);
    QCOMPARE(panel.preview()->sizeLabel()->text(), QStringLiteral("65B"));
    QVERIFY(panel.preview()->copyButton()->isHidden());
    QVERIFY(panel.preview()->openWithButton());
    panel.preview()->openWithButton()->click();
    UrlLauncher::setInstance(nullptr);
    QCOMPARE(launcher.opened, QList<QUrl>{QUrl::fromLocalFile(root_ + "/over.txt")});
  }

  void anotherPathKeepsTheHeaderWhileItLoads() {
    bool closed = false;
    HostFilePreviewPanel panel({.path = root_ + "/main.py", .onClose = [&] { closed = true; }});
    QSignalSpy loaded(&panel, &HostFilePreviewPanel::loaded);
    QVERIFY(loaded.wait(5000));
    QCOMPARE(panel.preview()->content().content, std::optional<QString>("def f():\n    return 1\n"));
    panel.setPath(root_ + "/cap.txt");
    QVERIFY(panel.isLoading());
    QCOMPARE(panel.preview()->nameLabel()->text(), QStringLiteral("main.py"));
    QCOMPARE(panel.preview()->body(), FilePreview::Body::loading);
    QVERIFY(loaded.wait(5000));
    QCOMPARE(panel.preview()->nameLabel()->text(), QStringLiteral("cap.txt"));
    QCOMPARE(panel.preview()->content().content, std::optional<QString>(QString(64, 'a')));
    panel.preview()->closeButton()->click();
    QVERIFY(closed);
  }

  void aClosedPanelIgnoresItsRead() {
    auto panel = std::make_unique<HostFilePreviewPanel>(HostFilePreviewPanelOptions{.path = root_ + "/main.py"});
    panel.reset();
    QThreadPool::globalInstance()->waitForDone(5000);
    QCoreApplication::processEvents();  // the hand-over must not reach the gone panel
  }

  void keyboardAndNames() {
    AppTheme::apply(AppTheme::light());
    bool closed = false;
    FilePreview preview({.onClose = [&] { closed = true; }, .mermaid = instantDiagrams()});
    preview.resize(520, 360);
    preview.setContent(loadedContent("guide.md", "# Guide\n\nText."));
    preview.show();
    preview.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&preview));
    const QString problems = test::screenProblems(&preview, {"Copy file content", "Show Raw Source", "Close preview"});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    preview.rawButton()->setFocus();
    QTest::keyClick(preview.rawButton(), Qt::Key_Space);
    QVERIFY(preview.showRaw());
    QTest::keyClick(&preview, Qt::Key_Escape);
    QVERIFY(closed);
  }

  void renders_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    const QString source =
        "#include <cstdio>\n\n// Says hello.\nint main() {\n  std::printf(\"hello %d\\n\", 42);\n"
        "  return 0;\n}\n";
    const QString markdown =
        "# Guide\n\nA paragraph with `code` and a [link](https://example.org).\n\n"
        "> A quote.\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n```mermaid\ngraph TD\n A-->B\n```\n";
    for (bool dark : {false, true}) {
      const QString suffix = dark ? "_dark" : "_light";
      QTest::newRow(qPrintable("source" + suffix)) << dark << "main.cpp" << source;
      QTest::newRow(qPrintable("markdown" + suffix)) << dark << "guide.md" << markdown;
    }
  }
  void renders() {
    QFETCH(bool, dark);
    QFETCH(QString, name);
    QFETCH(QString, text);
    FilePreview preview({.isDark = dark, .mermaid = instantDiagrams()});
    preview.resize(560, 420);
    preview.setContent(loadedContent(name, text));
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    if (auto* code = qobject_cast<LineNumberedCodeView*>(preview.bodyWidget()))
      QTRY_VERIFY_WITH_TIMEOUT(code->isHighlighted(), 10000);
    QVERIFY(
        test::saveRender(&preview, "renders", QStringLiteral("file_preview_%1_%2").arg(name, dark ? "dark" : "light")));
  }
};

HV_TEST_MAIN(FilePreviewTest)
#include "test_file_preview.moc"
