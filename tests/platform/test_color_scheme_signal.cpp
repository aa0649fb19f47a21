// The desktop's light/dark switch reaches a reader made in a process where nothing else
// touched D-Bus types first, as in the app (the theme tests' fake portal registers them
// before any reader exists, which once hid a reader that never subscribed). The portal
// here is a second connection that only sends raw messages.
#include "platform/system_color_scheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalConnection = QStringLiteral("raw-portal");

QDBusMessage settingChanged(uint scheme) {
  QDBusMessage signal =
      QDBusMessage::createSignal(kPortalPath, QStringLiteral("org.freedesktop.portal.Settings"), "SettingChanged");
  signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
         << QVariant::fromValue(QDBusVariant(scheme));
  return signal;
}

}  // namespace

class ColorSchemeSignalTest : public QObject {
  Q_OBJECT
 private slots:
  void aFreshReaderFollowsTheDesktop() {
    if (!QDBusConnection::sessionBus().isConnected()) QSKIP("no session bus");
    QDBusConnection portal = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kPortalConnection);
    QVERIFY(portal.isConnected());
    if (!portal.registerService(kPortalService)) QSKIP("a desktop portal is already running on this bus");

    // Made before any D-Bus value type is used in this process.
    SystemColorScheme scheme(QDBusConnection::sessionBus(), false);
    QSignalSpy changed(&scheme, &SystemColorScheme::changed);
    // A round trip on the reader's connection: its subscription, if any, has reached the bus.
    (void)QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));

    for (const uint value : {1u, 2u, 1u}) {
      QVERIFY(portal.send(settingChanged(value)));
      QTRY_COMPARE(static_cast<uint>(scheme.preference().value_or(SystemColorScheme::Preference::NoPreference)), value);
      QCOMPARE(scheme.isDark(), value == 1u);
    }
    QCOMPARE(changed.count(), 3);

    portal.unregisterService(kPortalService);
    QDBusConnection::disconnectFromBus(kPortalConnection);
  }
};

HV_TEST_GUILESS_MAIN(ColorSchemeSignalTest)
#include "test_color_scheme_signal.moc"
