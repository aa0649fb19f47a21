// The answer's image gallery and slideshow against a local image server: the grid's
// columns, paging and the chevrons, a failing image in its tile and page, the links the
// slideshow opens; grabbed in light and dark.
#include "answer/image_gallery.h"
#include "answer/image_slideshow_dialog.h"
#include "answer_fixtures.h"
#include "fake_http_server.h"
#include "platform/url_launcher.h"
#include "shared/ui/network_image_loader.h"
#include "shared/ui/network_image_view.h"
#include "theme/app_theme.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

class TestImageGallery : public QObject {
  Q_OBJECT

  FakeHttpServer server_;
  std::unique_ptr<NetworkImageLoader> loader_;

  std::vector<_ImageRef> images(int n, int failing = -1) {
    std::vector<_ImageRef> out;
    for (int i = 0; i < n; ++i) {
      out.push_back(
          {server_.baseUrl() + (i == failing ? QStringLiteral("/missing.png") : QStringLiteral("/img/%1.png").arg(i))});
    }
    return out;
  }

 private slots:
  void initTestCase() {
    QVERIFY(server_.listen());
    const QList<QColor> colours{QColor(0x3b, 0x82, 0xf6), QColor(0x22, 0xc5, 0x5e), QColor(0xf5, 0x9e, 0x0b),
                                QColor(0xec, 0x48, 0x99), QColor(0x8b, 0x5c, 0xf6)};
    server_.route("GET", "/img/{n}", [colours](const FakeRequest& r) {
      const int n = r.params.value("n").section('.', 0, 0).toInt();
      return FakeResponse::text(200, answerPng(colours[n % colours.size()]), "image/png");
    });
    server_.canned("GET", "/missing.png", FakeResponse::text(404, "no"));
    loader_ = std::make_unique<NetworkImageLoader>();
  }

  void columnsFollowTheCount_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::newRow("2") << 2 << 2 << 1;
    QTest::newRow("4") << 4 << 2 << 2;
    QTest::newRow("5") << 5 << 3 << 2;
  }
  void columnsFollowTheCount() {
    QFETCH(int, count);
    QFETCH(int, columns);
    QFETCH(int, rows);
    _ImageGallery gallery(images(count), false, nullptr, loader_.get());
    QCOMPARE(gallery.columns(), columns);
    const int width = 606;
    gallery.resize(width, gallery.heightForWidth(width));
    gallery.show();
    const double tileWidth = double(width - 6 * (columns - 1)) / columns;
    QCOMPARE(gallery.heightForWidth(width), int(std::ceil(rows * tileWidth / 1.3 + (rows - 1) * 6)));
    QCOMPARE(gallery.tiles().last()->geometry().top() > 0, rows > 1);
    QCOMPARE(gallery.tiles()[1]->x() - gallery.tiles()[0]->geometry().right() - 1, 6);
  }

  void theSlideshowPagesAndCounts_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    QTest::newRow("third of five") << 5 << 2 << "3 / 5" << true << true;
    QTest::newRow("first of two") << 2 << 0 << "1 / 2" << false << true;
  }
  void theSlideshowPagesAndCounts() {
    QFETCH(int, count);
    QFETCH(int, start);
    QFETCH(QString, counter);
    QFETCH(bool, previous);
    QFETCH(bool, next);
    QWidget window;
    window.resize(800, 600);
    _ImageSlideshowDialog dialog(images(count), start, &window, loader_.get());
    QCOMPARE(dialog.counterText(), counter);
    QCOMPARE(dialog.previousButton()->isEnabled(), previous);
    QCOMPARE(dialog.nextButton()->isEnabled(), next);
    // Paging to the end by the chevrons and the arrow keys.
    while (dialog.nextButton()->isEnabled()) dialog.nextButton()->click();
    QCOMPARE(dialog.counterText(), QStringLiteral("%1 / %1").arg(count));
    QVERIFY(dialog.previousButton()->isEnabled());
    QTest::keyClick(&dialog, Qt::Key_Left);
    QCOMPARE(dialog.currentIndex(), count - 2);
    QTest::keyClick(&dialog, Qt::Key_Right);
    QTest::keyClick(&dialog, Qt::Key_Right);  // stays on the last
    QCOMPARE(dialog.currentIndex(), count - 1);
  }

  void aTileOpensTheSlideshowAtItsIndex() {
    QWidget window;
    window.resize(800, 600);
    auto* gallery = new _ImageGallery(images(5), false, &window, loader_.get());
    gallery->setGeometry(10, 10, 600, gallery->heightForWidth(600));
    window.show();
    QSignalSpy opened(gallery, &_ImageGallery::slideshowOpened);
    QTest::mouseClick(gallery->tiles()[3], Qt::LeftButton);
    QCOMPARE(opened.value(0).value(0).toInt(), 3);
    auto* dialog = window.findChild<_ImageSlideshowDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->counterText(), QStringLiteral("4 / 5"));
    QCOMPARE(dialog->loader(), loader_.get());  // the gallery's own, not a second cache
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!window.findChild<_ImageSlideshowDialog*>());
  }

  void aFailingImageShowsBrokenInTileAndPage() {
    _ImageGallery gallery(images(3, 1), false, nullptr, loader_.get());
    QTRY_COMPARE(gallery.tiles()[1]->imageView()->status(), NetworkImageView::Status::Failed);
    QTRY_COMPARE(gallery.tiles()[0]->imageView()->status(), NetworkImageView::Status::Loaded);
    QWidget window;
    _ImageSlideshowDialog dialog(images(3, 1), 1, &window, loader_.get());
    QTRY_VERIFY(dialog.pageFailed(1));
    QVERIFY(!dialog.pageFailed(0));
    QVERIFY(dialog.openButton()->isEnabled());  // it can still be opened in the browser
  }

  void openInBrowserTakesOnlyWebAddresses_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("enabled");
    // An https address on this machine, so no name is looked up; only the button counts here.
    QTest::newRow("https") << QString(server_.baseUrl()).replace("http://", "https://") + "/img/0.png" << true;
    QTest::newRow("local file") << "file:///tmp/a.png" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
  }
  void openInBrowserTakesOnlyWebAddresses() {
    QFETCH(QString, url);
    QFETCH(bool, enabled);
    RecordingUrlLauncher launcher;
    UrlLauncher::setInstance(&launcher);
    QWidget window;
    _ImageSlideshowDialog dialog({_ImageRef{url}}, 0, &window, loader_.get());
    QCOMPARE(dialog.openButton()->isEnabled(), enabled);
    dialog.openButton()->click();
    QCOMPARE(launcher.opened.size(), enabled ? 1 : 0);
    UrlLauncher::setInstance(nullptr);
  }

  void hoverRaisesTheTile() {
    QWidget window;
    auto* gallery = new _ImageGallery(images(2), false, &window, loader_.get());
    gallery->setGeometry(0, 0, 400, gallery->heightForWidth(400));
    window.resize(420, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    _GalleryThumbnail* tile = gallery->tiles()[0];
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(tile, &enter);
    QVERIFY(tile->hovered());
    QTRY_COMPARE(tile->hoverLevel(), 1.0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tile, &leave);
    QTRY_COMPARE(tile->hoverLevel(), 0.0);
  }

  void galleryAndSlideshowInLightAndDark() {
    const QString out = QDir::temp().filePath("hv_answer_images");
    QDir().mkpath(out);
    for (bool dark : {false, true}) {
      AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
      QWidget page;
      page.resize(640, 300);
      page.setAutoFillBackground(true);
      QPalette pal = page.palette();
      pal.setColor(QPalette::Window, AppTheme::bg(dark));
      page.setPalette(pal);
      auto* gallery = new _ImageGallery(images(5, 4), dark, &page, loader_.get());
      gallery->setGeometry(12, 12, 616, gallery->heightForWidth(616));
      page.show();
      QTRY_COMPARE(gallery->tiles()[0]->imageView()->status(), NetworkImageView::Status::Loaded);
      QTRY_COMPARE(gallery->tiles()[4]->imageView()->status(), NetworkImageView::Status::Failed);
      QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
      QApplication::sendEvent(gallery->tiles()[1], &enter);
      QTRY_COMPARE(gallery->tiles()[1]->hoverLevel(), 1.0);
      QVERIFY(page.grab().save(out + (dark ? "/gallery_dark.png" : "/gallery_light.png")));

      QWidget window;
      window.resize(800, 560);
      _ImageSlideshowDialog dialog(images(5), 2, &window, loader_.get());
      dialog.resize(800, 560);
      dialog.show();
      QTest::qWait(300);
      QVERIFY(dialog.grab().save(out + (dark ? "/slideshow_dark.png" : "/slideshow_light.png")));
    }
  }
};

HV_TEST_MAIN(TestImageGallery)
#include "test_image_gallery.moc"
