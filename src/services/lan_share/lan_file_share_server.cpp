#include "services/lan_share/lan_file_share_server.h"

#include "core/json.h"
#include "core/log.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "services/http/http_server.h"
#include "services/lan_share/multipart_reader.h"
#include "services/lan_share/phone_page.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QNetworkInterface>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <QUuid>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include <sys/stat.h>

namespace hv {

namespace {

const char* kLanFileShareServerTag = "LanFileShare";

using ExchangePtr = std::shared_ptr<http::Exchange>;

http::Response textAnswer(int status, const QByteArray& body) {
  return http::Response{status, http::reasonPhrase(status), {{"Content-Type", "text/plain; charset=utf-8"}}, body};
}

void text(http::Exchange* ex, int status, const QByteArray& body) { ex->respond(textAnswer(status, body)); }

// Phones on a slow network may take their time between requests.
constexpr qint64 kIdleTimeoutMs = 120'000;

/// The location `path` leads to with every symbolic link of its existing part resolved;
/// empty when that cannot be known (a dangling link).
QString resolveExisting(const QString& path) {
  const QFileInfo fi(path);
  if (fi.exists()) return fi.canonicalFilePath();
  if (fi.isSymLink()) return {};
  const QString parent = fi.absolutePath();
  if (parent == path) return {};
  const QString resolvedParent = resolveExisting(parent);
  if (resolvedParent.isEmpty()) return {};
  return resolvedParent + (resolvedParent.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + fi.fileName();
}

bool inside(const QString& path, const QString& root) {
  const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
  return path == root || path.startsWith(prefix);
}

/// The details of one entry without following a link.
struct EntryStat {
  bool isDir = false;
  qint64 size = 0;
  qint64 modifiedMs = 0;
};

EntryStat statEntry(const QString& path) {
  EntryStat out;
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return out;
  out.isDir = S_ISDIR(st.st_mode);
  out.size = out.isDir ? 0 : static_cast<qint64>(st.st_size);
  out.modifiedMs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
  return out;
}

/// One upload request: its parts are written as they arrive, each to a temporary file
/// beside its target that replaces the target only once the part is complete.
struct UploadJob {
  QPointer<LanFileShareServer> server;
  QString folder;  ///< the "path" value, relative
  qint64 cap = 0;
  lan::MultipartReader reader;
  std::unique_ptr<QTemporaryFile> file;
  QString target;
  qint64 written = 0;
  int saved = 0;
  int failStatus = 0;
  QByteArray failText;

  UploadJob(LanFileShareServer* s, QString f, qint64 c, const QByteArray& boundary)
      : server(s), folder(std::move(f)), cap(c), reader(boundary) {}

  void failWith(int status, const QByteArray& why) {
    if (failStatus == 0) {
      failStatus = status;
      failText = why;
    }
    file.reset();  // removes the unfinished temporary file
  }

  bool begin(const lan::MultipartReader::Headers& headers) {
    const QString name = lan::MultipartReader::fileNameOf(headers);
    if (name.isEmpty() || !server) return false;
    const QString rel = folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
    const std::optional<QString> safe = server->_safeEntity(rel);
    if (!safe || QFileInfo(*safe).isDir()) {
      hvLog(kLanFileShareServerTag) << "upload target refused, part skipped";
      return false;
    }
    target = *safe;
    written = 0;
    file = std::make_unique<QTemporaryFile>(QFileInfo(target).absolutePath() + QStringLiteral("/.hv-upload-XXXXXX"));
    if (!file->open()) {
      hvLog(kLanFileShareServerTag) << "cannot write into " << QFileInfo(target).absolutePath() << ": "
                                    << file->errorString();
      failWith(500, "Cannot write the upload");
      return false;
    }
    return true;
  }

  bool data(QByteArrayView bytes) {
    if (!file) return false;
    written += bytes.size();
    if (written > cap) {
      failWith(413, "File too large");
      return false;
    }
    if (file->write(bytes.data(), bytes.size()) != bytes.size()) {
      hvLog(kLanFileShareServerTag) << "upload write failed: " << file->errorString();
      failWith(507, "Not enough free space");
      return false;
    }
    return true;
  }

  bool end() {
    if (!file) return false;
    if (!file->flush()) {
      failWith(507, "Not enough free space");
      return false;
    }
    file->close();
    file->setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(file->fileName()).toStdString(), QFile::encodeName(target).toStdString(),
                            ec);
    if (ec) {
      hvLog(kLanFileShareServerTag) << "could not save " << target << ": " << QString::fromStdString(ec.message());
      file.reset();
      return true;  // this part is lost; the others may still be saved
    }
    file->setAutoRemove(false);
    file.reset();
    ++saved;
    return true;
  }
};

}  // namespace

LanFileShareServer::LanFileShareServer(QObject* parent) : QObject(parent) {}

LanFileShareServer::~LanFileShareServer() { stopNow(); }

LanFileShareServer& LanFileShareServer::instance() {
  static LanFileShareServer* server = new LanFileShareServer();
  return *server;
}

bool LanFileShareServer::isRunning() const { return !server_.isNull(); }

qint64 LanFileShareServer::maxUploadBytes() {
  const auto v = PreferencesStore::instance().getInt(QString::fromLatin1(kMaxUploadBytesKey));
  return v && *v > 0 ? *v : kDefaultMaxUploadBytes;
}

QCoro::Task<void> LanFileShareServer::start(QString folderPath) {
  co_await stop();
  const QFileInfo folder(folderPath);
  if (!folder.isDir()) throw std::runtime_error(("Folder does not exist: " + folderPath).toStdString());
  http::HttpServer::Limits limits{.maxHeadBytes = 16 * 1024,
                                  .maxBodyBytes = 0,
                                  .idleTimeoutMs = kIdleTimeoutMs,
                                  .headDeadlineMs = 30'000,
                                  .keepAlive = true,
                                  .commonHeaders = {{"Referrer-Policy", "no-referrer"}, {"Cache-Control", "no-store"}}};
  http::HttpServer::Handlers handlers;
  // Bodies (uploads) stream to the handler as they arrive; nothing is held whole.
  handlers.wantsBody = [](const http::Request&) { return false; };
  handlers.onRequest = [this](ExchangePtr ex) { handle(std::move(ex)); };
  handlers.limitAnswer = [](int status) {
    switch (status) {
      case 431:
        return textAnswer(status, "Request headers too large");
      case 411:
        return textAnswer(status, "Length required");
      default:
        return textAnswer(status, "Bad request");
    }
  };
  auto* server =
      new http::HttpServer(std::move(handlers), std::move(limits), Clock::system(), kLanFileShareServerTag, this);
  try {
    server->listen(QHostAddress::AnyIPv4, 0);
  } catch (const std::exception&) {
    delete server;
    throw;
  }
  root_ = folder.canonicalFilePath();
  token_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
  server_ = server;
  port_ = server->port();
  hvLog(kLanFileShareServerTag) << "sharing \"" << root_ << "\" on :" << port_;
}

QCoro::Task<void> LanFileShareServer::stop() {
  stopNow();
  co_return;
}

void LanFileShareServer::stopNow() {
  if (!server_) return;
  server_->close();
  delete server_.data();  // connections still flushing a last answer finish on their own
  server_ = nullptr;
  root_.clear();
  token_.clear();
  port_ = 0;
  hvLog(kLanFileShareServerTag) << "stopped";
}

std::optional<QString> LanFileShareServer::shareUrlFor(const QString& address) const {
  if (!server_) return std::nullopt;
  return QStringLiteral("http://%1:%2/?t=%3").arg(address).arg(port_).arg(token_);
}

QStringList LanFileShareServer::rankLanIps(const QStringList& addresses) {
  auto rank = [](const QString& a) {
    if (a.startsWith(QLatin1String("192.168."))) return 0;
    if (a.startsWith(QLatin1String("10."))) return 1;
    if (a.startsWith(QLatin1String("172."))) return 2;
    return 3;
  };
  QStringList out;
  for (const QString& a : addresses)
    if (!a.startsWith(QLatin1String("169.254."))) out.append(a);
  std::stable_sort(out.begin(), out.end(), [&](const QString& x, const QString& y) { return rank(x) < rank(y); });
  return out;
}

QStringList LanFileShareServer::resolveLanIps() {
  QStringList found;
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    if (!iface.flags().testFlag(QNetworkInterface::IsUp) || iface.flags().testFlag(QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
      const QHostAddress ip = entry.ip();
      if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback() || ip.isLinkLocal()) continue;
      if (!found.contains(ip.toString())) found.append(ip.toString());
    }
  }
  return rankLanIps(found);
}

std::optional<QString> LanFileShareServer::_safeEntity(const QString& relative) const {
  if (root_.isEmpty()) return std::nullopt;
  QString rel = relative;
  rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (rel.startsWith(QLatin1Char('/'))) rel.remove(0, 1);
  const QStringList segments = rel.isEmpty() ? QStringList() : rel.split(QLatin1Char('/'));
  for (const QString& s : segments)
    if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String("..") || s.contains(QLatin1Char(':')))
      return std::nullopt;
  const QString joined = segments.isEmpty() ? root_ : root_ + QLatin1Char('/') + segments.join(QLatin1Char('/'));
  const QString absolute = QFileInfo(joined).absoluteFilePath();
  if (!inside(absolute, root_)) return std::nullopt;
  // A link inside the folder must not lead out of it.
  const QString resolved = resolveExisting(absolute);
  if (resolved.isEmpty() || !inside(resolved, root_)) return std::nullopt;
  return absolute;
}

// ---- request handling ----

void LanFileShareServer::handle(std::shared_ptr<http::Exchange> exchange) {
  http::Exchange* ex = exchange.get();
  const QByteArray given = ex->request().queryValue(QStringLiteral("t")).toUtf8();
  if (token_.isEmpty() || !ex->request().hasQueryItem(QStringLiteral("t")) ||
      !http::constantTimeEquals(given, token_.toUtf8())) {
    text(ex, 403, "Forbidden");
    return;
  }
  try {
    route(exchange);
  } catch (const std::exception& e) {
    hvLog(kLanFileShareServerTag) << "handler error: " << e.what();
    if (!ex->headSent())
      text(ex, 500, "Server error");
    else
      ex->abort();
  }
}

void LanFileShareServer::route(const std::shared_ptr<http::Exchange>& exchange) {
  http::Exchange* ex = exchange.get();
  const QByteArray& method = ex->request().method;
  const QString path = QUrl::fromPercentEncoding(ex->request().path);
  // HEAD is GET without the body; the server leaves the body out.
  const bool get = method == "GET" || method == "HEAD";
  if (get && path == QLatin1String("/"))
    servePage(ex);
  else if (get && path == QLatin1String("/list"))
    serveList(ex);
  else if (get && path == QLatin1String("/download"))
    serveDownload(ex);
  else if (method == "POST" && path == QLatin1String("/upload"))
    serveUpload(exchange);
  else
    text(ex, 404, "Not found");
}

void LanFileShareServer::servePage(http::Exchange* ex) {
  ex->respond(http::Response{200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, phonePageHtml(token_)});
}

void LanFileShareServer::serveList(http::Exchange* ex) {
  const QString rel = ex->request().queryValue(QStringLiteral("path"));
  const std::optional<QString> dir = _safeEntity(rel);
  if (!dir || !QFileInfo(*dir).isDir()) {
    text(ex, 400, R"({"error":"invalid path"})");
    return;
  }
  Json items = Json::array();
  bool truncated = false;
  QDirIterator it(*dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  while (it.hasNext()) {
    const QString entry = it.next();
    if (static_cast<int>(items.size()) >= kMaxListItems) {
      truncated = true;
      break;
    }
    const EntryStat st = statEntry(entry);
    items.push_back(Json{
        {"name", it.fileName().toStdString()}, {"isDir", st.isDir}, {"size", st.size}, {"modified", st.modifiedMs}});
  }
  const Json body{{"path", rel.toStdString()}, {"items", std::move(items)}, {"truncated", truncated}};
  ex->respond(http::Response{200, "OK", {{"Content-Type", "application/json"}}, json::dump(body)});
}

void LanFileShareServer::serveDownload(http::Exchange* ex) {
  const std::optional<QString> path = _safeEntity(ex->request().queryValue(QStringLiteral("path")));
  if (!path || QFileInfo(*path).isSymLink()) {
    text(ex, 403, "Forbidden");
    return;
  }
  const QFileInfo fi(*path);
  if (!fi.isFile()) {
    text(ex, 404, "Not found");
    return;
  }
  auto file = std::make_unique<QFile>(*path);
  if (!file->open(QIODevice::ReadOnly)) {
    text(ex, 404, "Not found");
    return;
  }
  const QString name = fi.fileName();
  const QMimeType mime = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
  const QByteArray type = mime.isDefault() ? QByteArray("application/octet-stream") : mime.name().toUtf8();
  QByteArray quoted = name.toUtf8();
  quoted.replace('"', QByteArray()).replace('\r', QByteArray()).replace('\n', QByteArray());
  const qint64 size = file->size();
  ex->respondStream(200, {{"Content-Type", type}, {"Content-Disposition", "attachment; filename=\"" + quoted + '"'}},
                    std::move(file), size);
}

void LanFileShareServer::serveUpload(const std::shared_ptr<http::Exchange>& exchange) {
  http::Exchange* ex = exchange.get();
  const QString folderRel = ex->request().queryValue(QStringLiteral("path"));
  const std::optional<QString> folder = _safeEntity(folderRel);
  if (!folder) {
    text(ex, 403, "Forbidden");
    return;
  }
  if (!QFileInfo(*folder).isDir()) {
    text(ex, 400, "Upload target does not exist");
    return;
  }
  const std::optional<QByteArray> boundary =
      lan::MultipartReader::boundaryOf(ex->request().header("Content-Type").value_or(QByteArray()));
  if (!boundary) {
    text(ex, 400, "Expected multipart/form-data");
    return;
  }
  const QStorageInfo storage(*folder);
  if (storage.isValid() && storage.bytesAvailable() >= 0 && ex->request().contentLength > storage.bytesAvailable()) {
    text(ex, 507, "Not enough free space");
    return;
  }

  auto job = std::make_shared<UploadJob>(this, folderRel, maxUploadBytes(), *boundary);
  UploadJob* j = job.get();
  j->reader.onPartBegin = [j](const lan::MultipartReader::Headers& h) { return j->begin(h); };
  j->reader.onPartData = [j](QByteArrayView bytes) { return j->data(bytes); };
  j->reader.onPartEnd = [j] { return j->end(); };
  QPointer<http::Exchange> guard(ex);
  ex->onBodyData = [job, guard](QByteArrayView bytes) {
    if (!guard || job->failStatus != 0) return;
    if (!job->reader.feed(bytes) && job->failStatus == 0) job->failWith(400, "Malformed upload");
    if (job->failStatus != 0) text(guard, job->failStatus, job->failText);
  };
  ex->onBodyEnd = [job, guard] {
    if (!guard || job->failStatus != 0) return;
    if (!job->reader.isComplete()) {
      job->failWith(400, "Malformed upload");
      text(guard, 400, "Malformed upload");
      return;
    }
    guard->respond(
        http::Response{200, "OK", {{"Content-Type", "application/json"}}, json::dump(Json{{"saved", job->saved}})});
  };
  // A dropped connection leaves the part unfinished: its temporary file goes, the old file stays.
  connect(ex, &http::Exchange::peerClosed, this, [job] { job->file.reset(); });
}

}  // namespace hv
