#include "fake_http_server.h"
#include "gallery.h"
#include "hv_ui_kit/hv_image_viewer.h"
#include "hv_ui_kit/hv_ui_renderer.h"
#include "platform/clock.h"
#include "shared/ui/network_image_loader.h"
#include "shared/ui/network_image_view.h"
#include "theme/app_theme.h"

#include <QBuffer>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

QByteArray picture(int width, int height, QColor from, QColor to) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, width, height);
  gradient.setColorAt(0, from);
  gradient.setColorAt(1, to);
  painter.fillRect(image.rect(), gradient);
  painter.setPen(QPen(Qt::white, 3));
  painter.drawEllipse(QPoint(width / 2, height / 2), width / 5, width / 5);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

/// A block that uses every kind of node, as a model might write it; images come from `base`.
Json sampleBlock(const QString& base) {
  QString text = QStringLiteral(R"({"__type":"hv_ui","widget":"column","gap":10,"children":[
    {"widget":"text","style":"headline","content":"Plan your trip"},
    {"widget":"row","wrap":true,"gap":6,"children":[{"widget":"badge","label":"New","color":"info"},
      {"widget":"badge","label":"Ready","color":"success"},{"widget":"badge","label":"Check","color":"warning"},
      {"widget":"badge","label":"Failed","color":"error"},{"widget":"badge","label":"Plain"}]},
    {"widget":"text","content":"Pick where you would like to go and how long you can stay; the answer adapts to your choices."},
    {"widget":"card","title":"Destination","children":[
      {"widget":"chip_group","id":"place","label":"Where to?","options":["Coast","Mountains","City","Lakes"],
       "multiSelect":false,"onSubmit":"send_template:Plan a trip to the {place}"}]},
    {"widget":"slider","id":"days","label":"Days","min":1,"max":14,"value":5,"step":1},
    {"widget":"divider"},
    {"widget":"chip_group","id":"extras","question":"Extras","options":["Hiking","Food","Museums"]},
    {"widget":"row","children":[{"widget":"text","style":"label","content":"Label text"},
      {"widget":"text","style":"caption","content":"A caption"},{"widget":"text","bold":true,"content":"Bold body"}]},
    {"widget":"spacer","height":4},
    {"widget":"image_grid","tileSize":120,"aspect":1.3,"images":[{"url":"@/A","caption":"Harbour at dusk"},{"url":"@/B"},
      {"url":"@/C","caption":"Ridge trail"},{"url":"@/MISSING"}]},
    {"widget":"image","url":"@/D","caption":"The old town","height":120,"fit":"cover"},
    {"widget":"button_row","wrap":true,"children":[{"widget":"button","label":"Plan it","action":"send_template:Plan {days} days"},
      {"widget":"button","label":"Later","variant":"secondary","action":"dismiss"},
      {"widget":"button","label":"Delete","variant":"danger"}]},
    {"widget":"Table"}
  ]})");
  text.replace(QStringLiteral("@"), base);
  return json::parse(text.toUtf8());
}

}  // namespace

class TestHvUiGallery : public QObject {
  Q_OBJECT
 private slots:
  void renders_data() { addLightAndDarkRows(); }
  void renders();
};

void TestHvUiGallery::renders() {
  QFETCH(bool, dark);
  AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
  FakeHttpServer server;
  QVERIFY(server.listen());
  server.canned("GET", "/A",
                FakeResponse::text(200, picture(300, 200, QColor(30, 80, 160), QColor(240, 160, 60)), "image/png"));
  server.canned("GET", "/B",
                FakeResponse::text(200, picture(200, 300, QColor(40, 140, 90), QColor(220, 230, 120)), "image/png"));
  server.canned("GET", "/C",
                FakeResponse::text(200, picture(300, 300, QColor(120, 60, 150), QColor(250, 120, 140)), "image/png"));
  server.canned("GET", "/D",
                FakeResponse::text(200, picture(600, 240, QColor(20, 40, 60), QColor(90, 170, 200)), "image/png"));

  NetworkImageLoader loader;
  ManualClock clock;
  const QString brightness = dark ? QStringLiteral("dark") : QStringLiteral("light");

  QWidget host;
  host.setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(&host);
  layout->setContentsMargins(20, 20, 20, 20);
  auto* renderer = new HvUiRenderer(HvUiRendererState::create(sampleBlock(server.baseUrl())), &host,
                                    {.clock = &clock, .images = &loader});
  layout->addWidget(renderer);
  layout->addStretch(1);
  host.resize(560, 1000);
  host.show();
  QVERIFY(QTest::qWaitForWindowExposed(&host));

  const auto images = host.findChildren<NetworkImageView*>();
  QCOMPARE(images.size(), 5);
  const auto settled = [&] {
    for (auto* image : images) {
      if (image->status() == NetworkImageView::Status::Loading) return false;
    }
    return true;
  };
  QTRY_VERIFY(settled());
  int loaded = 0;
  for (auto* image : images) loaded += image->status() == NetworkImageView::Status::Loaded ? 1 : 0;
  QCOMPARE(loaded, 4);  // the missing one shows its broken look

  // Pick a place and two grid tiles so the selected looks show too.
  host.findChildren<QPushButton*>("hvUiChip")[1]->click();
  const auto tiles = host.findChildren<QWidget*>("hvUiGridTile");
  QTest::mousePress(tiles[0], Qt::LeftButton);
  clock.advance(500);
  QTest::mouseRelease(tiles[0], Qt::LeftButton);
  QTest::mouseClick(tiles[2], Qt::LeftButton);
  QTest::qWait(200);  // the frame and mark fades
  QVERIFY(saveRender(&host, QStringLiteral("hv-ui-kit"), QStringLiteral("block-") + brightness));

  // The viewer over the window, on the captioned third image.
  host.findChildren<QPushButton*>("hvUiCancelSelection").front()->click();
  QTest::mouseClick(tiles[2], Qt::LeftButton);
  auto* viewer = host.findChild<HvImageViewer*>();
  QVERIFY(viewer);
  QTest::qWait(300);  // fade in
  QVERIFY(saveRender(&host, QStringLiteral("hv-ui-kit"), QStringLiteral("viewer-") + brightness));
}

HV_TEST_MAIN(TestHvUiGallery)
#include "test_hv_ui_gallery.moc"
