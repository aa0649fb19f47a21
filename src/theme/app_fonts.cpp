#include "theme/app_fonts.h"

#include "core/log.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace hv {

namespace {
const QString kUi = QStringLiteral("Geist");
const QString kMono = QStringLiteral("JetBrains Mono");
const QString kSerif = QStringLiteral("Source Serif 4");
const QString kFontDir = QStringLiteral(":/fonts");

struct Resolved {
  bool loaded = false;
  QString ui = kUi, mono = kMono, serif = kSerif;
};

Resolved& resolved() {
  static Resolved r;
  return r;
}

/// The registration running on a worker, in two parts: the interface family, the rest.
struct Background {
  std::mutex mutex;
  std::condition_variable done;
  bool running = false;
  bool interfaceDone = false;
  bool allDone = false;
  QStringList failed;
};

Background& background() {
  static Background b;
  return b;
}

QStringList bundledFiles() {
  return QDir(kFontDir).entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files, QDir::Name);
}

bool isInterfaceFile(const QString& file) { return file.startsWith(QLatin1String("Geist")); }

/// Registers `files`; returns those that failed.
QStringList registerFiles(const QStringList& files) {
  QStringList failed;
  const QDir dir(kFontDir);
  for (const QString& file : files)
    if (QFontDatabase::addApplicationFont(dir.filePath(file)) < 0) failed << file;
  return failed;
}

/// Names the families once every file is registered: a missing one falls back.
QStringList resolveFamilies(const QStringList& failed) {
  for (const QString& file : failed) hvLog("Fonts") << "could not register " << file;
  QStringList missing;
  Resolved& r = resolved();
  const auto pick = [&missing](const QString& family, const QString& fallback) {
    if (AppFonts::hasFamily(family)) return family;
    missing << family;
    return fallback;
  };
  r.ui = pick(kUi, QStringLiteral("sans-serif"));
  r.mono = pick(kMono, QStringLiteral("monospace"));
  r.serif = pick(kSerif, QStringLiteral("serif"));
  if (!missing.isEmpty()) hvLog("Fonts") << "not available, using fallbacks: " << missing.join(QStringLiteral(", "));
  return missing;
}

void waitFor(bool Background::*flag) {
  Background& b = background();
  std::unique_lock lock(b.mutex);
  b.done.wait(lock, [&b, flag] { return !b.running || b.*flag; });
}

const Resolved& ensureLoaded() {
  if (!resolved().loaded && qGuiApp) AppFonts::load();
  return resolved();
}

/// A family's name without waiting for the worker: the bundled families are known by
/// their file names; anything else needs the registration to have ended.
QString familyOf(QString Resolved::*member, const char* filePrefix) {
  {
    Background& b = background();
    std::lock_guard lock(b.mutex);
    if (b.running && !b.allDone) {
      const QStringList files = bundledFiles();
      if (std::any_of(files.begin(), files.end(),
                      [filePrefix](const QString& f) { return f.startsWith(QLatin1String(filePrefix)); }))
        return resolved().*member;
    }
  }
  return ensureLoaded().*member;
}
}  // namespace

QStringList AppFonts::load() {
  Resolved& r = resolved();
  if (r.loaded || !qGuiApp) return {};
  QStringList failed;
  bool onWorker = false;
  {
    Background& b = background();
    std::unique_lock lock(b.mutex);
    onWorker = b.running;
    if (onWorker) {
      b.done.wait(lock, [&b] { return b.allDone; });
      failed = b.failed;
    }
  }
  if (!onWorker) failed = registerFiles(bundledFiles());
  r.loaded = true;
  return resolveFamilies(failed);
}

void AppFonts::startLoading() {
  if (resolved().loaded || !qGuiApp) return;
  Background& b = background();
  {
    std::lock_guard lock(b.mutex);
    if (b.running) return;
    b.running = true;
  }
  QStringList interfaceFiles;
  QStringList others;
  for (const QString& file : bundledFiles()) (isInterfaceFile(file) ? interfaceFiles : others) << file;
  // A quit right after start must not tear the font database down under the worker.
  QObject::connect(qGuiApp, &QCoreApplication::aboutToQuit, [] { waitFor(&Background::allDone); });
  std::thread([interfaceFiles, others] {
    Background& b = background();
    QStringList failed = registerFiles(interfaceFiles);
    {
      std::lock_guard lock(b.mutex);
      b.interfaceDone = true;
    }
    b.done.notify_all();
    failed += registerFiles(others);
    {
      std::lock_guard lock(b.mutex);
      b.failed = failed;
      b.allDone = true;
    }
    b.done.notify_all();
  }).detach();
}

void AppFonts::waitForInterface() { waitFor(&Background::interfaceDone); }

void AppFonts::waitForAll() {
  waitFor(&Background::allDone);
  (void)ensureLoaded();
}

bool AppFonts::hasFamily(const QString& family) { return QFontDatabase::families().contains(family); }

QString AppFonts::uiFamily() { return familyOf(&Resolved::ui, "Geist"); }
QString AppFonts::monoFamily() { return familyOf(&Resolved::mono, "JetBrainsMono"); }
QString AppFonts::serifFamily() { return familyOf(&Resolved::serif, "SourceSerif4"); }

}  // namespace hv
