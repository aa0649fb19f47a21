// Reading listed LLM profiles, the per-provider model memory in the preferences, and
// the model search sheet (filtering, choosing, dismissing; rendered light and dark).
#include "async_test.h"
#include "gallery.h"
#include "platform/preferences.h"
#include "settings/llm_profile_entry.h"
#include "settings/ui/model_search_sheet.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTest>
#include <QToolButton>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

class LlmProfilesTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { AppFonts::load(); }

  void entryFromJson_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QStringList>("models");
    QTest::addColumn<bool>("masked");
    QTest::newRow("full") << R"({"provider":"p","displayName":"P AI","inferenceUrl":"u","maskedApiKey":"****1234",)"
                             R"("modelsList":["a","b"]})"
                          << "p"
                          << "P AI" << QStringList{"a", "b"} << true;
    QTest::newRow("display name falls back to the provider") << R"({"provider":"p"})"
                                                             << "p"
                                                             << "p" << QStringList{} << false;
    QTest::newRow("nothing") << "{}"
                             << ""
                             << "" << QStringList{} << false;
  }
  void entryFromJson() {
    QFETCH(QString, json);
    QFETCH(QString, provider);
    QFETCH(QString, displayName);
    QFETCH(QStringList, models);
    QFETCH(bool, masked);
    const LlmProfileEntry entry = LlmProfileEntry::fromJson(json::parse(json.toUtf8()));
    QCOMPARE(entry.provider, provider);
    QCOMPARE(entry.displayName, displayName);
    QCOMPARE(entry.modelsList, models);
    QCOMPARE(entry.maskedApiKey.has_value(), masked);
  }

  void wrongTypesFailTheRecord() {
    QVERIFY_THROWS_EXCEPTION(JsonFormatError, LlmProfileEntry::fromJson(json::parse(R"({"modelsList":"a"})")));
    QVERIFY_THROWS_EXCEPTION(JsonFormatError, LlmProfileEntry::fromJson(json::parse("[1]")));
  }

  void readModelByProvider_data() {
    QTest::addColumn<QString>("stored");  // "<absent>" for no key
    QTest::addColumn<QString>("expected");
    QTest::newRow("absent") << "<absent>"
                            << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("does not decode") << "{oops"
                                     << "";
    QTest::newRow("not an object") << R"(["a"])"
                                   << "";
    QTest::newRow("object") << R"({"p1":"m1","p2":"m2"})"
                            << "p1=m1;p2=m2";
    QTest::newRow("values turned into text") << R"({"p1":7,"p2":true})"
                                             << "p1=7;p2=true";
  }
  void readModelByProvider() {
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    MemoryPreferences prefs;
    if (stored != QLatin1String("<absent>")) prefs.setString("model_by_provider", stored);
    QStringList pairs;
    const QMap<QString, QString> map = hv::readModelByProvider(prefs);
    for (auto it = map.cbegin(); it != map.cend(); ++it) pairs << it.key() + "=" + it.value();
    QCOMPARE(pairs.join(";"), expected);
  }

  void rememberModelForProvider() {
    MemoryPreferences prefs;
    prefs.setString("model_by_provider", "{broken");
    hv::rememberModelForProvider(prefs, "p1", "m1");
    hv::rememberModelForProvider(prefs, "p2", "m2");
    hv::rememberModelForProvider(prefs, "p1", "m3");
    hv::rememberModelForProvider(prefs, "", "m9");
    hv::rememberModelForProvider(prefs, "p3", "");
    QCOMPARE(prefs.getString("model_by_provider").value_or(""), QStringLiteral(R"({"p1":"m3","p2":"m2"})"));
  }

  void sheetFiltersChoosesAndDismisses() {
    QWidget window;
    window.resize(700, 560);
    window.show();
    const QStringList models{"gpt-large", "gpt-small", "mix-7b", "mix-70b", "Coder-32B"};

    auto chosen = showModelSearch(&window, models, QStringLiteral("mix-7b"));
    auto* sheet = window.findChild<ModelSearchSheet*>();
    QVERIFY(sheet != nullptr);
    QAbstractItemModelTester sourceTester(sheet->source(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester filterTester(sheet->filtered(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(sheet->geometry(), window.rect());
    QCOMPARE(sheet->searchBox()->placeholderText(), QStringLiteral("Search 5 models"));
    QCOMPARE(sheet->list()->currentIndex().data().toString(), QStringLiteral("mix-7b"));
    QTest::keyClicks(sheet->searchBox(), QStringLiteral("CODER"));
    QCOMPARE(sheet->filtered()->rowCount(), 1);
    QTest::keyClicks(sheet->searchBox(), QStringLiteral("x"));
    QCOMPARE(sheet->filtered()->rowCount(), 0);
    QTest::keyClick(sheet->searchBox(), Qt::Key_Return);  // nothing to choose: stays open
    QVERIFY(sheet->isVisible());
    sheet->searchBox()->clear();
    QTest::keyClicks(sheet->searchBox(), QStringLiteral("mix"));
    QTest::keyClick(sheet->searchBox(), Qt::Key_Down);
    QTest::keyClick(sheet->searchBox(), Qt::Key_Return);
    QCOMPARE(await(std::move(chosen)).value_or(""), QStringLiteral("mix-70b"));
    QVERIFY(window.findChild<ModelSearchSheet*>() == nullptr || !window.findChild<ModelSearchSheet*>()->isVisible());

    // A click on the dimmed window dismisses.
    auto dismissed = showModelSearch(&window, models, QString());
    sheet = window.findChild<ModelSearchSheet*>();
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!await(std::move(dismissed)));

    // The close button dismisses; a row click chooses.
    auto closed = showModelSearch(&window, models, QString());
    window.findChild<ModelSearchSheet*>()->closeButton()->click();
    QVERIFY(!await(std::move(closed)));
  }

  void sheetEndsWithItsWindow() {
    auto* window = new QWidget;
    window->resize(500, 400);
    window->show();
    auto pending = showModelSearch(window, {"a"}, QString());
    delete window;
    QVERIFY(!await(std::move(pending)));
  }

  void renders_data() { addLightAndDarkRows(); }
  void renders() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(760, 520);
    window.show();
    QStringList models;
    for (const char* size : {"1b", "3b", "7b", "8b", "13b", "14b", "22b", "32b", "70b", "110b"})
      models << QStringLiteral("mix-%1").arg(QString::fromLatin1(size));
    auto pending = showModelSearch(&window, models, QStringLiteral("mix-13b"));
    auto* sheet = window.findChild<ModelSearchSheet*>();
    QCoreApplication::processEvents();
    QVERIFY(saveRender(&window, QStringLiteral("composer-gallery"),
                       QStringLiteral("model-search-") + (dark ? "dark" : "light")));
    sheet->finish(std::nullopt);
    QVERIFY(!await(std::move(pending)));
  }
};

HV_TEST_MAIN(LlmProfilesTest)
#include "test_llm_profiles.moc"
