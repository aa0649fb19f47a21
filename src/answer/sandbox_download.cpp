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

std::optional<QString> sandboxSaveName(const QString& name) {
  const QString last = name.section(QLatin1Char('/'), -1);
  if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String("..")) return std::nullopt;
  return last;
}

QCoro::Task<QString> downloadSandboxFile(QNetworkAccessManager* network, QUrl url, QString folder, QString name,
                                         int timeoutMs) {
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
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, raw, [raw, &timedOut] {
    timedOut = true;
    raw->abort();
  });
  limit.start(timeoutMs);
  QFile* file = part.get();
  QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, file, &writeFailed] {
    // Only a 200 body is kept; anything else is read and dropped.
    if (raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
      raw->readAll();
      return;
    }
    const QByteArray chunk = raw->readAll();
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
  if (writeFailed) throw SandboxDownloadError(("Could not write " + target).toStdString());
  if (status != 0 && status != 200)
    throw SandboxDownloadError(("Exception: HTTP " + QString::number(status)).toStdString());
  if (raw->error() != QNetworkReply::NoError) throw SandboxDownloadError(raw->errorString().toStdString());
  const QByteArray rest = raw->readAll();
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
  // rename() replaces whatever is at the target, a link included, in one step.
  if (std::rename(QFile::encodeName(partName).constData(), QFile::encodeName(target).constData()) != 0) {
    throw SandboxDownloadError(("Could not write " + target).toStdString());
  }
  part->setAutoRemove(false);
  co_return target;
}

}  // namespace hv
