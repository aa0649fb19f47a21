#pragma once

#include "platform/clock.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace hv {

/// Whether code intelligence can be used here.
enum class CoderToolsState {
  ready,             ///< installed, and no language servers are listed or one is on the PATH
  noLanguageServer,  ///< installed, but none of the listed language servers is on the PATH
  notInstalled,
  unsupported,  ///< no build of the client for this platform
};

/// One step of an install: what it is doing and how far (none for a step without a measure).
struct CoderToolsProgress {
  QString message;
  /// 0 to 1; none for an indeterminate step.
  std::optional<double> fraction;
  bool operator==(const CoderToolsProgress&) const = default;
};

/// A language of the cached server list and the command whose presence on the PATH
/// means its language server is installed.
struct LanguageServerProbe {
  QString language;
  QString probe;
  bool operator==(const LanguageServerProbe&) const = default;
};

/// Collaborators of the service; empty fields take the real ones.
struct CoderToolsServiceOptions {
  /// Where the client, its marker and the server list live ("lsp" in the application
  /// support folder when empty).
  QString cacheDir;
  /// The manifest address (manifestUrl() when empty).
  QString manifestUrl;
  /// This platform's manifest key (coderToolsPlatformId() when unset).
  std::function<std::optional<QString>()> platformId;
  Clock* clock = nullptr;
};

/// Downloads, verifies and installs the code-intelligence client "agent-lsp" from the
/// manifest on the release CDN, keeps the manifest's list of language servers, and says
/// whether the client is installed and whether one of those servers is on the PATH.
///
/// Nothing is kept in memory: every check reads the folder again. An install writes the
/// client under a temporary name and renames it into place, after removing the
/// ".installed" marker and before writing it again, so an install cut short leaves
/// `notInstalled`, never a truncated client reported as ready.
class CoderToolsService : public QObject {
  Q_OBJECT
 public:
  explicit CoderToolsService(CoderToolsServiceOptions options = {}, QObject* parent = nullptr);

  /// The process-wide service.
  [[nodiscard]] static CoderToolsService& instance();
  /// The manifest address of this build's release CDN.
  [[nodiscard]] static QString manifestUrl();

  [[nodiscard]] QString cacheDir() const { return cacheDir_; }
  /// The client's path when it is installed; none otherwise.
  [[nodiscard]] std::optional<QString> installedPath() const;

  virtual QCoro::Task<CoderToolsState> check();
  /// The distinct probe commands of the cached server list, sorted.
  [[nodiscard]] virtual QStringList knownLanguageServerProbes() const;
  /// The cached entries whose probe command is on the PATH, in the list's order.
  QCoro::Task<QList<LanguageServerProbe>> availableLanguageServers();

  /// Downloads and installs the client, reporting each step to `onProgress`. False on
  /// any failure (with at most a log line); nothing is installed then.
  virtual QCoro::Task<bool> install(std::function<void(const CoderToolsProgress&)> onProgress);

 private:
  struct Fetch {
    QUrl url;
    qint64 deadlineMs = 0;
    /// The deadline ends when the answer's head has arrived (the body may take longer).
    bool deadlineUntilHead = false;
    /// After each piece of the body: (received, stated length or -1).
    std::function<void(qint64, qint64)> onBody;
  };

  [[nodiscard]] QString _binary() const;
  [[nodiscard]] QString _marker() const;
  [[nodiscard]] QString _serversCache() const;
  [[nodiscard]] bool _clientInstalled() const;
  [[nodiscard]] QList<LanguageServerProbe> _probes() const;
  QCoro::Task<bool> _onPath(QString command);
  /// The body of a 200 answer; none for another status. Throws when there is no answer.
  QCoro::Task<std::optional<QByteArray>> _get(Fetch fetch);
  QCoro::Task<std::optional<QByteArray>> _download(QUrl url, std::function<void(const CoderToolsProgress&)> onProgress);

  QString cacheDir_;
  QString manifestUrl_;
  std::function<std::optional<QString>()> platformId_;
  Clock* clock_;
  QNetworkAccessManager nam_;
};

}  // namespace hv
