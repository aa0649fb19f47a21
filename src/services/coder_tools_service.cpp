#include "services/coder_tools_service.h"

#include "api/reply_end.h"

#include "config/env.h"
#include "core/json.h"
#include "core/log.h"
#include "platform/process_runner.h"
#include "platform/standard_dirs.h"
#include "services/coder_tools_platform_io.h"
#include "services/release_cdn.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QPointer>
#include <QSaveFile>
#include "platform/tls_gate.h"

#include <memory>
#include <stdexcept>

namespace hv {

namespace {

const char* kCoderToolsServiceTag = "coder-tools";

// The manifest is small: its whole answer must arrive within 30 s. The client (about
// 20 MB) must start arriving within 300 s; its body may take longer, as long as it
// does not stall (see prepareCdnRequest).
constexpr qint64 kManifestDeadlineMs = 30'000;
constexpr qint64 kDownloadHeadDeadlineMs = 300'000;
constexpr qint64 kProbeTimeoutMs = 5'000;

const QString kDownloading = QStringLiteral("Downloading code intelligence");
const QString kWhich = QStringLiteral("which");

/// The manifest's entry for one platform.
struct ManifestEntry {
  QString url;
  QString sha256;
  Json version;
  std::optional<Json> servers;
};

QString nonEmptyText(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return {};
  return json::toQ(it->get<std::string>());
}

const Json* childObject(const Json& object, const std::string& key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_object() ? &*it : nullptr;
}

/// The entry of `platform`; none when the manifest lacks it or its address or digest.
std::optional<ManifestEntry> readManifest(const QByteArray& body, const QString& platform) {
  const Json manifest = json::parse(body);
  if (!manifest.is_object()) return std::nullopt;
  const Json* client = childObject(manifest, "client");
  const Json* platforms = client ? childObject(*client, "platforms") : nullptr;
  const Json* entry = platforms ? childObject(*platforms, json::toStd(platform)) : nullptr;
  if (!entry) return std::nullopt;
  ManifestEntry out;
  out.url = nonEmptyText(*entry, "url");
  out.sha256 = nonEmptyText(*entry, "sha256");
  if (out.url.isEmpty() || out.sha256.isEmpty()) return std::nullopt;
  out.version = client->contains("version") ? client->at("version") : Json();
  if (const Json* servers = childObject(manifest, "servers")) out.servers = *servers;
  return out;
}

/// Writes `bytes` to a temporary file beside `path` and renames it over `path`, so a
/// reader sees the old file or the whole new one, never part of it.
void writeAtomically(const QString& path, const QByteArray& bytes,
                     std::optional<QFileDevice::Permissions> permissions = {}) {
  QSaveFile file(path);
  const auto fail = [&file, &path](const char* what) {
    throw std::runtime_error(
        QStringLiteral("could not %1 %2: %3").arg(QString::fromLatin1(what), path, file.errorString()).toStdString());
  };
  if (!file.open(QIODevice::WriteOnly)) fail("write");
  if (file.write(bytes) != bytes.size()) fail("write");
  if (permissions && !file.setPermissions(*permissions)) fail("make executable");
  if (!file.commit()) fail("write");
}

}  // namespace

CoderToolsService::CoderToolsService(CoderToolsServiceOptions options, QObject* parent)
    : QObject(parent),
      cacheDir_(options.cacheDir.isEmpty() ? StandardDirs::appSupportDir() + QStringLiteral("/lsp") : options.cacheDir),
      manifestUrl_(options.manifestUrl.isEmpty() ? manifestUrl() : options.manifestUrl),
      platformId_(options.platformId ? std::move(options.platformId) : coderToolsPlatformId),
      clock_(options.clock ? options.clock : &Clock::system()) {}

CoderToolsService& CoderToolsService::instance() {
  static QPointer<CoderToolsService> service;
  if (!service) service = new CoderToolsService({}, QCoreApplication::instance());
  return *service;
}

QString CoderToolsService::manifestUrl() {
  return Env::releaseCdnBase() + QStringLiteral("/app/lsp/latest/lsp-manifest.json");
}

QString CoderToolsService::_binary() const { return cacheDir_ + QStringLiteral("/agent-lsp"); }
QString CoderToolsService::_marker() const { return cacheDir_ + QStringLiteral("/.installed"); }
QString CoderToolsService::_serversCache() const { return cacheDir_ + QStringLiteral("/servers.json"); }

bool CoderToolsService::_clientInstalled() const {
  if (!platformId_()) return false;
  return QFileInfo::exists(_marker()) && QFileInfo::exists(_binary());
}

std::optional<QString> CoderToolsService::installedPath() const {
  if (!_clientInstalled()) return std::nullopt;
  return _binary();
}

QList<LanguageServerProbe> CoderToolsService::_probes() const {
  QFile file(_serversCache());
  if (!file.exists() || !file.open(QIODevice::ReadOnly)) return {};
  const std::optional<Json> servers = json::tryParse(file.readAll());
  if (!servers || !servers->is_object()) return {};
  QList<LanguageServerProbe> out;
  for (const auto& [language, entry] : servers->items()) {
    if (!entry.is_object()) continue;
    const QString probe = nonEmptyText(entry, "probe");
    if (!probe.isEmpty()) out.append({json::toQ(language), probe});
  }
  return out;
}

QStringList CoderToolsService::knownLanguageServerProbes() const {
  QStringList probes;
  for (const LanguageServerProbe& entry : _probes()) probes.append(entry.probe);
  probes.removeDuplicates();
  probes.sort();
  return probes;
}

QCoro::Task<bool> CoderToolsService::_onPath(QString command) {
  // The command comes from the CDN's list: it is only ever an argument of "which".
  ProcessSpec spec{.program = kWhich, .arguments = {command}, .timeoutMs = kProbeTimeoutMs, .clock = clock_};
  const ProcessOutcome outcome = co_await runProcess(std::move(spec));
  co_return outcome.exitedWith(0);
}

QCoro::Task<QList<LanguageServerProbe>> CoderToolsService::availableLanguageServers() {
  QPointer<CoderToolsService> self(this);
  QList<LanguageServerProbe> found;
  const QList<LanguageServerProbe> probes = _probes();
  for (const LanguageServerProbe& entry : probes) {
    const bool present = co_await _onPath(entry.probe);
    if (!self) co_return QList<LanguageServerProbe>{};
    if (present) found.append(entry);
  }
  co_return found;
}

QCoro::Task<CoderToolsState> CoderToolsService::check() {
  QPointer<CoderToolsService> self(this);
  if (!platformId_()) co_return CoderToolsState::unsupported;
  if (!_clientInstalled()) co_return CoderToolsState::notInstalled;
  if (_probes().isEmpty()) co_return CoderToolsState::ready;
  const QList<LanguageServerProbe> available = co_await availableLanguageServers();
  if (!self) co_return CoderToolsState::notInstalled;
  co_return available.isEmpty() ? CoderToolsState::noLanguageServer : CoderToolsState::ready;
}

QCoro::Task<std::optional<QByteArray>> CoderToolsService::_get(Fetch fetch) {
  const QPointer<CoderToolsService> self(this);
  co_await TlsGate::before(fetch.url);
  if (!self) co_return std::nullopt;
  const CdnGet get = startCdnGet(nam_, *clock_, fetch.url, fetch.deadlineMs, fetch.deadlineUntilHead);
  const QPointer<QNetworkReply> reply = get.reply;
  const auto failure = get.failure;
  const auto deadline = get.deadline;
  auto body = std::make_shared<QByteArray>();
  connect(reply, &QNetworkReply::readyRead, reply, [reply, body, onBody = fetch.onBody] {
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
      reply->readAll();  // an error page or a redirect's body is not the file
      return;
    }
    const QByteArray chunk = reply->readAll();
    if (chunk.isEmpty()) return;
    *body += chunk;
    if (!onBody) return;
    bool known = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    onBody(body->size(), known ? length : -1);
  });
  if (!co_await Http::replyEnd(reply.data())) {
    // The reply went with the manager, that is with this service; whoever owned the
    // service may have taken the deadline's clock along, so the deadline is only dropped.
    deadline->release();
    throw std::runtime_error("the request was cancelled");
  }
  std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply.data(),
                                                                 [](QNetworkReply* r) { r->deleteLater(); });
  deadline->cancel();
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (status.isValid() && status.toInt() != 200 && failure->isEmpty()) co_return std::nullopt;
  if (!status.isValid() || reply->error() != QNetworkReply::NoError || !failure->isEmpty())
    throw std::runtime_error(cdnReplyError(reply, *failure).toStdString());
  *body += reply->readAll();
  co_return *body;
}

QCoro::Task<std::optional<QByteArray>> CoderToolsService::_download(
    QUrl url, std::function<void(const CoderToolsProgress&)> onProgress) {
  Fetch fetch{.url = url, .deadlineMs = kDownloadHeadDeadlineMs, .deadlineUntilHead = true};
  fetch.onBody = [onProgress](qint64 received, qint64 length) {
    // Without a stated length there is nothing to measure against.
    if (length > 0) onProgress({kDownloading, static_cast<double>(received) / static_cast<double>(length)});
  };
  std::optional<QByteArray> bytes = co_await _get(std::move(fetch));
  co_return bytes;
}

QCoro::Task<bool> CoderToolsService::install(std::function<void(const CoderToolsProgress&)> onProgress) {
  QPointer<CoderToolsService> self(this);
  if (!onProgress) onProgress = [](const CoderToolsProgress&) {};
  const std::optional<QString> platform = platformId_();
  if (!platform) co_return false;
  try {
    onProgress({QStringLiteral("Checking for the latest version"), std::nullopt});
    const QUrl manifestUrl(manifestUrl_);
    if (!isUpdateUrlAllowed(manifestUrl)) throw std::runtime_error("the manifest address must use https");
    Fetch manifestFetch{.url = manifestUrl, .deadlineMs = kManifestDeadlineMs};
    const std::optional<QByteArray> manifest = co_await _get(std::move(manifestFetch));
    if (!self || !manifest) co_return false;
    const std::optional<ManifestEntry> entry = readManifest(*manifest, *platform);
    if (!entry) co_return false;

    onProgress({kDownloading, 0.0});
    const QUrl binaryUrl(entry->url);
    if (!isUpdateUrlAllowed(binaryUrl)) throw std::runtime_error("the download address must use https");
    const std::optional<QByteArray> bytes = co_await _download(binaryUrl, onProgress);
    if (!self || !bytes || bytes->isEmpty()) co_return false;

    onProgress({QStringLiteral("Verifying"), std::nullopt});
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256).toHex());
    if (digest != entry->sha256.toLower()) {
      hvLog(kCoderToolsServiceTag) << "checksum mismatch: expected " << entry->sha256 << ", got " << digest;
      co_return false;
    }

    onProgress({QStringLiteral("Installing"), std::nullopt});
    if (!QDir().mkpath(cacheDir_)) throw std::runtime_error("could not create " + cacheDir_.toStdString());
    // The marker goes first and comes back last: until then the client counts as not installed.
    if (QFileInfo::exists(_marker()) && !QFile::remove(_marker()))
      throw std::runtime_error("could not remove " + _marker().toStdString());
    const auto mode755 = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                         QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                         QFileDevice::ExeOther;
    writeAtomically(_binary(), *bytes, mode755);
    if (entry->servers) {
      try {
        writeAtomically(_serversCache(), json::dump(*entry->servers));
      } catch (const std::exception& e) {
        hvLog(kCoderToolsServiceTag) << "could not cache server list: " << e.what();
      }
    }
    const Json marker = {
        {"version", entry->version}, {"sha256", json::toStd(entry->sha256)}, {"platform", json::toStd(*platform)}};
    writeAtomically(_marker(), json::dump(marker));

    onProgress({QStringLiteral("Ready"), std::nullopt});
    co_return true;
  } catch (const std::exception& e) {
    hvLog(kCoderToolsServiceTag) << "install failed: " << e.what();
    co_return false;
  }
}

}  // namespace hv
