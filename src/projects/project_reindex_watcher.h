#pragma once

#include "platform/clock.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace hv {

/// How a ProjectReindexWatcher reaches the service and the clock.
struct ReindexWatcherOptions {
  Clock* clock = nullptr;
  /// Asks for the re-index; ProjectApi::reindexProject (not awaited) when empty.
  std::function<void(const QString& projectId)> reindex;
  /// At most this many watches (tests); -1: as many as the system allows.
  int watchLimit = -1;
  /// How often the directories beyond the watch limit are scanned.
  qint64 scanIntervalMs = 15000;
};

/// Watches the open project's linked folder and asks the service to re-index it once
/// the folder has been quiet for 6 s after a change. One inotify watch per directory,
/// read on the event loop; build outputs, dependencies and tool folders are pruned and
/// cost no watch. When the system's watch limit runs out, the directories left over are
/// scanned for changed modification times instead, so changes there still count.
class ProjectReindexWatcher : public QObject {
  Q_OBJECT
 public:
  using Options = ReindexWatcherOptions;

  /// The folder names that never count as a change and are not watched.
  static const QStringList& ignoredNames();

  explicit ProjectReindexWatcher(Options options = {}, QObject* parent = nullptr);
  ~ProjectReindexWatcher() override;

  /// Starts watching `hostPath` for `projectId` (after stopping any other watch). The
  /// same project while watching does nothing; an empty path watches nothing; a folder
  /// that does not exist is skipped quietly.
  void watch(const QString& projectId, const QString& hostPath);
  /// Drops the watches and the pending re-index and forgets the project.
  void stop();

  /// True when `relativePath` (below the watched folder, "/"-separated) lies in or is
  /// one of the ignored names.
  [[nodiscard]] static bool isIgnored(const QString& relativePath);

  [[nodiscard]] int watchCount() const { return static_cast<int>(watchedDirs_.size()); }
  /// Directories (relative) whose trees are scanned because the watch limit ran out.
  [[nodiscard]] const QStringList& scannedRoots() const { return scanRoots_; }
  [[nodiscard]] bool hasPendingReindex() const { return debounce_.isActive(); }

 signals:
  /// A change that counts was seen (the debounce restarted); `relativePath` is below
  /// the watched folder.
  void changeNoticed(const QString& relativePath);
  /// The folder settled and a re-index was asked for.
  void reindexRequested(const QString& projectId);

 private:
  bool openInotify();
  void closeInotify();
  void buildWatches();
  /// Starts the periodic scan once some directories could not be watched.
  void ensureScanning();
  /// Watches `relativeDir` and every directory below it that is not ignored.
  void addTree(const QString& relativeDir);
  /// Drops the watches of `relativeDir` and below.
  void removeTree(const QString& relativeDir);
  void readEvents();
  void schedule();
  void settle();
  void scanFallback();
  [[nodiscard]] QHash<QString, qint64> snapshotFallback() const;
  [[nodiscard]] QString absolute(const QString& relativePath) const;

  Options options_;
  Clock* clock_;
  std::optional<QString> projectId_;
  QString root_;
  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  /// Watch descriptor → directory relative to the root ("" for the root itself).
  QHash<int, QString> watchedDirs_;
  QHash<QString, int> watchOf_;
  bool limitLogged_ = false;
  QStringList scanRoots_;
  QHash<QString, qint64> lastScan_;
  TimerHandle scanTimer_;
  TimerHandle debounce_;
};

}  // namespace hv
