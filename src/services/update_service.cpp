#include "services/update_service.h"

#include "api/reply_end.h"

#include "config/env.h"
#include "core/log.h"
#include "platform/process_runner.h"
#include "platform/standard_dirs.h"
#include "services/install_root.h"
#include "services/release_cdn.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QtConcurrent/QtConcurrentRun>
#include "platform/tls_gate.h"

#include <qcoro/qcorofuture.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include <unistd.h>

namespace hv {

namespace {

constexpr qint64 kCycleIntervalMs = 6LL * 60 * 60 * 1000;
// The manifest must answer within 20 s (the connection's 10 s included); an archive
// must start within 15 s. Both then read the body to its end.
constexpr qint64 kManifestAnswerMs = 20'000;
constexpr qint64 kDownloadAnswerMs = 15'000;
constexpr qint64 kMinLibrarySize = 1'048'576;
constexpr int kTarTimeoutMs = 10 * 60 * 1000;

const char* kUpdateServiceTag = "UpdateService";

QString statusText(int status) { return QString::number(status); }

bool isPlainFileName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
         name != QLatin1String(".") && name != QLatin1String("..");
}

/// Lower-case hexadecimal SHA-256 of a file, read in pieces.
QString sha256OfFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&f)) throw std::runtime_error("cannot read " + path.toStdString());
  return QString::fromLatin1(hash.result().toHex());
}

/// Replaces `to` by `from` in one step (POSIX rename).
void replaceFile(const QString& from, const QString& to) {
  std::error_code ec;
  std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
  if (ec) throw std::runtime_error("could not rename " + from.toStdString() + ": " + ec.message());
}

/// Removes a folder tree without following a symbolic link out of it.
bool removeTree(const QString& path) {
  const QFileInfo fi(path);
  if (fi.isSymLink()) return QFile::remove(path);
  if (!fi.exists()) return true;
  return QDir(path).removeRecursively();
}

/// A file name split into its stem and its extension (".tar.gz" and the like whole).
std::pair<QString, QString> splitArchiveName(const QString& name) {
  QString ext;
  for (const char* known : {".tar.gz", ".tar.xz", ".tgz"}) {
    if (name.endsWith(QLatin1String(known))) {
      ext = QLatin1String(known);
      break;
    }
  }
  if (ext.isEmpty() && name.lastIndexOf(QLatin1Char('.')) > 0) ext = name.mid(name.lastIndexOf(QLatin1Char('.')));
  return {name.left(name.size() - ext.size()), ext};
}

/// A name in `dir` not taken yet: `name`, else "<stem> (2)<ext>", "(3)", ...
QString freeName(const QString& dir, const QString& name) {
  const auto [stem, ext] = splitArchiveName(name);
  QString candidate = name;
  for (int n = 2; QFileInfo::exists(dir + QLatin1Char('/') + candidate) ||
                  QFileInfo(dir + QLatin1Char('/') + candidate).isSymLink();
       ++n)
    candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(ext);
  return candidate;
}

/// An archive in `dir` that an earlier run of the app downloaded and verified: a regular
/// file named `name` or "<stem> (n)<ext>" (the names freeName gives) of the expected size
/// whose SHA-256 is `sha256`; empty when there is none. It hashes: run it on a worker.
QString verifiedArchiveIn(const QString& dir, const QString& name, const QString& sha256, qint64 sizeBytes) {
  const auto [stem, ext] = splitArchiveName(name);
  const QRegularExpression numbered(QStringLiteral("^") + QRegularExpression::escape(stem) +
                                    QStringLiteral(" \\(\\d{1,4}\\)") + QRegularExpression::escape(ext) +
                                    QStringLiteral("$"));
  const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& entry : entries) {
    if (entry != name && !numbered.match(entry).hasMatch()) continue;
    const QString path = dir + QLatin1Char('/') + entry;
    const QFileInfo fi(path);
    if (fi.isSymLink() || !fi.isFile() || (sizeBytes > 0 && fi.size() != sizeBytes)) continue;
    try {
      if (sha256OfFile(path) == sha256) return path;
    } catch (const std::exception&) {
      // unreadable: not one to use again
    }
  }
  return {};
}

/// Moves a file we created to a name that nobody uses, never replacing anything.
QString claimName(const QString& from, const QString& dir, const QString& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString to = dir + QLatin1Char('/') + freeName(dir, name);
    // link() fails when the name exists, so a file that appeared meanwhile is kept.
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
      QFile::remove(from);
      return to;
    }
    if (errno != EEXIST) break;
  }
  throw std::runtime_error("could not store the verified archive in " + dir.toStdString());
}

struct SplitVersion {
  QList<qint64> core;
  QString suffix;
};

SplitVersion splitVersion(const QString& version) {
  QString v = version.trimmed();
  if (v.startsWith(QLatin1Char('v'))) v.remove(0, 1);
  SplitVersion out;
  qsizetype cut = -1;
  for (qsizetype i = 0; i < v.size(); ++i) {
    if (v[i] == QLatin1Char('-') || v[i] == QLatin1Char('+')) {
      cut = i;
      break;
    }
  }
  const QString core = cut >= 0 ? v.left(cut) : v;
  out.suffix = cut >= 0 ? v.mid(cut + 1) : QString();
  for (const QString& piece : core.split(QLatin1Char('.'))) {
    bool ok = false;
    const qint64 n = piece.trimmed().toLongLong(&ok);
    out.core.append(ok ? n : 0);
  }
  return out;
}

}  // namespace

UpdateService::UpdateService(UpdateServiceOptions options, QObject* parent)
    : Cubit<UpdateState>(UpdateState{}, parent),
      clock_(options.clock ? options.clock : &Clock::system()),
      root_(options.installRoot.isEmpty() ? hv::installRoot() : options.installRoot),
      downloadDirOverride_(options.downloadDir),
      runningVersion_(options.runningVersion.isEmpty() ? AppConfig::displayVersion() : options.runningVersion) {}

UpdateService::~UpdateService() = default;

UpdateService& UpdateService::instance() {
  static QPointer<UpdateService> service;
  if (!service) {
    service = new UpdateService();
    // Gone, and its network thread stopped, while the application object goes: a thread
    // left running when the process exits reaches libraries already torn down.
    qAddPostRoutine([] { Http::deleteClientAtExit(service.data()); });
  }
  return *service;
}

QString UpdateService::manifestUrl() {
  QString channel = Env::updateChannel().trimmed();
  if (channel.isEmpty()) channel = QStringLiteral("cloud");
  return Env::releaseCdnBase() + QStringLiteral("/app/latest/") + channel + QStringLiteral("/linux/app-manifest.json");
}

int UpdateService::compareVersions(const QString& version) {
  return compareVersions(version, AppConfig::displayVersion());
}

int UpdateService::compareVersions(const QString& version, const QString& running) {
  const SplitVersion a = splitVersion(version);
  const SplitVersion b = splitVersion(running);
  const qsizetype n = std::max(a.core.size(), b.core.size());
  for (qsizetype i = 0; i < n; ++i) {
    const qint64 x = a.core.value(i, 0);
    const qint64 y = b.core.value(i, 0);
    if (x != y) return x > y ? 1 : -1;
  }
  if (a.suffix == b.suffix) return 0;
  if (a.suffix.isEmpty()) return 1;
  if (b.suffix.isEmpty()) return -1;
  const int c = a.suffix.compare(b.suffix);
  return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

void UpdateService::_set(UpdateStatus status, std::optional<QString> message, std::optional<UpdateStep> failedStep) {
  UpdateState next = state();
  // A failure belongs to the operation under way, unless the caller names it.
  if (status == UpdateStatus::failed && !failedStep) {
    switch (next.status) {
      case UpdateStatus::downloading:
        failedStep = UpdateStep::download;
        break;
      case UpdateStatus::installing:
        failedStep = UpdateStep::install;
        break;
      default:
        failedStep = UpdateStep::check;
        break;
    }
  }
  next.failedStep = status == UpdateStatus::failed ? failedStep : std::nullopt;
  next.status = status;
  next.message =
      (status == UpdateStatus::failed || status == UpdateStatus::installed) ? std::move(message) : std::nullopt;
  publish(std::move(next));
}

void UpdateService::_setProgress(double fraction) {
  UpdateState next = state();
  next.progress = fraction;
  publish(std::move(next));
}

void UpdateService::_takeArchive(const QString& path, const QString& version, const QString& sha256) {
  archive_ = VerifiedArchive{path, version, sha256};
  UpdateState next = state();
  next.downloadedPath = path;
  next.progress = 1.0;
  publish(std::move(next));
  _set(UpdateStatus::downloaded);
}

// ---- check ----

QCoro::Task<void> UpdateService::check() {
  QPointer<UpdateService> self(this);
  _set(UpdateStatus::checking);
  try {
    const QUrl url(manifestUrl());
    if (!isUpdateUrlAllowed(url)) throw std::runtime_error("the update address must use https");
    co_await TlsGate::before(url);
    if (!self) co_return;
    const CdnGet get = startCdnGet(nam_, *clock_, url, kManifestAnswerMs);
    const QPointer<QNetworkReply> reply = get.reply;
    const auto failure = get.failure;
    const auto deadline = get.deadline;
    if (!co_await Http::replyEnd(reply.data()) || !self) {
      // The reply went with the manager, that is with this updater; its clock may be gone too.
      deadline->release();
      co_return;
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply.data(),
                                                                   [](QNetworkReply* r) { r->deleteLater(); });
    deadline->cancel();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || !failure->isEmpty())
      throw std::runtime_error(cdnReplyError(reply, *failure).toStdString());
    if (status.toInt() != 200) {
      _set(UpdateStatus::failed,
           QStringLiteral("The update server answered HTTP ") + statusText(status.toInt()) + QLatin1Char('.'));
      co_return;
    }
    const Json manifest = json::parseObject(reply->readAll());
    const std::optional<UpdateInfo> info = UpdateInfo::tryParse(manifest);
    if (!info) {
      _set(UpdateStatus::failed, QStringLiteral("The update information was incomplete, so nothing was downloaded."));
      co_return;
    }
    UpdateState next = state();
    next.info = info;
    publish(std::move(next));
    _set(compareVersions(info->version, runningVersion_) > 0 ? UpdateStatus::available : UpdateStatus::upToDate);
  } catch (const std::exception& e) {
    if (self)
      _set(UpdateStatus::failed, QStringLiteral("Could not reach the update server: ") + QString::fromUtf8(e.what()));
  }
}

// ---- download ----

QString UpdateService::_downloadDir() const {
  if (!downloadDirOverride_.isEmpty()) return downloadDirOverride_;
  // A folder of our own, so that nothing of the user's is ever replaced or removed.
  QString base = StandardDirs::downloadsDir();
  if (base.isEmpty() || !QFileInfo(base).isDir()) base = StandardDirs::tempDir();
  return base + QStringLiteral("/Halvenor updates");
}

QCoro::Task<bool> UpdateService::download() {
  if (!state().info) co_return false;
  QPointer<UpdateService> self(this);
  const UpdateInfo info = *state().info;
  _set(UpdateStatus::downloading);
  _setProgress(0);

  const QString dir = _downloadDir();
  const QString fileName = info.fileName && isPlainFileName(info.fileName->trimmed())
                               ? info.fileName->trimmed()
                               : QStringLiteral("Halvenor-") + info.version + QStringLiteral("-linux-x64.tar.gz");
  // An archive of this release verified by an earlier run is used again: otherwise every
  // start of the app downloaded the same release once more, beside the last copy.
  {
    const QString sha256 = info.sha256;
    const qint64 sizeBytes = info.sizeBytes;
    QFuture<QString> looking = QtConcurrent::run(&verifiedArchiveIn, dir, fileName, sha256, sizeBytes);
    const QString earlier = co_await looking;
    if (!self) co_return false;
    if (!earlier.isEmpty()) {
      _takeArchive(earlier, info.version, info.sha256);
      co_return true;
    }
  }
  // Written under a unique name of our own and renamed only once verified.
  std::unique_ptr<QTemporaryFile> file;
  try {
    if (!QDir().mkpath(dir)) throw std::runtime_error("cannot create the folder " + dir.toStdString());
    file = std::make_unique<QTemporaryFile>(dir + QStringLiteral("/.") + fileName + QStringLiteral(".XXXXXX.part"));
    if (!file->open()) throw std::runtime_error(file->errorString().toStdString());
    const QUrl url(info.url);
    if (!isUpdateUrlAllowed(url)) throw std::runtime_error("the archive address must use https");

    co_await TlsGate::before(url);
    if (!self) co_return false;
    const CdnGet get = startCdnGet(nam_, *clock_, url, kDownloadAnswerMs);
    const QPointer<QNetworkReply> reply = get.reply;
    const auto failure = get.failure;
    const auto deadline = get.deadline;

    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 received = 0;
    qint64 expected = -1;
    double lastStored = 0;
    QTemporaryFile* out = file.get();
    connect(reply, &QNetworkReply::readyRead, reply, [&, reply, out, failure, self] {
      if (!reply || !self) return;
      if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        reply->readAll();  // an error page is not the archive
        return;
      }
      if (expected < 0) {
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        expected = length >= 1 ? length : info.sizeBytes;
      }
      const QByteArray chunk = reply->readAll();
      if (chunk.isEmpty()) return;
      if (out->write(chunk) != chunk.size()) {
        *failure = out->errorString();
        reply->abort();
        return;
      }
      hash.addData(chunk);
      received += chunk.size();
      if (expected >= 1) {
        const double fraction = std::min(1.0, static_cast<double>(received) / static_cast<double>(expected));
        if (fraction - lastStored >= 0.01 || fraction >= 1.0) {
          lastStored = fraction;
          _setProgress(fraction);
        }
      }
    });
    if (!co_await Http::replyEnd(reply.data()) || !self) {
      // As in check(): the updater, its manager and perhaps its clock are gone.
      deadline->release();
      co_return false;
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply.data(),
                                                                   [](QNetworkReply* r) { r->deleteLater(); });
    deadline->cancel();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200 && failure->isEmpty()) {
      file->remove();
      _set(UpdateStatus::failed,
           QStringLiteral("The download failed with HTTP ") + statusText(status.toInt()) + QLatin1Char('.'));
      co_return false;
    }
    if (!status.isValid() || reply->error() != QNetworkReply::NoError || !failure->isEmpty())
      throw std::runtime_error(cdnReplyError(reply, *failure).toStdString());
    if (!file->flush()) throw std::runtime_error(file->errorString().toStdString());
    file->close();

    const QString digest = QString::fromLatin1(hash.result().toHex());
    if (digest != info.sha256) {
      file->remove();
      _set(UpdateStatus::failed,
           QStringLiteral("The downloaded file did not match its expected checksum, so it was deleted. This means the "
                          "download was corrupted or altered in transit. Try again."));
      co_return false;
    }
    file->setAutoRemove(false);
    const QString tempPath = file->fileName();
    file.reset();
    QString finalPath;
    try {
      finalPath = claimName(tempPath, dir, fileName);
    } catch (...) {
      QFile::remove(tempPath);
      throw;
    }
    // The archive this one supersedes was ours; nobody else needs it.
    if (archive_ && archive_->path != finalPath &&
        QFileInfo(archive_->path).absolutePath() == QFileInfo(finalPath).absolutePath())
      QFile::remove(archive_->path);
    _takeArchive(finalPath, info.version, info.sha256);
    co_return true;
  } catch (const std::exception& e) {
    if (file) file->remove();  // only ever the file we created
    if (self) _set(UpdateStatus::failed, QStringLiteral("The download failed: ") + QString::fromUtf8(e.what()));
    co_return false;
  }
}

// ---- install ----

QCoro::Task<bool> UpdateService::install() {
  const std::optional<UpdateInfo> info = state().info;
  // The archive must be the one verified for this very manifest entry, so an older
  // download is never installed under a newer version's name.
  if (!info || !archive_ || archive_->version != info->version || archive_->sha256 != info->sha256) {
    _set(UpdateStatus::failed, QStringLiteral("There is no verified download to install."), UpdateStep::install);
    co_return false;
  }
  QPointer<UpdateService> self(this);
  const VerifiedArchive archive = *archive_;
  _set(UpdateStatus::installing);
  const QString root = root_;
  const QString versions = root + QStringLiteral("/versions");
  const QString target = versions + QLatin1Char('/') + info->version;
  const QString staging = versions + QStringLiteral("/.staging-") + info->version;
  bool stagingMade = false;
  try {
    if (info->version == runningVersion_) throw std::runtime_error("the version that is running cannot be replaced");
    // Hashed on a worker; the future is named because GCC 12 destroys a lambda
    // temporary inside a co_await expression twice.
    const QString archivePath = archive.path;
    QFuture<QString> hashing = QtConcurrent::run(&sha256OfFile, archivePath);
    const QString digest = co_await hashing;
    if (!self) co_return false;
    if (digest != info->sha256)
      throw std::runtime_error("the downloaded archive no longer matches its expected checksum");

    if (!removeTree(staging)) throw std::runtime_error("could not clear " + staging.toStdString());
    if (!QDir().mkpath(staging)) throw std::runtime_error("could not create " + staging.toStdString());
    stagingMade = true;

    if (findOnPath(QStringLiteral("tar")).isEmpty()) throw std::runtime_error("tar was not found");
    ProcessSpec extract{.program = QStringLiteral("tar"),
                        .arguments = {QStringLiteral("-xzf"), archive.path, QStringLiteral("--strip-components=1"),
                                      QStringLiteral("-C"), staging},
                        .timeoutMs = kTarTimeoutMs,
                        .clock = clock_,
                        .output = ProcessSpec::Output::Capture};
    const ProcessOutcome extracted = co_await runProcess(std::move(extract));
    if (!self) co_return false;
    if (!extracted.exitedWith(0)) {
      const int code = extracted.started && !extracted.crashed && !extracted.timedOut ? extracted.exitCode : -1;
      const QString why = extracted.timedOut   ? QStringLiteral("timed out")
                          : !extracted.started ? extracted.errorText
                                               : QString::fromLocal8Bit(extracted.standardError).trimmed();
      throw std::runtime_error(QStringLiteral("extract failed (%1): %2").arg(code).arg(why).toStdString());
    }

    if (!QFileInfo::exists(staging + QStringLiteral("/app/hv_chat")))
      throw std::runtime_error("the archive did not contain app/hv_chat");
    const QFileInfo library(staging + QStringLiteral("/app/lib/libapp.so"));
    if (!library.exists() || library.size() < kMinLibrarySize)
      throw std::runtime_error(
          QStringLiteral("app/lib/libapp.so is missing or implausibly small — a truncated extract").toStdString());

    if (!removeTree(target)) throw std::runtime_error("could not remove the old " + target.toStdString());
    replaceFile(staging, target);
    stagingMade = false;

    _writeLauncher(root);
    _writeCurrent(root, info->version);
    _pruneOldVersions(root, info->version);
    _set(UpdateStatus::installed,
         QStringLiteral("Version ") + info->version + QStringLiteral(" is installed. Restart Halvenor to use it."));
    co_return true;
  } catch (const std::exception& e) {
    if (stagingMade) removeTree(staging);
    if (self)
      _set(UpdateStatus::failed,
           QStringLiteral(
               "The update could not be installed, so nothing was changed and the current version still works. ") +
               QString::fromUtf8(e.what()));
    co_return false;
  }
}

QByteArray UpdateService::launcherScript() {
  return QByteArrayLiteral(
      "#!/usr/bin/env bash\n"
      "# Halvenor launcher. Runs the version named in current.txt, falling back to the\n"
      "# original flat install. Generated by the updater - edits will be overwritten.\n"
      "ROOT=\"$(dirname \"$(readlink -f \"${BASH_SOURCE[0]}\")\")\"\n"
      "TARGET=\"\"\n"
      "if [ -f \"$ROOT/current.txt\" ]; then\n"
      "  V=\"$(head -n 1 \"$ROOT/current.txt\" | tr -d '[:space:]')\"\n"
      "  if [ -n \"$V\" ] && [ -x \"$ROOT/versions/$V/app/hv_chat\" ]; then\n"
      "    TARGET=\"$ROOT/versions/$V/app/hv_chat\"\n"
      "  fi\n"
      "fi\n"
      "if [ -z \"$TARGET\" ] && [ -x \"$ROOT/app/hv_chat\" ]; then\n"
      "  TARGET=\"$ROOT/app/hv_chat\"\n"
      "fi\n"
      "if [ -z \"$TARGET\" ]; then\n"
      "  echo \"Could not find Halvenor. Re-extract the bundle and try again.\" >&2\n"
      "  exit 1\n"
      "fi\n"
      "cd \"$(dirname \"$TARGET\")\" || exit 1\n"
      "exec ./hv_chat \"$@\"\n");
}

void UpdateService::_writeLauncher(const QString& root) {
  const QString tmp = root + QStringLiteral("/start-halvenor.sh.tmp");
  QFile f(tmp);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error("could not write the launcher: " + f.errorString().toStdString());
  const QByteArray text = launcherScript();
  if (f.write(text) != text.size() || !f.flush())
    throw std::runtime_error("could not write the launcher: " + f.errorString().toStdString());
  f.close();
  const auto mode755 = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                       QFile::ReadOther | QFile::ExeOther;
  if (!QFile::setPermissions(tmp, mode755))
    throw std::runtime_error("could not make the launcher executable: " + f.errorString().toStdString());
  replaceFile(tmp, root + QStringLiteral("/start-halvenor.sh"));
}

void UpdateService::_writeCurrent(const QString& root, const QString& version) {
  const QString tmp = root + QStringLiteral("/current.txt.tmp");
  QFile f(tmp);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error("could not write current.txt: " + f.errorString().toStdString());
  const QByteArray text = version.toUtf8();
  if (f.write(text) != text.size() || !f.flush())
    throw std::runtime_error("could not write current.txt: " + f.errorString().toStdString());
  f.close();
  // Renamed over the old one: a reader sees the old or the new version, never none.
  replaceFile(tmp, root + QStringLiteral("/current.txt"));
}

QString UpdateService::_basename(const QString& path) {
  QString p = path;
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QStringList segments = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  return segments.isEmpty() ? QString() : segments.last();
}

void UpdateService::_pruneOldVersions(const QString& root, const QString& keep) {
  const QDir versions(root + QStringLiteral("/versions"));
  if (!versions.exists()) return;
  const QFileInfoList entries =
      versions.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
  for (const QFileInfo& entry : entries) {
    const QString name = _basename(entry.absoluteFilePath());
    if (name == keep || name == runningVersion_ || name.startsWith(QLatin1Char('.'))) continue;
    if (!removeTree(entry.absoluteFilePath()))
      hvLog(kUpdateServiceTag) << "could not remove " << entry.absoluteFilePath();
  }
}

std::optional<QString> UpdateService::_resolveTargetExe(const QString& root) {
  QFile current(root + QStringLiteral("/current.txt"));
  if (current.open(QIODevice::ReadOnly)) {
    const QString v = QString::fromUtf8(current.readAll()).trimmed();
    if (!v.isEmpty()) {
      const QString exe = root + QStringLiteral("/versions/") + v + QStringLiteral("/app/hv_chat");
      if (QFileInfo::exists(exe)) return exe;
    }
  }
  const QString flat = root + QStringLiteral("/app/hv_chat");
  if (QFileInfo::exists(flat)) return flat;
  return std::nullopt;
}

void UpdateService::relaunch(const QString& root) {
  if (const auto exe = _resolveTargetExe(root)) {
    if (!QProcess::startDetached(*exe, {}, QFileInfo(*exe).absolutePath()))
      hvLog(kUpdateServiceTag) << "could not start " << *exe;
    return;
  }
  const QString launcher = root + QStringLiteral("/start-halvenor.sh");
  if (!QProcess::startDetached(QStringLiteral("bash"), {launcher}))
    hvLog(kUpdateServiceTag) << "could not start " << launcher;
}

void UpdateService::revealDownload() {
  const auto path = state().downloadedPath;
  if (!path) return;
  QProcess process;
  process.setProgram(QStringLiteral("xdg-open"));
  process.setArguments({QFileInfo(*path).absolutePath()});
  if (!process.startDetached())
    hvLog(kUpdateServiceTag) << "could not reveal " << *path << ": " << process.errorString();
}

// ---- automatic cycle ----

void UpdateService::startAutoUpdates() {
  timer_.cancel();
  auto first = _autoCycle();  // runs on by itself
  timer_ = clock_->every(kCycleIntervalMs, this, [this] { auto cycle = _autoCycle(); });
}

void UpdateService::stopAutoUpdates() { timer_.cancel(); }

QCoro::Task<void> UpdateService::_autoCycle() {
  if (cycleRunning_ || status() == UpdateStatus::downloading) co_return;
  cycleRunning_ = true;
  QPointer<UpdateService> self(this);
  try {
    co_await check();
    if (!self) co_return;
    if (status() == UpdateStatus::available) {
      const auto& info = state().info;
      const bool haveIt = archive_ && info && archive_->version == info->version && archive_->sha256 == info->sha256 &&
                          QFileInfo::exists(archive_->path);
      if (haveIt)
        _set(UpdateStatus::downloaded);
      else
        co_await download();
    }
  } catch (...) {
  }
  if (self) cycleRunning_ = false;
}

}  // namespace hv
