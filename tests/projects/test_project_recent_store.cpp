// The recent-projects store over real preferences files, its forgiving reading of what
// is stored, and the change notifier's delivery after notify returns.
#include "platform/preferences.h"
#include "projects/project_change_notifier.h"
#include "projects/project_recent_store.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {
std::int64_t clockValue = 0;
std::int64_t fakeNow() { return clockValue; }
}  // namespace

class ProjectRecentStoreTest : public QObject {
  Q_OBJECT

 private slots:
  void roundTripThroughAPreferencesFile() {
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.conf");
    {
      QSettingsPreferences prefs(file);
      ProjectRecentStore store(&prefs, &fakeNow);
      QCOMPARE(store.lastOpened("p1"), std::int64_t(0));  // not loaded yet
      clockValue = 1000;
      store.markOpened("p1");
      clockValue = 2000;
      store.markOpened("p2");
      clockValue = 3000;
      store.markOpened("p1");
      QCOMPARE(prefs.getString(ProjectRecentStore::kPreferenceKey), std::optional<QString>(R"({"p1":3000,"p2":2000})"));
      prefs.sync();
    }
    QSettingsPreferences prefs(file);
    ProjectRecentStore reread(&prefs, &fakeNow);
    QCOMPARE(reread.lastOpened("p1"), std::int64_t(0));
    reread._ensureLoaded();
    QCOMPARE(reread.lastOpened("p1"), std::int64_t(3000));
    QCOMPARE(reread.lastOpened("p2"), std::int64_t(2000));
    QCOMPARE(reread.lastOpened("never"), std::int64_t(0));
  }

  void readsWhatIsStoredForgivingly_data() {
    QTest::addColumn<QString>("stored");  // "-" for absent
    QTest::addColumn<QString>("expected");
    QTest::newRow("absent") << "-"
                            << "";
    QTest::newRow("empty text") << ""
                                << "";
    QTest::newRow("fractions truncated toward zero") << R"({"a":1.9,"b":-2.7})"
                                                     << "a=1,b=-2";
    QTest::newRow("text members skipped") << R"({"a":"5","b":3,"c":null,"d":[1]})"
                                          << "b=3";
    QTest::newRow("not JSON") << "{oops"
                              << "";
    QTest::newRow("JSON but not an object") << "[1,2]"
                                            << "";
  }
  void readsWhatIsStoredForgivingly() {
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    MemoryPreferences prefs;
    if (stored != "-") prefs.setString(ProjectRecentStore::kPreferenceKey, stored);
    ProjectRecentStore store(&prefs);
    const auto& map = store._ensureLoaded();
    QStringList entries;
    for (auto it = map.cbegin(); it != map.cend(); ++it) entries << it.key() + "=" + QString::number(it.value());
    entries.sort();
    QCOMPARE(entries.join(","), expected);
  }

  void aCorruptValueIsOverwrittenByTheNextOpening() {
    MemoryPreferences prefs;
    prefs.setString(ProjectRecentStore::kPreferenceKey, "{oops");
    ProjectRecentStore store(&prefs, &fakeNow);
    clockValue = 5;
    store.markOpened("p");
    QCOMPARE(prefs.getString(ProjectRecentStore::kPreferenceKey), std::optional<QString>(R"({"p":5})"));
  }

  void notifierDeliversAfterNotifyReturnsInSubscriptionOrder() {
    auto& notifier = ProjectChangeNotifier::instance();
    QStringList heard;
    QObject context;
    connect(&notifier, &ProjectChangeNotifier::onChanged, &context, [&] { heard << "first"; });
    connect(&notifier, &ProjectChangeNotifier::onChanged, &context, [&] { heard << "second"; });
    QSignalSpy spy(&notifier, &ProjectChangeNotifier::onChanged);
    notifier.notify();
    QVERIFY(heard.isEmpty());
    QVERIFY(spy.wait(1000));
    QCOMPARE(heard, (QStringList{"first", "second"}));
  }

  void notifierWithNoListenerDoesNothing() {
    ProjectChangeNotifier::instance().notify();
    QCoreApplication::processEvents();
  }
};

HV_TEST_GUILESS_MAIN(ProjectRecentStoreTest)
#include "test_project_recent_store.moc"
