#include "async_test.h"
#include "fixtures.h"
#include "platform/preferences.h"
#include "platform/secure_store.h"
#include "platform/standard_dirs.h"

#include <QFile>
#include <QTest>
#include <QUuid>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

class StoresTest : public QObject {
  Q_OBJECT
 private slots:
  void preferencesPersistUnderXdgConfig() {
    TempHome home;
    {
      QSettingsPreferences prefs;
      prefs.setString("selected_model", "m-1");
      prefs.setBool("sandboxMode", true);
      prefs.setStringList("notifications.mutedTypes", {"a", "b"});
      prefs.sync();
    }
    QVERIFY(QFile::exists(home.configHome() + "/halvenor/halvenor.conf"));
    QSettingsPreferences again;
    QCOMPARE(again.getString("selected_model").value_or(""), QStringLiteral("m-1"));
    QCOMPARE(again.getBool("sandboxMode"), std::optional<bool>(true));
    QCOMPARE(again.getStringList("notifications.mutedTypes").value_or(QStringList()), QStringList({"a", "b"}));
    QVERIFY(!again.getString("missing").has_value());
    again.remove("selected_model");
    QVERIFY(!again.contains("selected_model"));
  }

  void standardDirsFollowTheEnvironment() {
    TempHome home;
    QCOMPARE(StandardDirs::homeDir(), home.path());
    QCOMPARE(StandardDirs::appSupportDir(), home.dataHome() + "/halvenor");
    ScopedEnv emptyData("XDG_DATA_HOME", "");
    QCOMPARE(StandardDirs::dataHome(), home.path() + "/.local/share");
  }

  void memorySecureStoreRoundTrip() {
    MemorySecureStore store;
    await(store.write("k", "v"));
    QCOMPARE(await(store.read("k")).value_or(""), QStringLiteral("v"));
    await(store.remove("k"));
    QVERIFY(!await(store.read("k")).has_value());
    store.failAll = true;
    QVERIFY_THROWS_EXCEPTION(SecureStoreError, await(store.read("k")));
  }

  void keychainRoundTripThroughSecretService() {
    if (qEnvironmentVariable("HV_SECRET_SERVICE") != QLatin1String("1"))
      QSKIP("no Secret Service session (run through `make test`)");
    KeychainSecureStore store(QStringLiteral("halvenor-test"));
    const QString key = QStringLiteral("probe-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVERIFY(!await(store.read(key)).has_value());
    await(store.write(key, QStringLiteral("s3cr\u00e9t")));
    QCOMPARE(await(store.read(key)).value_or(""), QStringLiteral("s3cr\u00e9t"));
    await(store.remove(key));
    QVERIFY(!await(store.read(key)).has_value());
    await(store.remove(key));  // removing a missing key is fine
  }
};

HV_TEST_GUILESS_MAIN(StoresTest)
#include "test_stores.moc"
