#include "services/linux_desktop_entry.h"

#include "config/env.h"
#include "core/log.h"
#include "platform/app_assets.h"
#include "services/install_root.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <unistd.h>

namespace hv {

namespace {

constexpr const char* kLinuxDesktopEntryTag = "DesktopEntry";

[[noreturn]] void fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

void makeFolder(const QString& folder) {
  if (!QDir().mkpath(folder)) fail(QStringLiteral("cannot create ") + folder);
}

/// Copies `source` over `target` unless the target already has the same size.
void installIcon(const QString& source, const QString& target) {
  const QFileInfo src(source);
  if (!src.exists()) return;
  const QFileInfo dst(target);
  if (dst.exists() && dst.size() == src.size()) return;
  makeFolder(dst.path());
  if (dst.exists() && !QFile::remove(target)) fail(QStringLiteral("cannot replace ") + target);
  QFile in(source);
  if (!in.copy(target))
    fail(QStringLiteral("cannot copy the icon to ") + target + QStringLiteral(": ") + in.errorString());
}

/// Writes through "<path>.tmp" and renames it over `path`, so a reader never sees half a file.
void writeReplacing(const QString& path, const QByteArray& bytes) {
  const QString tmp = path + QStringLiteral(".tmp");
  QFile file(tmp);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    fail(QStringLiteral("cannot write ") + tmp + QStringLiteral(": ") + file.errorString());
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    const QString error = file.errorString();
    file.close();
    QFile::remove(tmp);
    fail(QStringLiteral("cannot write ") + tmp + QStringLiteral(": ") + error);
  }
  ::fsync(file.handle());
  file.close();
  if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
    const QString error = QString::fromLocal8Bit(std::strerror(errno));
    QFile::remove(tmp);
    fail(QStringLiteral("cannot rename ") + tmp + QStringLiteral(": ") + error);
  }
}

bool hasLineBreak(const QString& s) { return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')); }

}  // namespace

QString LinuxDesktopEntry::quotedExec(const QString& launcherPath) {
  QString out;
  out.reserve(launcherPath.size() + 2);
  out += QLatin1Char('"');
  for (const QChar c : launcherPath) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
      out += QLatin1Char('\\');
    out += c;
  }
  out += QLatin1Char('"');
  return out;
}

QString LinuxDesktopEntry::entryText(const QString& launcherPath, const QString& iconPath) {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Halvenor\n"
             "Comment=Your AI workspace\n"
             "Exec=") +
         quotedExec(launcherPath) + QStringLiteral("\nIcon=") + iconPath +
         QStringLiteral(
             "\n"
             "Terminal=false\n"
             "Categories=Development;\n"
             "StartupWMClass=hv_chat\n"
             "StartupNotify=true\n");
}

QString LinuxDesktopEntry::dataHome() {
  const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
  if (!xdg.isEmpty()) return xdg;
  const QString home = qEnvironmentVariable("HOME");
  if (home.isEmpty()) return {};
  return home + QStringLiteral("/.local/share");
}

void LinuxDesktopEntry::ensure() {
  ensure(Inputs{.installRoot = installRoot(), .executableDir = AppAssets::root(), .appId = Env::appId()});
}

void LinuxDesktopEntry::ensure(const Inputs& inputs) {
  try {
    const QString launcher = inputs.installRoot + QStringLiteral("/start-halvenor.sh");
    if (!QFileInfo::exists(launcher)) return;  // not an installed copy
    if (qEnvironmentVariable("HOME").isEmpty()) return;
    const QString data = dataHome();

    const QString iconRel = QStringLiteral("icons/hicolor/512x512/apps/") + inputs.appId + QStringLiteral(".png");
    const QString icon = data + QLatin1Char('/') + iconRel;
    // A line break in a path would start a new key in the entry file.
    if (hasLineBreak(launcher) || hasLineBreak(icon)) fail(QStringLiteral("a path holds a line break"));
    installIcon(inputs.executableDir + QStringLiteral("/data/") + iconRel, icon);

    const QByteArray text = entryText(launcher, icon).toUtf8();
    const QString entry = data + QStringLiteral("/applications/") + inputs.appId + QStringLiteral(".desktop");
    QFile existing(entry);
    if (existing.exists() && existing.open(QIODevice::ReadOnly) && existing.readAll() == text) return;
    existing.close();

    makeFolder(data + QStringLiteral("/applications"));
    writeReplacing(entry, text);
    hvLog(kLinuxDesktopEntryTag) << "registered " << entry;
  } catch (const std::exception& e) {
    hvLog(kLinuxDesktopEntryTag) << "could not register: " << e.what();
  }
}

}  // namespace hv
