#pragma once

#include "core/cubit.h"
#include "platform/clock.h"
#include "services/release_cdn.h"
#include "services/update_info.h"

#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hv {

/// The operation a failure ended.
enum class UpdateStep { check, download, install };

/// What the updater shows: one value, replaced on every status change and every
/// reported download step.
struct UpdateState {
  UpdateStatus status = UpdateStatus::idle;
  /// Set only with `failed` and `installed`.
  std::optional<QString> message;
  /// Set only with `failed`: what failed.
  std::optional<UpdateStep> failedStep;
  /// Download progress, 0..1.
  std::optional<double> progress;
  /// The manifest entry of the last successful check.
  std::optional<UpdateInfo> info;
  /// The last verified archive.
  std::optional<QString> downloadedPath;
};

/// Collaborators of the updater; empty fields take the real ones.
struct UpdateServiceOptions {
  Clock* clock = nullptr;
  /// Where versions are installed (installRoot() when empty).
  QString installRoot;
  /// Where archives are downloaded (the updater's own folder in Downloads when empty).
  QString downloadDir;
  /// The version that is running (AppConfig::displayVersion() when empty).
  QString runningVersion;
};

/// Keeps the program up to date from the release manifest: checks, downloads and
/// verifies the archive of a newer version, and on request installs it beside the
/// running one under the install root, where the launcher "start-halvenor.sh" starts
/// whichever version "current.txt" names. The automatic cycle checks every six hours
/// and downloads what it finds, but never installs.
///
/// No operation throws: every failure ends in `failed` with a message.
class UpdateService : public Cubit<UpdateState> {
  Q_OBJECT
 public:
  explicit UpdateService(UpdateServiceOptions options = {}, QObject* parent = nullptr);
  ~UpdateService() override;

  /// The process-wide updater.
  [[nodiscard]] static UpdateService& instance();

  [[nodiscard]] UpdateStatus status() const { return state().status; }
  [[nodiscard]] const std::optional<QString>& message() const { return state().message; }
  [[nodiscard]] const std::optional<double>& progress() const { return state().progress; }
  [[nodiscard]] const std::optional<UpdateInfo>& info() const { return state().info; }
  [[nodiscard]] const std::optional<QString>& downloadedPath() const { return state().downloadedPath; }

  /// (Re)starts the automatic cycle: one now, then one every six hours.
  void startAutoUpdates();
  /// Stops the automatic cycle's timer (a cycle under way runs to its end).
  void stopAutoUpdates();

  /// Fetches and reads the manifest; ends in `available`, `upToDate` or `failed`.
  QCoro::Task<void> check();
  /// Downloads and verifies the archive of `info`; true when it ended in `downloaded`.
  QCoro::Task<bool> download();
  /// Installs the verified archive of `info` beside the running version.
  QCoro::Task<bool> install();

  /// The install root this updater works in.
  [[nodiscard]] QString installRoot() const { return root_; }

  /// Starts the installed version (the one "current.txt" names, else the flat
  /// install, else the launcher) as a detached process. The caller quits afterwards.
  void relaunch(const QString& root);
  /// Opens the folder that holds the downloaded archive.
  void revealDownload();

  /// The manifest address on the release CDN for this build's channel.
  [[nodiscard]] static QString manifestUrl();
  /// Positive when `version` is newer than the running version, 0 when equal, negative when older.
  [[nodiscard]] static int compareVersions(const QString& version);
  /// As above, against `running`.
  [[nodiscard]] static int compareVersions(const QString& version, const QString& running);

  /// The launcher script's text.
  [[nodiscard]] static QByteArray launcherScript();

 private:
  struct VerifiedArchive {
    QString path;
    QString version;
    QString sha256;
  };

  QCoro::Task<void> _autoCycle();
  void _set(UpdateStatus status, std::optional<QString> message = std::nullopt,
            std::optional<UpdateStep> failedStep = std::nullopt);
  void _setProgress(double fraction);
  /// Takes the verified archive at `path` as the release `version` to install.
  void _takeArchive(const QString& path, const QString& version, const QString& sha256);
  [[nodiscard]] QString _downloadDir() const;
  void _writeLauncher(const QString& root);
  void _writeCurrent(const QString& root, const QString& version);
  void _pruneOldVersions(const QString& root, const QString& keep);
  [[nodiscard]] static std::optional<QString> _resolveTargetExe(const QString& root);
  [[nodiscard]] static QString _basename(const QString& path);

  Clock* clock_;
  QString root_;
  QString downloadDirOverride_;
  QString runningVersion_;
  QNetworkAccessManager nam_;
  std::optional<VerifiedArchive> archive_;
  TimerHandle timer_;
  bool cycleRunning_ = false;
};

}  // namespace hv
