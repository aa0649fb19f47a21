// Files, drops and the clipboard becoming attachment drafts: types, limits and reject
// texts, image renaming, paste rules, and dropped folders becoming linked projects.
#include "async_test.h"
#include "chat/attachment_intake.h"
#include "chat/folder_drop.h"
#include "image_fixtures.h"
#include "log_capture.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <stdexcept>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
  file.write(bytes);
  return path;
}

struct Collected {
  QList<AttachmentDraft> drafts;
  AttachmentSink sink() {
    return [this](const AttachmentDraft& d) { drafts.append(d); };
  }
};

class FakeProjects : public ProjectLinker {
 public:
  struct Call {
    QString path, name;
    std::optional<QString> id;
  };
  QList<Call> calls;
  bool fail = false;
  std::optional<OpenProject> open;

  QCoro::Task<void> linkProject(QString folderPath, QString projectName, std::optional<QString> projectId) override {
    calls.append({folderPath, projectName, projectId});
    if (fail) throw std::runtime_error("service unavailable");
    open = OpenProject{projectId.value_or(QStringLiteral("new-id")), projectName};
    co_return;
  }
  [[nodiscard]] std::optional<OpenProject> loadedProject() const override { return open; }
};

class FakeIndexing : public ProjectIndexingTracker {
 public:
  QList<QPair<QString, QString>> linked;
  void onProjectLinked(const QString& id, const QString& name) override { linked.append({id, name}); }
};

}  // namespace

class AttachmentIntakeTest : public QObject {
  Q_OBJECT
 private slots:
  void draftsByTypeAndSize_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("rejected");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("encoding");
    QTest::newRow("60,000 bytes of text") << "notes.txt"
                                          << "text/plain" << 60000 << true << "59 KB — over 50 KB limit"
                                          << "text";
    QTest::newRow("60 KB log") << "app.log"
                               << "text/x-log" << 61440 << true << "60 KB — over 50 KB limit"
                               << "text";
    QTest::newRow("40 KB json") << "data.json"
                                << "application/json" << 40960 << false << ""
                                << "text";
    QTest::newRow("text at the limit") << "a.md"
                                       << "text/markdown" << 51200 << false << ""
                                       << "text";
    QTest::newRow("6 MB video") << "clip.mp4"
                                << "video/mp4" << 6 * 1048576 << true << "6 MB — over 4 MB limit"
                                << "text";
    QTest::newRow("pdf") << "doc.pdf"
                         << "application/pdf" << 3000 << false << ""
                         << "base64";
  }
  void draftsByTypeAndSize() {
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(int, size);
    QFETCH(bool, rejected);
    QFETCH(QString, reason);
    QFETCH(QString, encoding);
    QByteArray bytes(size, 'a');
    bytes[0] = '\xE9';  // one byte above 127: it must survive as one character
    const AttachmentDraft draft = await(buildAttachmentDraft(name, bytes, type));
    QCOMPARE(draft.fileName, name);
    QCOMPARE(draft.contentType, type);
    QCOMPARE(draft.rejected, rejected);
    QCOMPARE(draft.rejectReason.value_or(QString()), reason);
    QCOMPARE(draft.encoding, encoding);
    if (rejected) {
      QVERIFY(draft.content.isEmpty());
    } else if (encoding == QLatin1String("base64")) {
      QCOMPARE(QByteArray::fromBase64(draft.content.toLatin1()), bytes);
    } else {
      QCOMPARE(draft.content.size(), size);
      QCOMPARE(draft.content.at(0).unicode(), ushort(0xE9));
    }
  }

  void bmpIsRenamedAfterConversion() {
    const QByteArray bmp = encoded(gradientImage(260, 260), "bmp");
    const AttachmentDraft draft =
        await(buildAttachmentDraft(QStringLiteral("scan.bmp"), bmp, QStringLiteral("image/bmp")));
    QCOMPARE(draft.fileName, QStringLiteral("scan.png"));
    QCOMPARE(draft.contentType, QStringLiteral("image/png"));
    QCOMPARE(draft.encoding, QStringLiteral("base64"));
    QVERIFY(!draft.rejected);
    QCOMPARE(QImage::fromData(QByteArray::fromBase64(draft.content.toLatin1())).size(), QSize(260, 260));
  }

  void pngWithoutImageKeepsItsBytesAndType() {
    const QByteArray bytes("this is not really a picture at all");
    const AttachmentDraft draft =
        await(buildAttachmentDraft(QStringLiteral("image.png"), bytes, QStringLiteral("image/png")));
    QCOMPARE(draft.fileName, QStringLiteral("image.png"));
    QCOMPARE(draft.contentType, QStringLiteral("image/png"));
    QCOMPARE(QByteArray::fromBase64(draft.content.toLatin1()), bytes);
  }

  void failedWorkerKeepsBytesAndTakesTheSniffedType() {
    LogCapture log;
    const QByteArray gif = tinyGif();
    const auto failing = [](NormalizeRequest) {
      return QtFuture::makeReadyFuture(NormalizeOutcome{std::nullopt, QStringLiteral("worker died")});
    };
    const AttachmentDraft draft =
        await(buildAttachmentDraft(QStringLiteral("a.png"), gif, QStringLiteral("image/png"), failing));
    QCOMPARE(draft.contentType, QStringLiteral("image/gif"));
    QCOMPARE(draft.fileName, QStringLiteral("a.png"));
    QCOMPARE(QByteArray::fromBase64(draft.content.toLatin1()), gif);
    QVERIFY(log.contains(QStringLiteral("[ChatInputField] image normalize failed for a.png: worker died")));
  }

  void withExtension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("out");
    QTest::newRow("replaced") << "photo.bmp"
                              << "photo.png";
    QTest::newRow("last dot") << "a.b.tiff"
                              << "a.b.png";
    QTest::newRow("leading dot kept") << ".hidden"
                                      << ".hidden.png";
    QTest::newRow("no dot") << "scan"
                            << "scan.png";
  }
  void withExtension() {
    QFETCH(QString, name);
    QFETCH(QString, out);
    QCOMPARE(hv::withExtension(name, QStringLiteral("png")), out);
  }

  void imageExtensions() {
    QCOMPARE(extensionForImageType(QStringLiteral("image/jpeg")), QStringLiteral("jpg"));
    QCOMPARE(extensionForImageType(QStringLiteral("image/webp")), QStringLiteral("webp"));
    QCOMPARE(extensionForImageType(QStringLiteral("image/x-icon")), QStringLiteral("bin"));
  }

  void pickedAndDroppedFilesAttachAnyTypeInOrder() {
    QTemporaryDir dir;
    const QString zip = writeFile(dir, QStringLiteral("archive.zip"), QByteArray(1000, 'z'));
    const QString unknown = writeFile(dir, QStringLiteral("notes.qqq"), QByteArray("read me"));
    const QString missing = dir.filePath(QStringLiteral("gone.txt"));
    LogCapture log;
    Collected picked;
    await(attachPickedFiles({zip, missing, unknown}, picked.sink()));
    QCOMPARE(picked.drafts.size(), 2);
    QCOMPARE(picked.drafts[0].fileName, QStringLiteral("archive.zip"));
    QCOMPARE(picked.drafts[0].contentType, QStringLiteral("application/zip"));
    QCOMPARE(picked.drafts[1].contentType, QStringLiteral("text/plain"));
    QVERIFY(log.contains(QStringLiteral("[ChatInputField] file picker error: ")));

    Collected dropped;
    await(attachDroppedPaths({missing, zip}, dropped.sink(), {}));
    QCOMPARE(dropped.drafts.size(), 1);
    QCOMPARE(dropped.drafts[0].fileName, QStringLiteral("archive.zip"));
    QVERIFY(log.contains(QStringLiteral("[ChatInputField] drop read error for gone.txt: ")));
  }

  void pasteRules_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("withImage");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("zip skipped, then the image")
        << QStringList{"archive.zip"} << true << QStringList{"pasted-image-42.png"}
        << "[ChatInputField] paste skipped unsupported type: application/zip (archive.zip)";
    QTest::newRow("file and image: only the file") << QStringList{"notes.md"} << true << QStringList{"notes.md"} << "";
    QTest::newRow("unreadable file, then the image")
        << QStringList{"missing.txt"} << true << QStringList{"pasted-image-42.png"}
        << "[ChatInputField] paste file read error for ";
    QTest::newRow("no extension is octet-stream") << QStringList{"blob"} << false << QStringList{}
                                                  << "paste skipped unsupported type: application/octet-stream (blob)";
    QTest::newRow("nothing") << QStringList{} << false << QStringList{} << "";
  }
  void pasteRules() {
    QFETCH(QStringList, files);
    QFETCH(bool, withImage);
    QFETCH(QStringList, expected);
    QFETCH(QString, logLine);
    QTemporaryDir dir;
    ClipboardContents contents;
    for (const QString& name : files) {
      contents.filePaths << (name == QLatin1String("missing.txt") ? dir.filePath(name)
                                                                  : writeFile(dir, name, QByteArray("content")));
    }
    if (withImage) contents.imagePng = encoded(gradientImage(20, 10), "png");
    LogCapture log;
    Collected got;
    const int count = await(attachFromClipboard(contents, 42, got.sink()));
    QCOMPARE(count, expected.size());
    QStringList names;
    for (const AttachmentDraft& d : got.drafts) names << d.fileName;
    QCOMPARE(names, expected);
    if (!logLine.isEmpty()) QVERIFY2(log.contains(logLine), qPrintable(log.all().join('\n')));
  }

  void pastedImageIsAPngDraft() {
    ClipboardContents contents;
    contents.imagePng = encoded(gradientImage(20, 10), "png");
    Collected got;
    await(attachFromClipboard(contents, 1700000000000, got.sink()));
    QCOMPARE(got.drafts.size(), 1);
    QCOMPARE(got.drafts[0].fileName, QStringLiteral("pasted-image-1700000000000.png"));
    QCOMPARE(got.drafts[0].contentType, QStringLiteral("image/png"));
    QCOMPARE(got.drafts[0].encoding, QStringLiteral("base64"));
  }

  void clipboardContentsReadsFilesAndImage() {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")), QUrl(QStringLiteral("https://example.com/x"))});
    data.setImageData(gradientImage(4, 4));
    data.setText(QStringLiteral("plain"));
    const ClipboardContents contents = clipboardContents(&data);
    QCOMPARE(contents.filePaths, QStringList{QStringLiteral("/tmp/a.txt")});
    QCOMPARE(QImage::fromData(contents.imagePng).size(), QSize(4, 4));
  }

  void droppedFolderLinksAndPins_data() {
    QTest::addColumn<QByteArray>("localMarker");
    QTest::addColumn<QByteArray>("sharedMarker");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::newRow("no marker") << QByteArray() << QByteArray() << "app"
                               << "";
    QTest::newRow("shared marker") << QByteArray() << QByteArray(R"({"projectId":"p-7","name":"Lighthouse"})")
                                   << "Lighthouse"
                                   << "p-7";
    QTest::newRow("local marker wins") << QByteArray(R"({"projectId":"p-local"})")
                                       << QByteArray(R"({"projectId":"p-7","name":"Lighthouse"})") << "app"
                                       << "p-local";
    QTest::newRow("empty id") << QByteArray() << QByteArray(R"({"projectId":"","name":"X"})") << "app"
                              << "";
    QTest::newRow("not an object") << QByteArray() << QByteArray("[1,2]") << "app"
                                   << "";
    QTest::newRow("corrupt") << QByteArray() << QByteArray("{nope") << "app"
                             << "";
    QTest::newRow("id of wrong type") << QByteArray() << QByteArray(R"({"projectId":7,"name":"X"})") << "app"
                                      << "";
  }
  void droppedFolderLinksAndPins() {
    QFETCH(QByteArray, localMarker);
    QFETCH(QByteArray, sharedMarker);
    QFETCH(QString, name);
    QFETCH(QString, id);
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("work/app"));
    QDir().mkpath(folder);
    if (!localMarker.isEmpty()) writeFile(root, QStringLiteral("work/app/.hv/project.local.json"), localMarker);
    if (!sharedMarker.isEmpty()) writeFile(root, QStringLiteral("work/app/.hv/project.json"), sharedMarker);

    FakeProjects projects;
    FakeIndexing indexing;
    QStringList pinned;
    const FolderDropTargets targets{&projects, &indexing, [&pinned](const QString& p) { pinned << p; },
                                    [] { return true; }};
    Collected got;
    await(attachDroppedPaths({folder}, got.sink(), [&targets](QString p) { return linkDroppedFolder(p, targets); }));
    QCOMPARE(got.drafts.size(), 0);
    QCOMPARE(projects.calls.size(), 1);
    QCOMPARE(projects.calls[0].path, folder);
    QCOMPARE(projects.calls[0].name, name);
    QCOMPARE(projects.calls[0].id.value_or(QString()), id);
    QCOMPARE(pinned, QStringList{folder});
    QCOMPARE(indexing.linked.size(), 1);
    QCOMPARE(indexing.linked[0].second, name);
  }

  void rootFolderIsADroppedProject() {
    FakeProjects projects;
    await(linkDroppedFolder(QStringLiteral("/"), {&projects, nullptr, {}, {}}));
    QCOMPARE(projects.calls.size(), 1);
    QCOMPARE(projects.calls[0].name, QStringLiteral("Dropped Project"));
  }

  void failedLinkPinsNothingAndTheNextPathGoesOn() {
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("proj"));
    QDir().mkpath(folder);
    const QString file = writeFile(root, QStringLiteral("b.txt"), QByteArray("b"));
    FakeProjects projects;
    projects.fail = true;
    FakeIndexing indexing;
    QStringList pinned;
    const FolderDropTargets targets{&projects, &indexing, [&pinned](const QString& p) { pinned << p; }, {}};
    LogCapture log;
    Collected got;
    await(attachDroppedPaths({folder, file}, got.sink(),
                             [&targets](QString p) { return linkDroppedFolder(p, targets); }));
    QVERIFY(pinned.isEmpty());
    QVERIFY(indexing.linked.isEmpty());
    QCOMPARE(got.drafts.size(), 1);
    QVERIFY(log.contains(QStringLiteral("[ChatInputField] drop read error for proj: service unavailable")));
  }

  void indexingWaitsForAShownComposer() {
    FakeProjects projects;
    FakeIndexing indexing;
    await(linkDroppedFolder(QStringLiteral("/tmp/x"), {&projects, &indexing, {}, [] { return false; }}));
    QVERIFY(indexing.linked.isEmpty());
  }
};

HV_TEST_GUILESS_MAIN(AttachmentIntakeTest)
#include "test_attachment_intake.moc"
