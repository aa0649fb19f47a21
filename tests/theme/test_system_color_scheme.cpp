#include "platform/preferences.h"
#include "platform/system_color_scheme.h"
#include "theme/app_theme.h"
#include "theme/app_theme_binding.h"
#include "theme/theme_cubit.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

// The settings interface of the desktop portal, answering "color-scheme" from a field.
class FakePortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
 public:
  QVariant scheme = 1u;

 public slots:
  QDBusVariant Read(const QString& ns, const QString& key) {
    if (ns == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme")) {
      // Read answers a variant inside a variant.
      return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
    }
    return QDBusVariant(QVariant());
  }

 signals:
  void SettingChanged(const QString& ns, const QString& key, const QDBusVariant& value);
};

}  // namespace

class SystemColorSchemeTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    if (!QDBusConnection::sessionBus().isConnected()) QSKIP("no session bus");
    // The portal lives on a second connection of this process, as a separate peer would.
    portalBus_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal")));
    QVERIFY(portalBus_->isConnected());
    if (!portalBus_->registerService(kService)) QSKIP("a desktop portal is already running on this bus");
    QVERIFY(portalBus_->registerObject(kPath, &portal_,
                                       QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
  }

  void cleanupTestCase() {
    if (portalBus_) {
      portalBus_->unregisterObject(kPath);
      portalBus_->unregisterService(kService);
      QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }
  }

  void readsThePortalsPreference_data() {
    QTest::addColumn<uint>("value");
    QTest::addColumn<bool>("fallbackDark");
    QTest::addColumn<bool>("dark");
    QTest::newRow("prefer dark") << 1u << false << true;
    QTest::newRow("prefer light") << 2u << true << false;
    QTest::newRow("no preference keeps the fallback (light)") << 0u << false << false;
    QTest::newRow("no preference keeps the fallback (dark)") << 0u << true << true;
  }
  void readsThePortalsPreference() {
    QFETCH(uint, value);
    QFETCH(bool, fallbackDark);
    QFETCH(bool, dark);
    portal_.scheme = value;
    SystemColorScheme scheme(QDBusConnection::sessionBus(), fallbackDark);
    QSignalSpy spy(&scheme, &SystemColorScheme::changed);
    scheme.refresh();
    QVERIFY(spy.wait(5000));
    QCOMPARE(scheme.isDark(), dark);
    QCOMPARE(scheme.preference(), static_cast<SystemColorScheme::Preference>(value));
  }

  void followsSettingChanged() {
    portal_.scheme = 2u;
    SystemColorScheme scheme(QDBusConnection::sessionBus(), false);
    QSignalSpy spy(&scheme, &SystemColorScheme::changed);
    scheme.refresh();
    QVERIFY(spy.wait(5000));
    QVERIFY(!scheme.isDark());
    emit portal_.SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                                QDBusVariant(1u));
    QVERIFY(spy.wait(5000));
    QVERIFY(scheme.isDark());
    // Other keys and malformed values are ignored: of the three signals below (delivered in
    // order), only the last one changes anything.
    const int before = spy.count();
    emit portal_.SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"),
                                QDBusVariant(2u));
    emit portal_.SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                                QDBusVariant(QStringLiteral("dark")));
    emit portal_.SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                                QDBusVariant(2u));
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.count(), before + 1);
    QVERIFY(!scheme.isDark());
  }

  // The whole way from the bus to the window: in "system" mode the app's look follows each
  // change of the desktop's scheme while it runs; a fixed mode ignores them.
  void theAppsLookFollowsTheDesktop_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QList<uint>>("sent");  // the values the portal sends, in turn
    QTest::addColumn<QList<bool>>("dark");  // the app's look after each
    QTest::newRow("system") << "system" << QList<uint>{1u, 2u, 1u} << QList<bool>{true, false, true};
    QTest::newRow("light stays light") << "light" << QList<uint>{1u, 2u} << QList<bool>{false, false};
    QTest::newRow("dark stays dark") << "dark" << QList<uint>{2u, 1u} << QList<bool>{true, true};
  }
  void theAppsLookFollowsTheDesktop() {
    QFETCH(QString, mode);
    QFETCH(QList<uint>, sent);
    QFETCH(QList<bool>, dark);
    portal_.scheme = 2u;
    SystemColorScheme scheme(QDBusConnection::sessionBus(), false);
    QSignalSpy changed(&scheme, &SystemColorScheme::changed);
    scheme.refresh();
    QVERIFY(changed.wait(5000));
    MemoryPreferences prefs;
    prefs.setString(ThemeCubit::kModeKey, mode);
    ThemeCubit theme(prefs, [&scheme] { return scheme.isDark(); });
    AppThemeBinding binding(theme, &scheme);
    for (int i = 0; i < sent.size(); ++i) {
      emit portal_.SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                                  QDBusVariant(sent[i]));
      QTRY_COMPARE(scheme.isDark(), sent[i] == 1u);
      QTRY_COMPARE(AppTheme::current().isDark, dark[i]);
    }
  }

  void withoutPortalTheFallbackHolds() {
    // A bus without the portal: the answer is an error and the fallback stays.
    SystemColorScheme scheme(QDBusConnection(QStringLiteral("not-connected")), true);
    scheme.refresh();
    scheme.readNow(100);
    QVERIFY(scheme.isDark());
    QVERIFY(!scheme.preference().has_value());
  }

 private:
  FakePortal portal_;
  std::unique_ptr<QDBusConnection> portalBus_;
};

HV_TEST_MAIN(SystemColorSchemeTest)
#include "test_system_color_scheme.moc"
