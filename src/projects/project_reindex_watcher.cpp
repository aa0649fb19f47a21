#include "projects/project_reindex_watcher.h"

#include "api/project_api.h"
#include "core/log.h"
#include "projects/host_folder_policy.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPromise>
#include <QSocketNotifier>
#include <QThreadPool>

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

/// An inotify instance, closed with its last owner unless taken.
struct InotifyHandle {
  int fd = -1;
  InotifyHandle() = default;
  InotifyHandle(const InotifyHandle&) = delete;
  InotifyHandle& operator=(const InotifyHandle&) = delete;
  ~InotifyHandle() {
    if (fd >= 0) ::close(fd);
  }
};

/// What the walk on the worker set up.
struct WatchTree {
  std::shared_ptr<InotifyHandle> handle;
  QHash<int, QString> dirs;
  std::map<QString, int> watchOf;
  QStringList scanRoots;
  QHash<QString, qint64> snapshot;
  bool limitReached = false;
  int rootError = 0;
};

/// The watches being added: where, and what is held so far.
struct WatchAdder {
  int fd;
  const QString& root;
  int watchLimit;
  QHash<int, QString>& dirs;
  std::map<QString, int>& watchOf;
  QStringList& scanRoots;
  const std::atomic_bool* cancelled = nullptr;
};

QString absoluteIn(const QString& root, const QString& relativePath) {
  return relativePath.isEmpty() ? root : root + QLatin1Char('/') + relativePath;
}

/// Watches `start` and every directory below it that is not ignored, breadth-first, so
/// that when the limit strikes the shallow directories are watched and the deep
/// remainder is scanned. True when the limit struck. `rootError` gets why `start` itself
/// could not be watched.
bool addWatches(WatchAdder& a, const QString& start, int* rootError = nullptr) {
  QStringList queue{start};
  while (!queue.isEmpty()) {
    if (a.cancelled && a.cancelled->load()) return false;
    const QString dir = queue.takeFirst();
    if (a.watchOf.count(dir)) continue;
    const bool overLimit = a.watchLimit >= 0 && a.dirs.size() >= a.watchLimit;
    const int wd =
        overLimit ? -1 : ::inotify_add_watch(a.fd, QFile::encodeName(absoluteIn(a.root, dir)).constData(), kMask);
    if (wd < 0) {
      const int error = overLimit ? ENOSPC : errno;
      if (error != ENOSPC) {  // gone already, or unreadable: nothing to watch
        if (rootError && dir == start) *rootError = error;
        continue;
      }
      // This directory and everything still queued are scanned instead.
      a.scanRoots << dir << queue;
      return true;
    }
    a.dirs.insert(wd, dir);
    a.watchOf.emplace(dir, wd);
    forEachEntry(absoluteIn(a.root, dir), [&](const QString& name, bool isDir) {
      if (isDir && !ProjectReindexWatcher::ignoredNames().contains(name)) queue << joinRel(dir, name);
    });
  }
  return false;
}

/// Modification time and size of every entry below the scan roots.
QHash<QString, qint64> snapshotOf(const QString& root, const QStringList& scanRoots,
                                  const std::atomic_bool* cancelled) {
  QHash<QString, qint64> snapshot;
  QStringList queue = scanRoots;
  while (!queue.isEmpty()) {
    if (cancelled && cancelled->load()) return {};
    const QString dir = queue.takeFirst();
    forEachEntry(absoluteIn(root, dir), [&](const QString& name, bool isDir) {
      if (ProjectReindexWatcher::ignoredNames().contains(name)) return;
      const QString rel = joinRel(dir, name);
      struct stat st {};
      if (::lstat(QFile::encodeName(absoluteIn(root, rel)).constData(), &st) != 0) return;
      snapshot.insert(rel, static_cast<qint64>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec + st.st_size);
      if (isDir) queue << rel;
    });
  }
  return snapshot;
}

WatchTree walkTree(const QString& root, int watchLimit, const std::atomic_bool& cancelled) {
  WatchTree tree;
  tree.handle = std::make_shared<InotifyHandle>();
  tree.handle->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (tree.handle->fd < 0) {
    tree.rootError = errno;
    return tree;
  }
  WatchAdder adder{.fd = tree.handle->fd,
                   .root = root,
                   .watchLimit = watchLimit,
                   .dirs = tree.dirs,
                   .watchOf = tree.watchOf,
                   .scanRoots = tree.scanRoots,
                   .cancelled = &cancelled};
  tree.limitReached = addWatches(adder, QString(), &tree.rootError);
  if (!tree.scanRoots.isEmpty()) tree.snapshot = snapshotOf(root, tree.scanRoots, &cancelled);
  return tree;
}

/// Runs `work` on the worker pool and hands its result to `done` on `context`'s thread;
/// nothing is handed on once `context` is gone.
template <typename T, typename Work, typename Done>
void runOnWorker(QObject* context, Work work, Done done) {
  auto promise = std::make_shared<QPromise<T>>();
  auto* watcher = new QFutureWatcher<T>(context);
  QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)] {
    watcher->deleteLater();
    if (watcher->future().resultCount() > 0) done(watcher->future().result());
  });
  watcher->setFuture(promise->future());
  promise->start();
  QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
    promise->addResult(work());
    promise->finish();
  });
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
  if (projectId_ == projectId && (fd_ >= 0 || cancelBuild_)) return;
  stop();
  projectId_ = projectId;
  if (hostPath.isEmpty()) return;
  const QFileInfo info(hostPath);
  if (!info.isDir()) {
    hvLog(kReindexWatcherTag) << "not watching " << hostPath << ": no such folder on this machine";
    return;
  }
  // A linked folder may be a link itself: its watch has to be on what it leads to.
  const QString resolved = info.canonicalFilePath();
  if (resolved.isEmpty() || !host_folders::allowed(resolved, host_folders::Use::Browse)) {
    hvLog(kReindexWatcherTag) << "not watching " << hostPath << ": " << host_folders::kNotAvailable;
    return;
  }
  root_ = resolved;
  buildWatches();
}

void ProjectReindexWatcher::stop() {
  closeInotify();
  debounce_.cancel();
  projectId_.reset();
  root_.clear();
}

bool ProjectReindexWatcher::openInotify() {
  if (fd_ < 0) return false;
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &ProjectReindexWatcher::readEvents);
  return true;
}

void ProjectReindexWatcher::closeInotify() {
  if (cancelBuild_) *cancelBuild_ = true;
  cancelBuild_.reset();
  scanRunning_ = false;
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
  auto cancel = std::make_shared<std::atomic_bool>(false);
  cancelBuild_ = cancel;
  const QString root = root_;
  const int limit = options_.watchLimit;
  runOnWorker<WatchTree>(
      this, [root, limit, cancel] { return walkTree(root, limit, *cancel); },
      [this, cancel](const WatchTree& tree) {
        // Stopped, or another folder was asked for, while the walk ran.
        if (cancel != cancelBuild_ || *cancel || !projectId_) return;
        if (tree.handle->fd < 0 || !tree.watchOf.count(QString())) {
          hvLog(kReindexWatcherTag) << "could not watch " << root_ << ": "
                                    << QString::fromLocal8Bit(std::strerror(tree.rootError ? tree.rootError : EIO));
          return;
        }
        fd_ = std::exchange(tree.handle->fd, -1);
        openInotify();
        watchedDirs_ = tree.dirs;
        watchOf_ = tree.watchOf;
        scanRoots_ = tree.scanRoots;
        lastScan_ = tree.snapshot;
        if (tree.limitReached) logLimit();
        if (!scanRoots_.isEmpty() && !scanTimer_.isActive())
          scanTimer_ = clock_->every(options_.scanIntervalMs, this, [this] { scanFallback(); });
        hvLog(kReindexWatcherTag) << "watching " << root_ << " for " << *projectId_ << " (" << watchedDirs_.size()
                                  << " folders)";
        emit watching(*projectId_);
      });
}

void ProjectReindexWatcher::logLimit() {
  if (limitLogged_) return;
  hvLog(kReindexWatcherTag) << "watch limit reached after " << watchedDirs_.size()
                            << " watches (fs.inotify.max_user_watches = " << maxUserWatches() << "); the rest of "
                            << root_ << " is scanned every " << options_.scanIntervalMs / 1000 << " s";
  limitLogged_ = true;
}

void ProjectReindexWatcher::ensureScanning() {
  if (scanRoots_.isEmpty() || scanTimer_.isActive()) return;
  scanTimer_ = clock_->every(options_.scanIntervalMs, this, [this] { scanFallback(); });
}

QString ProjectReindexWatcher::absolute(const QString& relativePath) const { return absoluteIn(root_, relativePath); }

void ProjectReindexWatcher::addTree(const QString& relativeDir) {
  WatchAdder adder{.fd = fd_,
                   .root = root_,
                   .watchLimit = options_.watchLimit,
                   .dirs = watchedDirs_,
                   .watchOf = watchOf_,
                   .scanRoots = scanRoots_};
  if (addWatches(adder, relativeDir)) logLimit();
}

void ProjectReindexWatcher::removeTree(const QString& relativeDir) {
  const auto drop = [this](std::map<QString, int>::iterator it) {
    ::inotify_rm_watch(fd_, it->second);
    watchedDirs_.remove(it->second);
    return watchOf_.erase(it);
  };
  if (const auto it = watchOf_.find(relativeDir); it != watchOf_.end()) drop(it);
  // The directories below it are one range of the ordered index.
  const QString prefix = relativeDir + QLatin1Char('/');
  for (auto it = watchOf_.lower_bound(prefix); it != watchOf_.end() && it->first.startsWith(prefix);) it = drop(it);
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
        buildWatches();
        schedule();
        emit changeNoticed(QString());
        return;
      }
      const auto dirIt = watchedDirs_.constFind(ev->wd);
      if (dirIt == watchedDirs_.constEnd()) continue;
      const QString dir = dirIt.value();
      if (ev->mask & IN_IGNORED) {  // the kernel dropped this watch (directory gone)
        watchOf_.erase(dir);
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

void ProjectReindexWatcher::scanFallback() {
  if (scanRunning_ || scanRoots_.isEmpty() || !cancelBuild_) return;
  scanRunning_ = true;
  const auto token = cancelBuild_;
  const QString root = root_;
  const QStringList roots = scanRoots_;
  runOnWorker<QHash<QString, qint64>>(
      this, [root, roots, token] { return snapshotOf(root, roots, token.get()); },
      [this, token](const QHash<QString, qint64>& now) {
        if (token != cancelBuild_ || *token) return;
        scanRunning_ = false;
        if (now == lastScan_) return;
        QString changed;
        for (auto it = now.cbegin(); it != now.cend() && changed.isEmpty(); ++it)
          if (lastScan_.value(it.key(), -1) != it.value()) changed = it.key();
        lastScan_ = now;
        schedule();
        emit changeNoticed(changed);
      });
}

}  // namespace hv
