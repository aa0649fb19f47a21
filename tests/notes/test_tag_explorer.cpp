// The tag cloud, tag chips and tag explorer: each tag's own colour, the first 20 tags of
// the cloud, the explorer's sections in the service's order (an unknown type, an entry
// without a label), its height limits, and a press on a chip that opens it.
#include "api/vi_ro_zedi.h"
#include "async_test.h"
#include "fake_backend.h"
#include "notes/tags_cubit.h"
#include "notes/ui/tag_explorer_overlay.h"
#include "notes/ui/tag_widgets.h"
#include "test_gate.h"

#include <qcoro/qcorosignal.h>
#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

TagEntry tagEntry(const QString& id, std::optional<QString> label) {
  TagEntry e;
  e.entityId = id;
  e.entityLabel = std::move(label);
  return e;
}

QList<TagSummary> manyTags(int n) {
  QList<TagSummary> out;
  for (int i = 0; i < n; ++i) {
    TagSummary t;
    t.name = QStringLiteral("t%1").arg(i);
    t.count = n - i;
    out << t;
  }
  return out;
}

TagsCubit::FetchByTag fixedContents(TagContents contents) {
  return [contents](QString) -> QCoro::Task<TagContents> { co_return contents; };
}

}  // namespace

class TagExplorerTest : public QObject {
  Q_OBJECT

 private slots:
  void tagColor_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QRgb>("color");
    QTest::newRow("abc: 294 mod 10 = 4") << "abc" << QRgb(0xFF9C27B0);
    QTest::newRow("cab: same sum") << "cab" << QRgb(0xFF9C27B0);
    QTest::newRow("empty: 0") << "" << QRgb(0xFF5B8DEF);
    QTest::newRow("a: 97 -> 7") << "a" << QRgb(0xFFFF5722);
    QTest::newRow("b: 98 -> 8") << "b" << QRgb(0xFF607D8B);
    QTest::newRow("c: 99 -> 9") << "c" << QRgb(0xFF795548);
  }
  void tagColor() {
    QFETCH(QString, tag);
    QFETCH(QRgb, color);
    QCOMPARE(_tagColor(tag).rgba(), color);
  }

  void cloudShowsTheFirstTwenty_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("shown");
    QTest::newRow("25") << 25 << 20;
    QTest::newRow("3") << 3 << 3;
    QTest::newRow("0") << 0 << 0;
  }
  void cloudShowsTheFirstTwenty() {
    QFETCH(int, count);
    QFETCH(int, shown);
    TagsCubit tags([count]() -> QCoro::Task<QList<TagSummary>> { co_return manyTags(count); });
    TagCloudPanel panel(&tags);
    await(tags.load());
    QStringList expected;
    for (int i = 0; i < shown; ++i) expected << QStringLiteral("t%1").arg(i);
    QCOMPARE(panel.shownTags(), expected);
    QCOMPARE(panel.refreshButton()->isVisibleTo(&panel), shown > 0);
  }

  void refreshShowsTheSpinnerUntilTheAnswer() {
    TestGate gate;
    bool wait = false;
    TagsCubit tags([&]() -> QCoro::Task<QList<TagSummary>> {
      if (wait) {
        const bool ok = co_await qCoro(&gate, &TestGate::opened);
        Q_UNUSED(ok);
      }
      co_return manyTags(2);
    });
    TagCloudPanel panel(&tags);
    await(tags.load());
    QVERIFY(!panel.showsSpinner());
    wait = true;
    panel.refreshButton()->click();
    QVERIFY(panel.showsSpinner());
    QVERIFY(panel.shownTags().isEmpty() || !panel.refreshButton()->isVisibleTo(&panel));
    gate.open();
    QTRY_VERIFY(!panel.showsSpinner());
    QCOMPARE(panel.shownTags().size(), 2);
  }

  void aFailedCloudShowsNothing() {
    TagsCubit tags([]() -> QCoro::Task<QList<TagSummary>> { throw std::runtime_error("down"); });
    TagCloudPanel panel(&tags);
    await(tags.load());
    QVERIFY(std::holds_alternative<TagsError>(tags.state()));
    QVERIFY(panel.shownTags().isEmpty());
    QVERIFY(!panel.refreshButton()->isVisibleTo(&panel));
  }

  void overTheBackendTheLoadWaitsForTheToken() {
    FakeBackend server(std::nullopt);
    server.route("GET", "/api/v1/tags", [](const FakeRequest&) {
      return FakeResponse::json(200, Json::array({Json{{"name", "x"}, {"count", 1}}}));
    });
    TagsCubit tags;
    await(tags.load());
    QVERIFY(std::holds_alternative<TagsInitial>(tags.state()));
    QCOMPARE(server.requests().size(), 0);
    ViRoZedi::setToken(QStringLiteral("tags-token"));
    QTRY_VERIFY(std::holds_alternative<TagsLoaded>(tags.state()));
    QCOMPARE(server.requests().first().header("Authorization"), QByteArray("Bearer tags-token"));
  }

  void explorerSections() {
    TagsCubit tags({}, fixedContents({{QStringLiteral("plan"), {tagEntry("p1", QStringLiteral("Checkout"))}},
                                      {QStringLiteral("task"), {tagEntry("t9", std::nullopt)}},
                                      {QStringLiteral("progresslog"), {tagEntry("l1", QStringLiteral("Log"))}}}));
    QWidget window;
    window.resize(900, 700);
    TagExplorerOverlay sheet(QStringLiteral("release"), &tags, false, &window);
    QTRY_VERIFY(!sheet.isLoading());
    QCOMPARE(sheet.bodyKind(), QStringLiteral("list"));
    QCOMPARE(sheet.headings(), (QStringList{"Plans", "task", "Progress Logs"}));
    // An entry without a label shows its id twice.
    QCOMPARE(sheet.entryLines(), (QStringList{"Checkout|p1", "t9|t9", "Log|l1"}));
  }

  void explorerWithoutEntries_data() {
    QTest::addColumn<bool>("fails");
    QTest::newRow("empty answer") << false;
    QTest::newRow("failed fetch") << true;
  }
  void explorerWithoutEntries() {
    QFETCH(bool, fails);
    TagsCubit::FetchByTag fetch = fixedContents({});
    if (fails) fetch = [](QString) -> QCoro::Task<TagContents> { throw std::runtime_error("503"); };
    TagsCubit tags({}, fetch);
    TagExplorerOverlay sheet(QStringLiteral("none"), &tags, true);
    QTRY_VERIFY(!sheet.isLoading());
    QCOMPARE(sheet.bodyKind(), QStringLiteral("empty"));
    QVERIFY(std::holds_alternative<TagsInitial>(tags.state()));  // getByTag leaves the state alone
  }

  void explorerHeightIsHeld_data() {
    QTest::addColumn<double>("asked");
    QTest::addColumn<double>("held");
    QTest::newRow("too small") << 0.1 << 0.30;
    QTest::newRow("inside") << 0.7 << 0.7;
    QTest::newRow("too big") << 1.0 << 0.90;
  }
  void explorerHeightIsHeld() {
    QFETCH(double, asked);
    QFETCH(double, held);
    TagsCubit tags({}, fixedContents({}));
    QWidget window;
    window.resize(800, 1000);
    TagExplorerOverlay sheet(QStringLiteral("x"), &tags, false, &window);
    QCOMPARE(sheet.heightFactor(), 0.55);
    sheet.setHeightFactor(asked);
    QCOMPARE(sheet.heightFactor(), held);
  }

  // A press on a tag chip opens the explorer with the container provided above it.
  void aChipOpensTheExplorer() {
    int asked = 0;
    TagsCubit tags({}, [&asked](QString name) -> QCoro::Task<TagContents> {
      ++asked;
      co_return TagContents{{QStringLiteral("note"), {tagEntry("n1", name)}}};
    });
    QWidget window;
    window.resize(900, 700);
    TagsCubit::provide(&window, &tags);
    auto* col = new QVBoxLayout(&window);
    auto* chip = new TagChip(QStringLiteral("pricing"), {}, &window);
    col->addWidget(chip);
    window.show();
    chip->labelButton()->click();
    TagExplorerOverlay* sheet = nullptr;
    QTRY_VERIFY((sheet = window.findChild<TagExplorerOverlay*>()));
    QCOMPARE(sheet->tagName(), QStringLiteral("pricing"));
    QTRY_COMPARE(sheet->headings(), QStringList{"Notes"});
    QCOMPARE(asked, 1);
    sheet->reject();
    QVERIFY(!tags.isClosed());
  }
};

HV_TEST_MAIN(TagExplorerTest)
#include "test_tag_explorer.moc"
