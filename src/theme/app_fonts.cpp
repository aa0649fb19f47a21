#include "theme/app_fonts.h"

#include "core/log.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>

namespace hv {

namespace {
const QString kUi = QStringLiteral("Geist");
const QString kMono = QStringLiteral("JetBrains Mono");
const QString kSerif = QStringLiteral("Source Serif 4");

struct Resolved {
  bool loaded = false;
  QString ui = kUi, mono = kMono, serif = kSerif;
};

Resolved& resolved() {
  static Resolved r;
  return r;
}

const Resolved& ensureLoaded() {
  if (!resolved().loaded && qGuiApp) AppFonts::load();
  return resolved();
}
}  // namespace

QStringList AppFonts::load() {
  QStringList missing;
  Resolved& r = resolved();
  if (r.loaded || !qGuiApp) return missing;
  r.loaded = true;
  const QDir dir(QStringLiteral(":/fonts"));
  const QStringList files = dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files, QDir::Name);
  for (const QString& file : files) {
    if (QFontDatabase::addApplicationFont(dir.filePath(file)) < 0) hvLog("Fonts") << "could not register " << file;
  }
  const auto pick = [&missing](const QString& family, const QString& fallback) {
    if (hasFamily(family)) return family;
    missing << family;
    return fallback;
  };
  r.ui = pick(kUi, QStringLiteral("sans-serif"));
  r.mono = pick(kMono, QStringLiteral("monospace"));
  r.serif = pick(kSerif, QStringLiteral("serif"));
  if (!missing.isEmpty()) hvLog("Fonts") << "not available, using fallbacks: " << missing.join(QStringLiteral(", "));
  return missing;
}

bool AppFonts::hasFamily(const QString& family) { return QFontDatabase::families().contains(family); }

QString AppFonts::uiFamily() { return ensureLoaded().ui; }
QString AppFonts::monoFamily() { return ensureLoaded().mono; }
QString AppFonts::serifFamily() { return ensureLoaded().serif; }

}  // namespace hv
