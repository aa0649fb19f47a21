// Sandbox file cards: the kind table, where saves go, and saving against a local server
// (replacing, refused, cut off, a second tap, links); the inline image's loading, loaded and
// failed looks. Cards and images grabbed in light and dark.
#include "answer/sandbox_download.h"
#include "answer/sandbox_file_card.h"
#include "answer/sandbox_inline_image.h"
#include "answer_fixtures.h"
#include "async_test.h"
#include "fake_http_server.h"
#include "platform/url_launcher.h"
#include "shared/ui/network_image_loader.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct CardRig {
  QWidget window;
  SnackBarHost* snack = new SnackBarHost(&window);
  QTemporaryDir folder;
  QNetworkAccessManager network;
  _SandboxFileCard* card = nullptr;

  explicit CardRig(const QString& url, const QString& name) {
    card = new _SandboxFileCard(
        _SandboxArtifact{url, name, name.contains('.') ? name.section('.', -1).toLower() : QString()}, false,
        {.downloadFolderSetting = [this] { return std::optional<QString>(folder.path()); }, .network = &network},
        &window);
    card->setGeometry(10, 10, 420, 60);
    window.resize(460, 300);
    window.show();
  }
  /// Runs one save to its end and returns (path, failure).
  std::pair<QString, QString> save() {
    QSignalSpy done(card, &_SandboxFileCard::downloadFinished);
    card->_download();
    if (!done.wait(10000)) return {"<no end>", "<no end>"};
    return {done.at(0).at(0).toString(), done.at(0).at(1).toString()};
  }
};

}  // namespace

class TestSandboxFileCard : public QObject {
  Q_OBJECT

  FakeHttpServer server_;

 private slots:
  void initTestCase() {
    KeyboardAccess::install(*qApp);
    QVERIFY(server_.listen());
    server_.canned("GET", "/files/report.pdf", FakeResponse::text(200, "PDF v2", "application/pdf"));
    server_.canned("GET", "/files/gone.txt", FakeResponse::text(404, "no"));
    server_.canned("GET", "/files/big.bin", FakeResponse::text(200, QByteArray(5000, 'b'), "application/octet-stream"));
    server_.canned(
        "GET", "/files/big-stream.bin",
        FakeResponse::scripted(200, {{QByteArray(600, 'b')}, {QByteArray(600, 'b')}}, "application/octet-stream"));
    // Promises 1000 bytes, sends 10 and hangs up.
    server_.canned("GET", "/files/cut.txt",
                   FakeResponse::raw("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nContent-Type: text/plain\r\n\r\n"
                                     "0123456789"));
    server_.route("GET", "/files/slow.txt", [](const FakeRequest&) {
      return FakeResponse::deferred([](std::shared_ptr<DeferredReply> reply) {
        QTimer::singleShot(300, reply.get(), [reply] { reply->send(FakeResponse::text(200, "slow")); });
      });
    });
    server_.route("GET", "/img/{n}", [](const FakeRequest&) {
      return FakeResponse::text(200, answerPng(QColor(0x3b, 0x82, 0xf6), {480, 260}), "image/png");
    });
    server_.canned("GET", "/broken.png", FakeResponse::text(500, "no"));
    server_.route("GET", "/nolength.png", [](const FakeRequest&) {
      return FakeResponse::manual(
          200, [](std::shared_ptr<StreamWriter> w) { w->write(answerPng(Qt::red).left(40)); }, "image/png");
    });
  }

  void theKindTable_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QColor>("colour");  // invalid: the theme's primary
    QTest::newRow("report.pdf") << "report.pdf"
                                << "PDF" << int(AnswerIcon::PdfDocument) << QColor(0xEF, 0x9A, 0x9A);
    QTest::newRow("data.xlsx") << "data.xlsx"
                               << "XLSX" << int(AnswerIcon::Document) << QColor();
    QTest::newRow("main.py") << "main.py"
                             << "PY" << int(AnswerIcon::Code) << QColor(0x80, 0xCB, 0xC4);
    QTest::newRow("no extension") << "Makefile"
                                  << "File" << int(AnswerIcon::GenericFile) << QColor();
    QTest::newRow("unknown") << "model.onnx"
                             << "ONNX" << int(AnswerIcon::GenericFile) << QColor();
    QTest::newRow("video") << "clip.webm"
                           << "Video" << int(AnswerIcon::Video) << QColor(0xE5, 0x73, 0x73);
  }
  void theKindTable() {
    QFETCH(QString, name);
    QFETCH(QString, label);
    QFETCH(int, icon);
    QFETCH(QColor, colour);
    const QString ext = name.contains('.') ? name.section('.', -1) : QString();
    QCOMPARE(_labelFor(ext), label);
    QCOMPARE(int(_iconFor(ext)), icon);
    QCOMPARE(_colorFor(ext), colour.isValid() ? std::optional<QColor>(colour) : std::nullopt);
    for (bool dark : {false, true}) {
      _SandboxFileCard card(_SandboxArtifact{"http://x/files/" + name, name, ext}, dark);
      QCOMPARE(card.badgeText(), label);
      QCOMPARE(card.accent(), colour.isValid() ? colour : AppTheme::primary(dark));
    }
  }

  // The kind's tile and badge lay the kind's colour over the card at 15 %.
  void kindTileAndBadgeAreTinted_data() {
    QTest::addColumn<QString>("ext");
    QTest::addColumn<bool>("dark");
    QTest::newRow("pdf light") << "pdf" << false;
    QTest::newRow("zip dark") << "zip" << true;
    QTest::newRow("text takes the primary colour") << "txt" << false;
  }
  void kindTileAndBadgeAreTinted() {
    QFETCH(QString, ext);
    QFETCH(bool, dark);
    _SandboxFileCard card({QStringLiteral("http://localhost:9/files/a.") + ext, QStringLiteral("a.") + ext, ext}, dark);
    card.resize(360, card.sizeHint().height());
    card.show();
    const QImage shot = card.grab().toImage();
    const QLabel* tile = nullptr;
    const QLabel* badge = nullptr;
    for (const QLabel* l : card.findChildren<QLabel*>()) {
      if (l->size() == QSize(38, 38)) tile = l;
      if (l->text() == card.badgeText()) badge = l;
    }
    QVERIFY(tile && badge);
    QVERIFY(drawnTinted(shot, &card, tile, card.accent(), 0.15));
    QVERIFY(drawnTinted(shot, &card, badge, card.accent(), 0.15));
  }

  // The folder saved to is the app's "sandboxDownloadPath" setting, for cards made without
  // one of their own (an answer's cards).
  void theAppsDownloadSettingReachesTheCards() {
    server_.canned("GET", "/files/notes.txt", FakeResponse::text(200, "notes", "text/plain"));
    QTemporaryDir chosen;
    setSandboxDownloadFolderSetting([&] { return std::optional<QString>(chosen.path()); });
    _SandboxFileCard card({server_.baseUrl() + "/files/notes.txt", QStringLiteral("notes.txt"), QStringLiteral("txt")},
                          false);
    QSignalSpy done(&card, &_SandboxFileCard::downloadFinished);
    card._download();
    QVERIFY(done.wait());
    setSandboxDownloadFolderSetting({});
    QCOMPARE(done.first().at(0).toString(), QDir(chosen.path()).filePath(QStringLiteral("notes.txt")));
    QVERIFY(QFile::exists(QDir(chosen.path()).filePath(QStringLiteral("notes.txt"))));
  }

  void theTargetFolder_data() {
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("expected");  // "<home>" stands for HOME
    QTest::newRow("the setting") << true << "/data/saves"
                                 << "/data/saves";
    QTest::newRow("empty setting") << true << ""
                                   << "<home>/Downloads";
    QTest::newRow("setting unreadable") << false << ""
                                        << "<home>/Downloads";
  }
  void theTargetFolder() {
    QFETCH(bool, readable);
    QFETCH(QString, setting);
    QFETCH(QString, expected);
    const QString home = qEnvironmentVariable("HOME");
    QCOMPARE(sandboxDownloadFolder(readable ? std::optional<QString>(setting) : std::nullopt),
             QString(expected).replace("<home>", home));
  }

  void aMissingDownloadsFolderIsCreated() {
    QTemporaryDir home;
    const QByteArray old = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    QNetworkAccessManager network;
    QWidget window;
    new SnackBarHost(&window);
    auto* card = new _SandboxFileCard(
        _SandboxArtifact{server_.baseUrl() + "/files/report.pdf", "report.pdf", "pdf"}, false,
        {.downloadFolderSetting = [] { return std::optional<QString>(""); }, .network = &network}, &window);
    QSignalSpy done(card, &_SandboxFileCard::downloadFinished);
    card->_download();
    QVERIFY(done.wait(10000));
    qputenv("HOME", old);
    QCOMPARE(readAll(home.filePath("Downloads/report.pdf")), QByteArray("PDF v2"));
  }

  // A file already in the folder is never replaced: the save takes the next free
  // " (n)" name, as a file manager's copy would.
  void aSaveNeverReplacesAnExistingFile() {
    CardRig rig(server_.baseUrl() + "/files/report.pdf", "report.pdf");
    QFile old(rig.folder.filePath("report.pdf"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("PDF v1, much longer than the new one");
    old.close();
    const auto [path, failure] = rig.save();
    QCOMPARE(failure, QString());
    QCOMPARE(path, rig.folder.filePath("report (1).pdf"));
    QCOMPARE(readAll(path), QByteArray("PDF v2"));
    QCOMPARE(readAll(rig.folder.filePath("report.pdf")), QByteArray("PDF v1, much longer than the new one"));
    QCOMPARE(rig.snack->currentText(), "Saved to " + rig.folder.filePath("report (1).pdf"));
    QVERIFY(!(QFileInfo(path).permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther)));
    QCOMPARE(rig.save(), std::make_pair(rig.folder.filePath("report (2).pdf"), QString()));
    QCOMPARE(QDir(rig.folder.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"report (1).pdf", "report (2).pdf", "report.pdf"}));
  }

  void numberedNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("numbered");
    QTest::newRow("extension") << "report.pdf"
                               << "report (1).pdf";
    QTest::newRow("none") << "Makefile"
                          << "Makefile (1)";
    QTest::newRow("doubled extension") << "data.tar.gz"
                                       << "data (1).tar.gz";
    QTest::newRow("hidden file") << ".env"
                                 << ".env (1)";
  }
  void numberedNames() {
    QFETCH(QString, name);
    QFETCH(QString, numbered);
    QCOMPARE(sandboxNumberedName(name, 1), numbered);
  }

  // Past the cap the save stops, whether the server announced the size or not, and
  // nothing is left in the folder.
  void aFileOverTheCapIsNotSaved_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("announced");  // what onSize heard; -1: nothing
    QTest::newRow("announced") << "/files/big.bin" << qint64(-1);
    QTest::newRow("not announced") << "/files/big-stream.bin" << qint64(-1);
    QTest::newRow("under the cap") << "/files/report.pdf" << qint64(6);
  }
  void aFileOverTheCapIsNotSaved() {
    QFETCH(QString, path);
    QFETCH(qint64, announced);
    QTemporaryDir folder;
    QNetworkAccessManager network;
    qint64 heard = -1;
    QString saved;
    QString failure;
    try {
      SandboxDownloadOptions options{.maxBytes = 1000, .onSize = [&](qint64 bytes) { heard = bytes; }};
      saved = await(
          downloadSandboxFile(&network, QUrl(server_.baseUrl() + path), folder.path(), "x.bin", std::move(options)));
    } catch (const SandboxDownloadError& e) {
      failure = QString::fromUtf8(e.what());
    }
    QCOMPARE(heard, announced);
    if (announced >= 0) {
      QCOMPARE(readAll(saved), QByteArray("PDF v2"));
      return;
    }
    QVERIFY2(failure.startsWith("The file is larger than"), qPrintable(failure));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
  }

  void theOpenActionOpensTheSavedFile() {
    RecordingUrlLauncher launcher;
    UrlLauncher::setInstance(&launcher);
    CardRig rig(server_.baseUrl() + "/files/report.pdf", "report.pdf");
    rig.save();
    auto* open = rig.snack->findChild<QPushButton*>();
    QVERIFY(open && open->isVisible());
    open->click();
    UrlLauncher::setInstance(nullptr);
    QCOMPARE(launcher.opened, QList<QUrl>{QUrl::fromLocalFile(rig.folder.filePath("report.pdf"))});
  }

  void failuresLeaveTheOldFile_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("failure");
    QTest::newRow("404") << "/files/gone.txt"
                         << "Exception: HTTP 404";
    QTest::newRow("body cut off") << "/files/cut.txt"
                                  << "*";
  }
  void failuresLeaveTheOldFile() {
    QFETCH(QString, path);
    QFETCH(QString, failure);
    const QString name = path.section('/', -1);
    CardRig rig(server_.baseUrl() + path, name);
    QFile old(rig.folder.filePath(name));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("keep me");
    old.close();
    const auto [saved, reason] = rig.save();
    QVERIFY(saved.isEmpty());
    if (failure != "*") QCOMPARE(reason, failure);
    QVERIFY(!reason.isEmpty());
    QCOMPARE(readAll(rig.folder.filePath(name)), QByteArray("keep me"));
    QCOMPARE(QDir(rig.folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    QCOMPARE(rig.snack->currentText(), "Download failed: " + reason);
    QCOMPARE(rig.snack->fill(), std::optional<QColor>(AppTheme::danger(false)));
    QVERIFY(!rig.card->downloading());
  }

  void aSecondTapDuringASaveDoesNothing() {
    CardRig rig(server_.baseUrl() + "/files/slow.txt", "slow.txt");
    server_.clearRequests();
    QSignalSpy done(rig.card, &_SandboxFileCard::downloadFinished);
    rig.card->downloadButton()->click();
    QVERIFY(rig.card->downloading());
    rig.card->_download();
    QVERIFY(done.wait(10000));
    QTest::qWait(100);
    QCOMPARE(done.size(), 1);
    QCOMPARE(server_.requestsTo("/files/slow.txt").size(), 1);
  }

  void theSavedNameIsOneFileInTheFolder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("saved");  // empty: refused
    QTest::newRow("plain") << "a.txt"
                           << "a.txt";
    QTest::newRow("a path") << "../../etc/a.txt"
                            << "a.txt";
    QTest::newRow("dot dot") << ".."
                             << "";
    QTest::newRow("dot") << "."
                         << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("right-to-left override") << QString("invoice\u202Etxt.exe") << "invoicetxt.exe";
    QTest::newRow("isolates and zero-width") << QString("a\u2066b\u200Bc\u2069.txt") << "abc.txt";
    QTest::newRow("controls") << QString("a\tb\nc\x1b[31m.txt") << "abc[31m.txt";
    QTest::newRow("only controls") << QString("\u202E\n") << "";
    QTest::newRow("too long keeps the extension") << QString(300, 'n') + ".pdf" << QString(243, 'n') + ".pdf";
    QTest::newRow("a very long path") << QString(2'000'000, '/') + "a.txt"
                                      << "a.txt";
  }
  void theSavedNameIsOneFileInTheFolder() {
    QFETCH(QString, name);
    QFETCH(QString, saved);
    QCOMPARE(sandboxSaveName(name).value_or(QString()), saved);
  }

  void aLinkAtTheTargetIsKeptAndNotWrittenThrough() {
    CardRig rig(server_.baseUrl() + "/files/report.pdf", "report.pdf");
    QTemporaryDir elsewhere;
    QFile victim(elsewhere.filePath("victim"));
    QVERIFY(victim.open(QIODevice::WriteOnly));
    victim.write("untouched");
    victim.close();
    QVERIFY(QFile::link(elsewhere.filePath("victim"), rig.folder.filePath("report.pdf")));
    QCOMPARE(rig.save(), std::make_pair(rig.folder.filePath("report (1).pdf"), QString()));
    QVERIFY(QFileInfo(rig.folder.filePath("report.pdf")).isSymLink());
    QCOMPARE(readAll(rig.folder.filePath("report (1).pdf")), QByteArray("PDF v2"));
    QCOMPARE(readAll(elsewhere.filePath("victim")), QByteArray("untouched"));
  }

  void aTapOpensOnlyWebLinks_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://sandbox.example/files/a.pdf" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
  }
  void aTapOpensOnlyWebLinks() {
    QFETCH(QString, url);
    QFETCH(bool, opened);
    RecordingUrlLauncher launcher;
    UrlLauncher::setInstance(&launcher);
    _SandboxFileCard card(_SandboxArtifact{url, "a.pdf", "pdf"}, false);
    card.resize(400, 60);
    QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(20, 20));
    card.setFocus();
    QTest::keyClick(&card, Qt::Key_Return);
    UrlLauncher::setInstance(nullptr);
    QCOMPARE(launcher.opened.size(), opened ? 2 : 0);
  }

  // A mail link from model text fills in at most a subject and a body.
  void mailLinksKeepOnlySubjectAndBody_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("opened");
    QTest::newRow("attachment dropped") << "mailto:a@b.example?subject=Hi&attach=/home/u/.ssh/id_rsa&body=x"
                                        << "mailto:a@b.example?subject=Hi&body=x";
    QTest::newRow("recipients dropped, any case")
        << "mailto:a@b.example?CC=c@d.example&Bcc=e@f.example&To=g@h.example&Subject=S"
        << "mailto:a@b.example?Subject=S";
    QTest::newRow("nothing left") << "mailto:a@b.example?attach=%2Fetc%2Fpasswd"
                                  << "mailto:a@b.example";
    QTest::newRow("plain address") << "mailto:a@b.example"
                                   << "mailto:a@b.example";
    QTest::newRow("web links untouched") << "https://x.example/?attach=1&cc=2"
                                         << "https://x.example/?attach=1&cc=2";
  }
  void mailLinksKeepOnlySubjectAndBody() {
    QFETCH(QString, url);
    QFETCH(QString, opened);
    RecordingUrlLauncher launcher;
    UrlLauncher::setInstance(&launcher);
    QVERIFY(openAnswerLink(QUrl(url)));
    UrlLauncher::setInstance(nullptr);
    QCOMPARE(launcher.opened.size(), 1);
    QCOMPARE(launcher.opened.first().toString(QUrl::FullyEncoded), opened);
  }

  // A name written with direction overrides shows in the order it is stored.
  void theNameShowsWithoutDirectionOverrides() {
    const QString spoof = QStringLiteral("invoice\u202Efdp.exe");
    _SandboxFileCard card({QStringLiteral("http://localhost:9/files/x"), spoof, QStringLiteral("exe")}, false);
    card.resize(400, card.sizeHint().height());
    card.show();
    const QLabel* name = nullptr;
    for (const QLabel* l : card.findChildren<QLabel*>())
      if (l->text().startsWith(QLatin1String("invoice"))) name = l;
    QVERIFY(name);
    QCOMPARE(name->text(), QStringLiteral("invoicefdp.exe"));
    QCOMPARE(name->textFormat(), Qt::PlainText);
    QVERIFY(!card.accessibleName().contains(QChar(0x202E)));
  }

  // The card's ring shows where the keyboard put the focus, never after a click.
  void theCardsRingFollowsTheKeyboardOnly() {
    CardRig rig(server_.baseUrl() + "/files/report.pdf", "report.pdf");
    rig.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.window));
    rig.card->clearFocus();  // the window gave it the focus when it became active
    QVERIFY(!rig.card->hasFocus());
    const QImage resting = rig.card->grab().toImage();
    rig.card->setFocus(Qt::MouseFocusReason);
    QVERIFY(rig.card->hasFocus());
    QCOMPARE(rig.card->grab().toImage(), resting);
    rig.card->clearFocus();
    rig.card->setFocus(Qt::TabFocusReason);
    QVERIFY(rig.card->grab().toImage() != resting);
  }

  void inlineImageStates() {
    NetworkImageLoader loader;
    auto* loaded = _SandboxInlineImage::network(server_.baseUrl() + "/img/1.png", false, nullptr, &loader);
    auto* failed =
        _SandboxInlineImage::network(server_.baseUrl() + "/broken.png?t=secret-ticket&x=1", false, nullptr, &loader);
    auto* waiting = _SandboxInlineImage::network(server_.baseUrl() + "/nolength.png", false, nullptr, &loader);
    std::unique_ptr<QWidget> owned[] = {std::unique_ptr<QWidget>(loaded), std::unique_ptr<QWidget>(failed),
                                        std::unique_ptr<QWidget>(waiting)};
    QTRY_COMPARE(loaded->status(), _SandboxInlineImage::Status::Loaded);
    QTRY_COMPARE(failed->status(), _SandboxInlineImage::Status::Failed);
    QCOMPARE(waiting->status(), _SandboxInlineImage::Status::Loading);
    QCOMPARE(waiting->progressText(), QStringLiteral("Loading\u2026"));
    QVERIFY(!failed->fallbackText().contains("secret-ticket"));
    QVERIFY(failed->fallbackText().startsWith(QStringLiteral("\U0001F5BC  ")));
    QVERIFY(failed->fallbackText().contains("x=1"));
    QCOMPARE(loaded->heightForWidth(240), 130 + 16);
    QCOMPARE(loaded->heightForWidth(2000), 260 + 16);  // never larger than the picture
    // The failed image is as tall as its link: on one line where the name fits, on more
    // where it wraps (each width measured as the link itself would be).
    auto* link = failed->findChild<QLabel*>();
    QVERIFY(link && !link->isHidden());
    const int oneLine = link->heightForWidth(2000);
    for (const int width : {2000, 600, 120, 60, 600})
      QCOMPARE(failed->heightForWidth(width), link->heightForWidth(width));
    QVERIFY(failed->heightForWidth(60) > oneLine);
  }

  void aLocalImageFileIsReadWithinTheLimitsAndNeverOpenedOutside() {
    QTemporaryDir dir;
    QFile png(dir.filePath("chart.png"));
    QVERIFY(png.open(QIODevice::WriteOnly));
    png.write(answerPng(Qt::green));
    png.close();
    QDir().mkpath(dir.filePath("folder.png"));
    RecordingUrlLauncher launcher;
    UrlLauncher::setInstance(&launcher);
    std::unique_ptr<_SandboxInlineImage> good(_SandboxInlineImage::file(dir.filePath("chart.png"), false));
    std::unique_ptr<_SandboxInlineImage> notAFile(_SandboxInlineImage::file(dir.filePath("folder.png"), false));
    QString shown;
    good->setOnOpenFile([&](const QString& path) { shown = path; });
    QTRY_COMPARE(good->status(), _SandboxInlineImage::Status::Loaded);
    QTRY_COMPARE(notAFile->status(), _SandboxInlineImage::Status::Failed);
    good->resize(300, good->heightForWidth(300));
    QTest::mouseClick(good.get(), Qt::LeftButton, {}, QPoint(30, 30));
    UrlLauncher::setInstance(nullptr);
    QCOMPARE(shown, dir.filePath("chart.png"));
    QVERIFY(launcher.opened.isEmpty());
    QCOMPARE(good->_openUri(), QUrl::fromLocalFile(dir.filePath("chart.png")));
  }

  void cardsAndImagesInLightAndDark() {
    const QString out = QDir::temp().filePath("hv_answer_images");
    QDir().mkpath(out);
    for (bool dark : {false, true}) {
      AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
      NetworkImageLoader loader;
      QWidget page;
      page.resize(520, 760);
      page.setAutoFillBackground(true);
      QPalette pal = page.palette();
      pal.setColor(QPalette::Window, AppTheme::bg(dark));
      page.setPalette(pal);
      auto* column = new QVBoxLayout(&page);
      for (const QString& name : {"report.pdf", "data.xlsx", "main.py", "archive.zip", "Makefile"}) {
        const QString ext = name.contains('.') ? name.section('.', -1) : QString();
        column->addWidget(
            new _SandboxFileCard(_SandboxArtifact{server_.baseUrl() + "/files/" + name, name, ext}, dark));
      }
      auto* busy =
          new _SandboxFileCard(_SandboxArtifact{server_.baseUrl() + "/files/slow.txt", "slow.txt", "txt"}, dark);
      column->addWidget(busy);
      busy->_download();
      auto* loaded = _SandboxInlineImage::network(server_.baseUrl() + "/img/2.png", dark, nullptr, &loader);
      auto* loading = _SandboxInlineImage::network(server_.baseUrl() + "/nolength.png", dark, nullptr, &loader);
      auto* failed = _SandboxInlineImage::network(server_.baseUrl() + "/broken.png?t=abc", dark, nullptr, &loader);
      column->addWidget(loaded);
      column->addWidget(loading);
      column->addWidget(failed);
      column->addStretch(1);
      page.show();
      QTRY_COMPARE(loaded->status(), _SandboxInlineImage::Status::Loaded);
      QTRY_COMPARE(failed->status(), _SandboxInlineImage::Status::Failed);
      QTest::qWait(50);
      QVERIFY(page.grab().save(out + (dark ? "/cards_dark.png" : "/cards_light.png")));
      QSignalSpy done(busy, &_SandboxFileCard::downloadFinished);
      done.wait(5000);
    }
  }
};

HV_TEST_MAIN(TestSandboxFileCard)
#include "test_sandbox_file_card.moc"
