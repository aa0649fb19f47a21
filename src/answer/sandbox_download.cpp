#include "answer/sandbox_download.h"

#include "api/reply_end.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

namespace hv {

QString sandboxDownloadFolder(const std::optional<QString>& setting) {
  if (setting && !setting->isEmpty()) return *setting;
  QString home = qEnvironmentVariable("HOME");
  if (home.isEmpty()) home = qEnvironmentVariable("USERPROFILE");
  return home + QStringLiteral("/Downloads");
}

namespace {

/// Characters that change how a name reads without being seen: C0/C1 controls and the
/// formatting characters (bidirectional marks, embeddings, overrides and isolates,
/// zero-width joiners).
bool isHiddenCharacter(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || QChar::category(c) == QChar::Other_Format;
}

constexpr qsizetype kMaxNameBytes = 255;

}  // namespace

std::optional<QString> sandboxSaveName(const QString& name) {
  // A name of any length is cut to its last piece first: only that is looked at.
  const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
  const QString last = slash < 0 ? name : name.mid(slash + 1);
  QString clean;
  clean.reserve(std::min<qsizetype>(last.size(), 4 * kMaxNameBytes));
  for (const char32_t c : last.toUcs4()) {
    if (isHiddenCharacter(c)) continue;
    clean += QString::fromUcs4(&c, 1);
    if (clean.size() > 4 * kMaxNameBytes) break;
  }
  clean = clean.trimmed();
  if (clean.isEmpty() || clean == QLatin1String(".") || clean == QLatin1String("..")) return std::nullopt;
  if (clean.toUtf8().size() <= kMaxNameBytes) return clean;
  // Too long for the file system: the stem is shortened, the extension kept.
  const qsizetype dot = clean.lastIndexOf(QLatin1Char('.'));
  const QString extension = dot > 0 && clean.size() - dot <= 16 ? clean.mid(dot) : QString();
  QString stem = clean.left(clean.size() - extension.size());
  while (!stem.isEmpty() && (stem + extension).toUtf8().size() > kMaxNameBytes - 8) {
    stem.chop(1);
    if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
  }
  return stem + extension;
}

QString sandboxNumberedName(const QString& name, int n) {
  // ".tar.gz" and other doubled extensions stay together; a leading dot is no extension.
  static const QStringList kDouble = {QStringLiteral(".tar.gz"), QStringLiteral(".tar.bz2"), QStringLiteral(".tar.xz"),
                                      QStringLiteral(".tar.zst")};
  qsizetype dot = -1;
  for (const QString& ext : kDouble)
    if (name.size() > ext.size() && name.endsWith(ext, Qt::CaseInsensitive)) dot = name.size() - ext.size();
  if (dot < 0) dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot <= 0) dot = name.size();
  return name.left(dot) + QStringLiteral(" (%1)").arg(n) + name.mid(dot);
}

QCoro::Task<QString> downloadSandboxFile(QNetworkAccessManager* network, QUrl url, QString folder, QString name,
                                         SandboxDownloadOptions options) {
  const int timeoutMs = options.timeoutMs;
  const qint64 maxBytes = options.maxBytes;
  const std::optional<QString> saveName = sandboxSaveName(name);
  if (!saveName) throw SandboxDownloadError("Exception: invalid file name");
  if (!QDir().mkpath(folder)) throw SandboxDownloadError(("Could not create " + folder).toStdString());
  const QString target = QDir(folder).filePath(*saveName);

  auto part = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral(".hv-download-XXXXXX")));
  if (!part->open()) throw SandboxDownloadError(("Could not write " + target).toStdString());

  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* raw = network->get(request);
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(raw, [](QNetworkReply* r) { r->deleteLater(); });
  bool timedOut = false;
  bool writeFailed = false;
  bool tooLarge = false;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, raw, [raw, &timedOut] {
    timedOut = true;
    raw->abort();
  });
  limit.start(timeoutMs);
  QFile* file = part.get();
  std::function<void(qint64)> onSize = options.onSize;
  QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, maxBytes, onSize, &tooLarge] {
    if (raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) return;
    const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid()) return;
    if (length.toLongLong() > maxBytes) {
      tooLarge = true;
      raw->abort();
      return;
    }
    if (onSize) onSize(length.toLongLong());
  });
  QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, file, maxBytes, &writeFailed, &tooLarge] {
    // Only a 200 body is kept; anything else is read and dropped.
    if (raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
      raw->readAll();
      return;
    }
    const QByteArray chunk = raw->readAll();
    if (file->size() + chunk.size() > maxBytes) {
      tooLarge = true;
      raw->abort();
      return;
    }
    if (file->write(chunk) != chunk.size()) {
      writeFailed = true;
      raw->abort();
    }
  });
  if (!co_await Http::replyEnd(raw)) {
    // The manager went away (the card that owned it closed) and deleted the reply with it.
    (void)reply.release();
    throw SandboxDownloadError("Exception: the download was cancelled");
  }
  limit.stop();

  const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (timedOut) throw SandboxDownloadError("Exception: no answer within " + std::to_string(timeoutMs / 1000) + " s");
  if (tooLarge)
    throw SandboxDownloadError(
        QStringLiteral("The file is larger than %1 MB and was not saved").arg(maxBytes / (1024 * 1024)).toStdString());
  if (writeFailed) throw SandboxDownloadError(("Could not write " + target).toStdString());
  if (status != 0 && status != 200)
    throw SandboxDownloadError(("Exception: HTTP " + QString::number(status)).toStdString());
  if (raw->error() != QNetworkReply::NoError) throw SandboxDownloadError(raw->errorString().toStdString());
  const QByteArray rest = raw->readAll();
  if (file->size() + rest.size() > maxBytes)
    throw SandboxDownloadError(
        QStringLiteral("The file is larger than %1 MB and was not saved").arg(maxBytes / (1024 * 1024)).toStdString());
  if (!rest.isEmpty() && file->write(rest) != rest.size())
    throw SandboxDownloadError(("Could not write " + target).toStdString());
  const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
  if (length.isValid() && file->size() != length.toLongLong()) {
    throw SandboxDownloadError("Exception: Connection closed before full body was received");
  }
  if (!file->flush()) throw SandboxDownloadError(("Could not write " + target).toStdString());
  // Readable by others as a download would be, executable by nobody.
  file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::ReadOther);
  const QString partName = part->fileName();
  part->close();
  // The name is taken only while free, in one step: a file, folder or link of that name
  // (even one made meanwhile) is never replaced; the next " (n)" name is tried instead.
  QString saved = target;
  const QByteArray from = QFile::encodeName(partName);
  for (int n = 1;; ++n) {
    const QByteArray to = QFile::encodeName(saved);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) break;
    // A file system without that flag: a hard link fails the same way on a taken name.
    if ((errno == EINVAL || errno == ENOSYS) && ::link(from.constData(), to.constData()) == 0) {
      ::unlink(from.constData());
      break;
    }
    if (errno != EEXIST || n > 1000) throw SandboxDownloadError(("Could not write " + target).toStdString());
    saved = QDir(folder).filePath(sandboxNumberedName(*saveName, n));
  }
  part->setAutoRemove(false);
  co_return saved;
}

}  // namespace hv
