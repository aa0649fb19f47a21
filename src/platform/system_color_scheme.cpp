#include "platform/system_color_scheme.h"

#include "core/log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPointer>

namespace hv {

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

std::optional<bool>& platformPaletteIsDark() {
  static std::optional<bool> dark;
  return dark;
}

bool isDarkPalette(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

QDBusMessage readMessage() {
  // "Read" rather than "ReadOne": every portal version answers it (the value comes
  // wrapped in one more variant, which take() unwraps).
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
  call << kNamespace << kKey;
  return call;
}

QVariant unwrap(QVariant value) {
  for (int i = 0; i < 3 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++i) {
    value = value.value<QDBusVariant>().variant();
  }
  return value;
}
}  // namespace

void SystemColorScheme::notePlatformPalette(const QPalette& palette) {
  if (!platformPaletteIsDark()) platformPaletteIsDark() = isDarkPalette(palette);
}

SystemColorScheme& SystemColorScheme::instance() {
  static SystemColorScheme* self = [] {
    if (qGuiApp) notePlatformPalette(QGuiApplication::palette());
    auto* s = new SystemColorScheme(QDBusConnection::sessionBus(), platformPaletteIsDark().value_or(false));
    s->refresh();
    return s;
  }();
  return *self;
}

SystemColorScheme::SystemColorScheme(const QDBusConnection& bus, bool fallbackIsDark, QObject* parent)
    : QObject(parent), bus_(bus), fallbackIsDark_(fallbackIsDark) {
  if (bus_.isConnected()) {
    // QtDBus finds the slot's parameter types by name, and a type is known by name only
    // once registered: without this the connection fails (silently) unless something
    // else in the process happened to register it first.
    qRegisterMetaType<QDBusVariant>();
    if (!bus_.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                      SLOT(onSettingChanged(QString, QString, QDBusVariant))))
      hvLog("SystemColorScheme") << "cannot follow the desktop's colour-scheme changes";
  }
}

bool SystemColorScheme::isDark() const {
  if (preference_ == Preference::PreferDark) return true;
  if (preference_ == Preference::PreferLight) return false;
  return fallbackIsDark_;
}

void SystemColorScheme::refresh() {
  if (!bus_.isConnected()) return;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(readMessage()), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *w;
    if (reply.isError()) {
      hvLog("SystemColorScheme") << "no colour-scheme from the desktop portal: " << reply.error().name();
      return;
    }
    take(reply.argumentAt(0));
  });
}

void SystemColorScheme::readNow(int timeoutMs) {
  if (!bus_.isConnected()) return;
  const QDBusMessage reply = bus_.call(readMessage(), QDBus::Block, timeoutMs);
  if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) take(reply.arguments().first());
}

void SystemColorScheme::onSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value) {
  if (ns == kNamespace && key == kKey) take(value.variant());
}

void SystemColorScheme::take(const QVariant& value) {
  const QVariant inner = unwrap(value);
  bool ok = false;
  const uint raw = inner.toUInt(&ok);
  if (!ok || raw > 2) {
    hvLog("SystemColorScheme") << "ignoring an unexpected colour-scheme value";
    return;
  }
  const bool wasDark = isDark();
  const auto before = preference_;
  preference_ = static_cast<Preference>(raw);
  if (before != preference_ || wasDark != isDark()) emit changed();
}

}  // namespace hv
