#include "services/mermaid/mermaid_assets.h"

#include "platform/app_assets.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>
#include <stdexcept>

namespace hv::MermaidAssets {

namespace {

constexpr auto kPageVersion = "v7";
constexpr auto kScriptTag = "<script src=\"mermaid.min.js\"></script>";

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
  if (cachedText()) return cachedText();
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

void resetForTesting() {
  cachedUri().reset();
  cachedText().reset();
}

}  // namespace hv::MermaidAssets
