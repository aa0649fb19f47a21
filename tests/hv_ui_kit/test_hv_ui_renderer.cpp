#include "hv_ui_kit/hv_image_viewer.h"
#include "hv_ui_kit/hv_ui_image_grid.h"
#include "hv_ui_kit/hv_ui_renderer.h"
#include "platform/clock.h"
#include "shared/ui/network_image_loader.h"
#include "theme/app_theme.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <set>

#include "test_main.h"

using namespace hv;

namespace {

/// A renderer on its own state, shown at a fixed width, with a manual clock and a loader
/// whose images never arrive (nothing listens on port 1).
struct Block {
  explicit Block(const Json& json, std::shared_ptr<HvUiRendererState> reuse = {})
      : state(reuse ? reuse : HvUiRendererState::create(json)),
        renderer(std::make_unique<HvUiRenderer>(state, nullptr, HvUiRendererDeps{.clock = &clock, .images = &loader})),
        sent(renderer.get(), &HvUiRenderer::sendRequested),
        viewers(renderer.get(), &HvUiRenderer::viewerOpened) {
    renderer->resize(640, 480);
    renderer->show();
  }
  template <typename T = QWidget>
  QList<T*> all(const char* name) const {
    return renderer->findChildren<T*>(QString::fromLatin1(name));
  }
  template <typename T = QWidget>
  T* one(const char* name) const {
    const auto found = all<T>(name);
    return found.size() == 1 ? found.front() : nullptr;
  }
  [[nodiscard]] QStringList sentTexts() const {
    QStringList out;
    for (const auto& args : sent) out << args.at(0).toString();
    return out;
  }
  [[nodiscard]] HvImageViewer* lastViewer() const {
    return viewers.isEmpty() ? nullptr : viewers.last().at(0).value<HvImageViewer*>();
  }

  ManualClock clock;
  NetworkImageLoader loader;
  std::shared_ptr<HvUiRendererState> state;
  std::unique_ptr<HvUiRenderer> renderer;
  QSignalSpy sent;
  QSignalSpy viewers;
};

Json grid(int count, const std::set<int>& captioned) {
  Json images = Json::array();
  for (int i = 0; i < count; ++i) {
    Json image = {{"url", "http://127.0.0.1:1/" + std::to_string(i) + ".png"}};
    if (captioned.contains(i)) image["caption"] = "Photo " + std::to_string(i + 1);
    images.push_back(image);
  }
  return {{"widget", "image_grid"}, {"images", images}, {"tileSize", 100}};
}

void longPress(QWidget* tile, ManualClock& clock) {
  QTest::mousePress(tile, Qt::LeftButton);
  clock.advance(HvUiImageGrid::kLongPressMs);
  QTest::mouseRelease(tile, Qt::LeftButton);
}

}  // namespace

class TestHvUiRenderer : public QObject {
  Q_OBJECT
 private slots:
  void dismissedBlockStaysHiddenAcrossRebuilds();
  void sendLeavesBlockUsable();
  void controlsWithOneIdStayInStep();
  void steppedSliderStoresRoundedPositions();
  void sliderOutsideRangeKeepsUnclampedValue();
  void askAboutSelectedTiles();
  void longPressThenTapEndsSelection();
  void confirmButton_data();
  void confirmButton();
  void confirmStaysPutWhenItsStateChanges_data();
  void confirmStaysPutWhenItsStateChanges();
  void imageWithActionOpensNoViewer();
  void viewerFollowsThePageInView();
  void viewerWithOneImage();
};

void TestHvUiRenderer::dismissedBlockStaysHiddenAcrossRebuilds() {
  const Json json = {
      {"widget", "column"},
      {"children", {{{"widget", "text"}, {"content", "Pick"}}, {{"widget", "button"}, {"label", "Close"}}}}};
  auto first = std::make_unique<Block>(json);
  QVERIFY(first->renderer->sizeHint().height() > 0);
  first->one<QPushButton>("hvUiButton")->click();  // no action: dismiss
  QVERIFY(first->state->dismissed());
  QCOMPARE(first->renderer->sizeHint(), QSize(0, 0));
  QVERIFY(first->sent.isEmpty());

  // The transcript row is rebuilt: a new renderer on the kept state draws nothing.
  Block again(json, first->state);
  QVERIFY(again.all("hvUiButton").isEmpty());
  QCOMPARE(again.renderer->sizeHint(), QSize(0, 0));
}

void TestHvUiRenderer::sendLeavesBlockUsable() {
  Block block(Json{{"widget", "column"},
                   {"children",
                    {{{"widget", "slider"}, {"id", "n"}, {"value", 4}},
                     {{"widget", "button"}, {"label", "Go"}, {"action", "send_template:n={n}"}}}}});
  auto* button = block.one<QPushButton>("hvUiButton");
  QVERIFY(button);
  button->click();
  button->click();
  QCOMPARE(block.sentTexts(), (QStringList{"n=4", "n=4"}));
  QVERIFY(!block.state->dismissed());
  QVERIFY(block.one<QSlider>("hvUiSlider")->isEnabled());
}

void TestHvUiRenderer::controlsWithOneIdStayInStep() {
  Block block(Json{{"widget", "column"},
                   {"children",
                    {{{"widget", "slider"}, {"label", "A"}, {"min", 0}, {"max", 10}, {"step", 1}, {"value", 2}},
                     {{"widget", "slider"}, {"label", "B"}, {"min", 0}, {"max", 10}, {"step", 1}, {"value", 2}},
                     {{"widget", "chip_group"}, {"id", "c"}, {"options", {"x", "y"}}},
                     {{"widget", "chip_group"}, {"id", "c"}, {"options", {"x", "y"}}}}}});
  const auto sliders = block.all<QSlider>("hvUiSlider");
  QCOMPARE(sliders.size(), 2);
  sliders[0]->setValue(7);
  QCOMPARE(sliders[1]->value(), 7);
  QCOMPARE(block.state->formState().value("slider"), std::optional<QString>("7"));
  QStringList labels;
  for (auto* label : block.renderer->findChildren<QLabel*>()) {
    if (label->text().contains(QLatin1Char(':'))) labels << label->text();
  }
  QCOMPARE(labels, (QStringList{"A: 7", "B: 7"}));

  const auto chips = block.all<QPushButton>("hvUiChip");
  QCOMPARE(chips.size(), 4);
  chips[1]->click();  // "y" of the first group
  QVERIFY(chips[3]->isChecked());
  QVERIFY(!chips[2]->isChecked());
  chips[2]->click();  // "x" of the second group
  QVERIFY(chips[0]->isChecked());
  QCOMPARE(block.state->formState().value("c"), std::optional<QString>("y, x"));
}

void TestHvUiRenderer::steppedSliderStoresRoundedPositions() {
  Block block(Json{{"widget", "slider"}, {"id", "s"}, {"min", 0}, {"max", 10}, {"step", 3}, {"value", 0}});
  auto* slider = block.one<QSlider>("hvUiSlider");
  QCOMPARE(slider->maximum() - slider->minimum(), 3);  // three divisions
  QStringList stored;
  for (int tick = slider->minimum(); tick <= slider->maximum(); ++tick) {
    slider->setValue(tick);
    stored << block.state->formState().value("s").value_or("?");
  }
  QCOMPARE(stored, (QStringList{"0", "3", "7", "10"}));
}

void TestHvUiRenderer::sliderOutsideRangeKeepsUnclampedValue() {
  Block block(Json{{"widget", "column"},
                   {"children",
                    {{{"widget", "slider"}, {"id", "hi"}, {"label", "Hi"}, {"min", 0}, {"max", 10}, {"value", 14.6}},
                     {{"widget", "slider"}, {"id", "bad"}, {"min", 5}, {"max", 1}}}}});
  const auto sliders = block.all<QSlider>("hvUiSlider");
  QCOMPARE(sliders[0]->value(), sliders[0]->maximum());
  QCOMPARE(block.state->formState().value("hi"), std::optional<QString>("15"));
  // Min above max: drawn, but not movable; the block stays usable.
  QVERIFY(!sliders[1]->isEnabled());
  QCOMPARE(block.state->formState().value("bad"), std::optional<QString>("50"));
}

void TestHvUiRenderer::askAboutSelectedTiles() {
  Block block(grid(3, {0}));
  const auto tiles = block.all("hvUiGridTile");
  QCOMPARE(tiles.size(), 3);
  longPress(tiles[2], block.clock);
  QVERIFY(block.viewers.isEmpty());
  QTest::mouseClick(tiles[0], Qt::LeftButton);
  QVERIFY(block.viewers.isEmpty());
  QCOMPARE(block.one<QLabel>("hvUiSelectionCount")->text(), QStringLiteral("2 selected"));
  block.one<QPushButton>("hvUiAskSelected")->click();
  QCOMPARE(block.sentTexts(), QStringList{"Tell me more about: Image 3, Photo 1"});
  QVERIFY(!block.one("hvUiSelectionBar")->isVisible());

  // Outside selection mode a tap opens the viewer at that tile.
  QTest::mouseClick(tiles[1], Qt::LeftButton);
  QCOMPARE(block.viewers.size(), 1);
  QCOMPARE(block.lastViewer()->currentIndex(), 1);
  QCOMPARE(block.lastViewer()->count(), 3);
}

void TestHvUiRenderer::longPressThenTapEndsSelection() {
  Block block(grid(2, {}));
  const auto tiles = block.all("hvUiGridTile");
  longPress(tiles[0], block.clock);
  QVERIFY(block.one("hvUiSelectionBar")->isVisible());
  QTest::mouseClick(tiles[0], Qt::LeftButton);
  QVERIFY(!block.one("hvUiSelectionBar")->isVisible());
  // A press shorter than the long-press time is a tap.
  QTest::mousePress(tiles[1], Qt::LeftButton);
  block.clock.advance(HvUiImageGrid::kLongPressMs - 1);
  QTest::mouseRelease(tiles[1], Qt::LeftButton);
  QCOMPARE(block.viewers.size(), 1);
  block.one<QPushButton>("hvUiCancelSelection")->click();
  QVERIFY(block.sent.isEmpty());
}

void TestHvUiRenderer::confirmButton_data() {
  QTest::addColumn<bool>("multiSelect");
  QTest::addColumn<bool>("withSubmit");
  QTest::addColumn<bool>("shown");
  QTest::newRow("single with onSubmit") << false << true << true;
  QTest::newRow("single without onSubmit") << false << false << false;
  QTest::newRow("multi with onSubmit") << true << true << false;
}

void TestHvUiRenderer::confirmButton() {
  QFETCH(bool, multiSelect);
  QFETCH(bool, withSubmit);
  QFETCH(bool, shown);
  Json chips = {{"widget", "chip_group"}, {"id", "pick"}, {"options", {"Red", "Blue"}}, {"multiSelect", multiSelect}};
  if (withSubmit) chips["onSubmit"] = "send_template:I pick {pick}";
  Block block(chips);
  auto* confirm = block.one<QPushButton>("hvUiConfirm");
  QCOMPARE(confirm != nullptr, shown);
  if (confirm) QVERIFY(!confirm->isEnabled());
  const auto options = block.all<QPushButton>("hvUiChip");
  options[1]->click();
  options[1]->click();  // a selected single-select chip stays selected; multi-select toggles off
  QCOMPARE(options[1]->isChecked(), !multiSelect);
  QCOMPARE(block.state->formState().value("pick"), std::optional<QString>(multiSelect ? "" : "Blue"));
  QVERIFY(block.sent.isEmpty());
  if (confirm) {
    QVERIFY(confirm->isEnabled());
    confirm->click();
    QCOMPARE(block.sentTexts(), QStringList{"I pick Blue"});
  }
}

// Picking a chip enables Confirm and clicking it focuses it: neither moves nor resizes it,
// nor the chips (a chip shows its selection by its fill).
void TestHvUiRenderer::confirmStaysPutWhenItsStateChanges_data() {
  QTest::addColumn<bool>("dark");
  QTest::newRow("light") << false;
  QTest::newRow("dark") << true;
}

void TestHvUiRenderer::confirmStaysPutWhenItsStateChanges() {
  QFETCH(bool, dark);
  AppTheme::apply(AppTheme::build(dark));
  Block block(Json{{"widget", "chip_group"},
                   {"id", "pick"},
                   {"options", {"Weekly", "Monthly", "Quarterly", "Yearly", "Never"}},
                   {"multiSelect", false},
                   {"onSubmit", "send_template:Every {pick}"}});
  QVERIFY(QTest::qWaitForWindowExposed(block.renderer.get()));
  auto* confirm = block.one<QPushButton>("hvUiConfirm");
  QVERIFY(confirm);
  const auto chips = block.all<QPushButton>("hvUiChip");
  auto placeOf = [&](QWidget* w) { return QRect(w->mapTo(block.renderer.get(), QPoint(0, 0)), w->size()); };
  auto settle = [] {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  };
  settle();
  const QRect before = placeOf(confirm);
  QList<QRect> chipsBefore;
  for (QPushButton* chip : chips) chipsBefore << placeOf(chip);
  QTest::mouseClick(chips[2], Qt::LeftButton);
  settle();
  QVERIFY(chips[2]->isChecked());
  QVERIFY(confirm->isEnabled());
  QCOMPARE(placeOf(confirm), before);
  for (int i = 0; i < chips.size(); ++i) QCOMPARE(placeOf(chips[i]), chipsBefore[i]);
  // Clicked, it takes the focus (the send itself leaves the block as it is).
  confirm->setFocus(Qt::MouseFocusReason);
  settle();
  QVERIFY(confirm->hasFocus());
  QCOMPARE(placeOf(confirm), before);
  QCOMPARE(confirm->sizeHint().width(), before.width());
  AppTheme::apply(AppTheme::build(false));
}

void TestHvUiRenderer::imageWithActionOpensNoViewer() {
  Block block(Json{{"widget", "column"},
                   {"children",
                    {{{"widget", "image"}, {"url", "http://127.0.0.1:1/a.png"}, {"action", "send:About a"}},
                     {{"widget", "image"}, {"url", "http://127.0.0.1:1/b.png"}, {"caption", "B"}}}}});
  const auto images = block.all("hvUiImage");
  QCOMPARE(images.size(), 2);
  QTest::mouseClick(images[0], Qt::LeftButton);
  QCOMPARE(block.sentTexts(), QStringList{"About a"});
  QVERIFY(block.viewers.isEmpty());
  QTest::keyClick(images[1], Qt::Key_Return);
  QCOMPARE(block.viewers.size(), 1);
  QCOMPARE(block.lastViewer()->count(), 1);
}

void TestHvUiRenderer::viewerFollowsThePageInView() {
  Block block(grid(5, {0, 2}));
  QTest::mouseClick(block.all("hvUiGridTile")[2], Qt::LeftButton);
  HvImageViewer* viewer = block.lastViewer();
  QVERIFY(viewer);
  const auto text = [viewer](const char* name) { return viewer->findChild<QLabel*>(QString::fromLatin1(name)); };
  QCOMPARE(text("hvViewerCounter")->text(), QStringLiteral("3 / 5"));
  QVERIFY(text("hvViewerCounter")->isVisible());
  QVERIFY(viewer->findChild<QWidget*>("hvViewerDots")->isVisible());
  QCOMPARE(text("hvViewerCaption")->text(), QStringLiteral("Photo 3"));

  QTest::keyClick(viewer, Qt::Key_Right);
  QCOMPARE(viewer->currentIndex(), 3);
  QCOMPARE(text("hvViewerCounter")->text(), QStringLiteral("4 / 5"));
  QVERIFY(!text("hvViewerCaption")->isVisible());
  QSignalSpy closed(viewer, &HvImageViewer::closed);
  viewer->findChild<QAbstractButton*>("hvViewerAsk")->click();
  QCOMPARE(block.sentTexts(), QStringList{"Tell me more about: this image"});
  QCOMPARE(closed.count(), 1);

  QTest::mouseClick(block.all("hvUiGridTile")[2], Qt::LeftButton);
  HvImageViewer* second = block.lastViewer();
  QCOMPARE(second->currentIndex(), 2);  // nothing survives between openings
  QTest::keyClick(second, Qt::Key_Left);
  QTest::keyClick(second, Qt::Key_Left);
  QTest::keyClick(second, Qt::Key_Left);  // stops at the first
  QCOMPARE(second->currentIndex(), 0);
  second->askAboutCurrent();
  QCOMPARE(block.sentTexts().last(), QStringLiteral("Tell me more about: Photo 1"));
}

void TestHvUiRenderer::viewerWithOneImage() {
  Block block(Json{{"widget", "image"}, {"url", "http://127.0.0.1:1/a.png"}});
  QTest::mouseClick(block.one("hvUiImage"), Qt::LeftButton);
  HvImageViewer* viewer = block.lastViewer();
  QVERIFY(viewer);
  QVERIFY(!viewer->findChild<QLabel*>("hvViewerCounter")->isVisible());
  QVERIFY(!viewer->findChild<QWidget*>("hvViewerDots")->isVisible());
  QVERIFY(viewer->findChild<QWidget*>("hvViewerAsk")->isVisible());
  QSignalSpy closed(viewer, &HvImageViewer::closed);
  QTest::keyClick(viewer, Qt::Key_Escape);
  QCOMPARE(closed.count(), 1);
  QVERIFY(block.sent.isEmpty());
}

HV_TEST_MAIN(TestHvUiRenderer)
#include "test_hv_ui_renderer.moc"
