#include "projects/project_reindex_watcher.h"

#include "api/project_api.h"
#include "core/log.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace hv {

namespace {

constexpr const char* kReindexWatcherTag = "ReindexWatcher";
constexpr qint64 kDebounceMs = 6000;
constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO |
                           IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW |
                           IN_EXCL_UNLINK;

QString joinRel(const QString& dir, const QString& name) {
  return dir.isEmpty() ? name : dir + QLatin1Char('/') + name;
}

/// The system-wide limit, for the log line when it is reached.
QString maxUserWatches() {
  QFile f(QStringLiteral("/proc/sys/fs/inotify/max_user_watches"));
  return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QStringLiteral("?");
}

/// Names of the subdirectories of `dir` (no links), or of every entry with `files`.
template <typename Fn>
void forEachEntry(const QString& dir, Fn&& fn) {
  DIR* d = ::opendir(QFile::encodeName(dir).constData());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    unsigned char type = e->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st {};
      const QByteArray full = QFile::encodeName(dir) + '/' + e->d_name;
      if (::lstat(full.constData(), &st) == 0)
        type = S_ISDIR(st.st_mode) ? DT_DIR : (S_ISLNK(st.st_mode) ? DT_LNK : DT_REG);
    }
    fn(QFile::decodeName(e->d_name), type == DT_DIR);
  }
  ::closedir(d);
}

}  // namespace

const QStringList& ProjectReindexWatcher::ignoredNames() {
  static const QStringList names = {
      QStringLiteral(".git"),        QStringLiteral(".hv"),      QStringLiteral("node_modules"),
      QStringLiteral(".dart_tool"),  QStringLiteral("build"),    QStringLiteral("dist"),
      QStringLiteral("target"),      QStringLiteral(".idea"),    QStringLiteral(".gradle"),
      QStringLiteral("__pycache__"), QStringLiteral(".venv"),    QStringLiteral("venv"),
      QStringLiteral(".next"),       QStringLiteral("out"),      QStringLiteral("bin"),
      QStringLiteral("obj"),         QStringLiteral("coverage"), QStringLiteral(".pytest_cache")};
  return names;
}

bool ProjectReindexWatcher::isIgnored(const QString& relativePath) {
  // Only the part below the watched folder counts: a project kept under a folder named
  // "build" or "bin" (~/bin/tool) is still watched.
  QString path = relativePath;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  for (const QString& segment : segments)
    if (ignoredNames().contains(segment)) return true;
  return false;
}

ProjectReindexWatcher::ProjectReindexWatcher(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)), clock_(options_.clock ? options_.clock : &Clock::system()) {}

ProjectReindexWatcher::~ProjectReindexWatcher() { closeInotify(); }

void ProjectReindexWatcher::watch(const QString& projectId, const QString& hostPath) {
  if (projectId_ == projectId && fd_ >= 0) return;
  stop();
  projectId_ = projectId;
  if (hostPath.isEmpty()) return;
  if (!QFileInfo(hostPath).isDir()) return;
  root_ = QFileInfo(hostPath).absoluteFilePath();
  if (!openInotify()) {
    hvLog(kReindexWatcherTag) << "could not watch " << hostPath << ": " << QString::fromLocal8Bit(std::strerror(errno));
    return;
  }
  buildWatches();
  hvLog(kReindexWatcherTag) << "watching " << hostPath << " for " << projectId;
}

void ProjectReindexWatcher::stop() {
  closeInotify();
  debounce_.cancel();
  projectId_.reset();
  root_.clear();
}

bool ProjectReindexWatcher::openInotify() {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return false;
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &ProjectReindexWatcher::readEvents);
  return true;
}

void ProjectReindexWatcher::closeInotify() {
  notifier_.reset();
  if (fd_ >= 0) ::close(fd_);  // closing drops every watch at once
  fd_ = -1;
  watchedDirs_.clear();
  watchOf_.clear();
  scanRoots_.clear();
  lastScan_.clear();
  scanTimer_.cancel();
  limitLogged_ = false;
}

void ProjectReindexWatcher::buildWatches() {
  addTree(QString());
  ensureScanning();
}

void ProjectReindexWatcher::ensureScanning() {
  if (scanRoots_.isEmpty() || scanTimer_.isActive()) return;
  lastScan_ = snapshotFallback();
  scanTimer_ = clock_->every(options_.scanIntervalMs, this, [this] { scanFallback(); });
}

QString ProjectReindexWatcher::absolute(const QString& relativePath) const {
  return relativePath.isEmpty() ? root_ : root_ + QLatin1Char('/') + relativePath;
}

void ProjectReindexWatcher::addTree(const QString& relativeDir) {
  // Breadth-first, so that when the limit strikes the shallow directories are watched
  // and the deep remainder is scanned.
  QStringList queue{relativeDir};
  while (!queue.isEmpty()) {
    const QString dir = queue.takeFirst();
    if (watchOf_.contains(dir)) continue;
    const bool overLimit = options_.watchLimit >= 0 && watchedDirs_.size() >= options_.watchLimit;
    const int wd = overLimit ? -1 : ::inotify_add_watch(fd_, QFile::encodeName(absolute(dir)).constData(), kMask);
    if (wd < 0) {
      const int error = overLimit ? ENOSPC : errno;
      if (error != ENOSPC) continue;  // gone already, or unreadable: nothing to watch
      if (!limitLogged_) {
        hvLog(kReindexWatcherTag) << "watch limit reached after " << watchedDirs_.size()
                                  << " watches (fs.inotify.max_user_watches = " << maxUserWatches() << "); the rest of "
                                  << root_ << " is scanned every " << options_.scanIntervalMs / 1000 << " s";
        limitLogged_ = true;
      }
      // This directory and everything still queued are scanned instead.
      scanRoots_ << dir << queue;
      return;
    }
    watchedDirs_.insert(wd, dir);
    watchOf_.insert(dir, wd);
    forEachEntry(absolute(dir), [&](const QString& name, bool isDir) {
      if (isDir && !ignoredNames().contains(name)) queue << joinRel(dir, name);
    });
  }
}

void ProjectReindexWatcher::removeTree(const QString& relativeDir) {
  const QString prefix = relativeDir + QLatin1Char('/');
  for (auto it = watchOf_.begin(); it != watchOf_.end();) {
    if (it.key() == relativeDir || it.key().startsWith(prefix)) {
      ::inotify_rm_watch(fd_, it.value());
      watchedDirs_.remove(it.value());
      it = watchOf_.erase(it);
    } else {
      ++it;
    }
  }
}

void ProjectReindexWatcher::readEvents() {
  alignas(inotify_event) char buffer[64 * 1024];
  QStringList noticed;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      if (ev->mask & IN_Q_OVERFLOW) {
        hvLog(kReindexWatcherTag) << "event queue overflowed for " << root_
                                  << "; re-indexing and rebuilding the watches";
        const QString root = root_;
        closeInotify();
        root_ = root;
        if (openInotify()) buildWatches();
        schedule();
        emit changeNoticed(QString());
        return;
      }
      const auto dirIt = watchedDirs_.constFind(ev->wd);
      if (dirIt == watchedDirs_.constEnd()) continue;
      const QString dir = dirIt.value();
      if (ev->mask & IN_IGNORED) {  // the kernel dropped this watch (directory gone)
        watchOf_.remove(dir);
        watchedDirs_.remove(ev->wd);
        continue;
      }
      const QString name = ev->len ? QFile::decodeName(ev->name) : QString();
      const QString path = name.isEmpty() ? dir : joinRel(dir, name);
      if (isIgnored(path)) continue;
      if (ev->mask & IN_ISDIR) {
        if (ev->mask & (IN_DELETE | IN_MOVED_FROM)) removeTree(path);
        if (ev->mask & (IN_CREATE | IN_MOVED_TO)) {
          addTree(path);
          ensureScanning();
        }
      }
      noticed << path;
    }
  }
  if (noticed.isEmpty()) return;
  schedule();
  for (const QString& path : noticed) emit changeNoticed(path);
}

void ProjectReindexWatcher::schedule() {
  debounce_ = clock_->singleShot(kDebounceMs, this, [this] { settle(); });
}

void ProjectReindexWatcher::settle() {
  if (!projectId_) return;
  const QString projectId = *projectId_;
  hvLog(kReindexWatcherTag) << "changes settled → reindex " << projectId;
  if (options_.reindex)
    options_.reindex(projectId);
  else
    (void)ProjectApi::reindexProject(projectId);
  emit reindexRequested(projectId);
}

QHash<QString, qint64> ProjectReindexWatcher::snapshotFallback() const {
  QHash<QString, qint64> snapshot;
  QStringList queue = scanRoots_;
  while (!queue.isEmpty()) {
    const QString dir = queue.takeFirst();
    forEachEntry(absolute(dir), [&](const QString& name, bool isDir) {
      if (ignoredNames().contains(name)) return;
      const QString rel = joinRel(dir, name);
      struct stat st {};
      if (::lstat(QFile::encodeName(absolute(rel)).constData(), &st) != 0) return;
      snapshot.insert(rel, static_cast<qint64>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec + st.st_size);
      if (isDir) queue << rel;
    });
  }
  return snapshot;
}

void ProjectReindexWatcher::scanFallback() {
  QHash<QString, qint64> now = snapshotFallback();
  if (now == lastScan_) return;
  QString changed;
  for (auto it = now.cbegin(); it != now.cend() && changed.isEmpty(); ++it)
    if (lastScan_.value(it.key(), -1) != it.value()) changed = it.key();
  lastScan_ = std::move(now);
  schedule();
  emit changeNoticed(changed);
}

}  // namespace hv
