#include "services/mermaid/mermaid_assets.h"

#include "platform/app_assets.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThread>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/stat.h>
#include <unistd.h>
#include <mutex>
#include <stdexcept>

namespace hv::MermaidAssets {

namespace {

constexpr auto kPageVersion = "v7";
constexpr auto kScriptTag = "<script src=\"mermaid.min.js\"></script>";

// The page may be prepared on a worker while the UI thread asks for it: one lock guards
// the cache and the preparation, so the page is composed once.
std::recursive_mutex& cacheLock() {
  static std::recursive_mutex lock;
  return lock;
}
bool& preparedOffMain() {
  static bool off = false;
  return off;
}
QFuture<std::optional<QString>>& pending() {
  static QFuture<std::optional<QString>> future;
  return future;
}

std::optional<QString>& cachedUri() {
  static std::optional<QString> uri;
  return uri;
}
std::optional<QString>& cachedText() {
  static std::optional<QString> text;
  return text;
}

/// Ours, not a symbolic link, and writable by nobody else.
bool privateEntry(const QString& path, bool wantDir) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
  if (wantDir ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) return false;
  return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString composePage() {
  QFile page(AppAssets::path(QStringLiteral("assets/js/mermaid_learn.html")));
  if (!page.open(QIODevice::ReadOnly)) throw std::runtime_error(("cannot read " + page.fileName()).toStdString());
  QFile library(AppAssets::path(QStringLiteral("assets/js/mermaid.min.js")));
  if (!library.open(QIODevice::ReadOnly)) throw std::runtime_error(("cannot read " + library.fileName()).toStdString());
  QString html = QString::fromUtf8(page.readAll());
  QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString script = strict(library.readAll());
  if (strict.hasError()) throw std::runtime_error("the mermaid library is not valid UTF-8");
  const qsizetype at = html.indexOf(QLatin1String(kScriptTag));
  if (at >= 0) {
    html.replace(at, qsizetype(qstrlen(kScriptTag)), QStringLiteral("<script>") + script + QStringLiteral("</script>"));
  }
  return html;
}

void writePage(const QString& file) {
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error(("cannot write " + file).toStdString());
  out.write(composePage().toUtf8());
  out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  if (!out.commit()) throw std::runtime_error(("cannot write " + file).toStdString());
}

QString preparePage() {
  QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (cache.isEmpty()) cache = QDir::homePath() + QStringLiteral("/.cache");
  const QString base = cache + QStringLiteral("/halvenor");
  if (!QDir().mkpath(base)) throw std::runtime_error(("cannot create " + base).toStdString());
  const QString folder = base + QStringLiteral("/hv_mermaid_learn_") + QLatin1String(kPageVersion);
  if (!QFileInfo::exists(folder) && ::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
    throw std::runtime_error(("cannot create " + folder).toStdString());
  }
  const QString file = folder + QStringLiteral("/mermaid_learn.html");
  if (privateEntry(folder, true)) {
    struct stat st {};
    if (::lstat(QFile::encodeName(file).constData(), &st) != 0) {
      writePage(file);
      return file;
    }
    if (privateEntry(file, false)) return file;
  }
  // Someone else's folder, one that others may write to, or a link: the page goes into a
  // fresh private folder instead, never through what is there.
  QByteArray pattern = QFile::encodeName(folder + QStringLiteral("_XXXXXX"));
  if (!::mkdtemp(pattern.data())) throw std::runtime_error(("cannot create a folder beside " + folder).toStdString());
  const QString fresh = QFile::decodeName(pattern) + QStringLiteral("/mermaid_learn.html");
  writePage(fresh);
  return fresh;
}

}  // namespace

std::optional<QString> hostPage() {
  const std::lock_guard guard(cacheLock());
  if (cachedUri()) return cachedUri();
  try {
    cachedUri() = QUrl::fromLocalFile(preparePage()).toString();
    return cachedUri();
  } catch (const std::exception& e) {
    qDebug().noquote() << "MermaidAssets: extraction failed: " + QString::fromUtf8(e.what());
    return std::nullopt;
  }
}

std::optional<QString> hostHtml() {
  const std::lock_guard guard(cacheLock());
  if (cachedText()) return cachedText();
  preparedOffMain() =
      !QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread();
  const std::optional<QString> uri = hostPage();
  if (!uri) return std::nullopt;
  QFile file(QUrl(*uri).toLocalFile());
  if (!file.open(QIODevice::ReadOnly)) {
    qDebug().noquote() << "MermaidAssets: could not read host page: " + file.errorString();
    return std::nullopt;
  }
  cachedText() = QString::fromUtf8(file.readAll());
  return cachedText();
}

QFuture<std::optional<QString>> hostHtmlLater() {
  const std::lock_guard guard(cacheLock());
  if (cachedText()) return QtFuture::makeReadyFuture(cachedText());
  QFuture<std::optional<QString>>& future = pending();
  if (!future.isValid() || future.isFinished()) future = QtConcurrent::run([] { return hostHtml(); });
  return future;
}

bool lastPreparedOffTheMainThreadForTesting() {
  const std::lock_guard guard(cacheLock());
  return preparedOffMain();
}

void resetForTesting() {
  const std::lock_guard guard(cacheLock());
  cachedUri().reset();
  cachedText().reset();
}

}  // namespace hv::MermaidAssets
