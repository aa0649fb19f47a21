#pragma once

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

namespace hv {

/// Why a sandbox file was not saved; what() is the description the snack bar shows
/// after "Download failed: " (a refused status reads "Exception: HTTP 404").
class SandboxDownloadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The folder sandbox files are saved to: the setting when it is non-empty, otherwise
/// (also when it could not be read) "$HOME/Downloads" ($USERPROFILE when HOME is unset).
[[nodiscard]] QString sandboxDownloadFolder(const std::optional<QString>& setting);

/// The file name a download is saved under: the last path component of `name`, without
/// control and bidirectional-formatting characters (which could make "exe.txt" read as
/// "txt.exe") and cut to 255 bytes keeping its extension; nothing for "", "." and "..".
[[nodiscard]] std::optional<QString> sandboxSaveName(const QString& name);

/// `name` with " (n)" before its extension, as file managers number copies:
/// "report.pdf" → "report (1).pdf", "archive.tar.gz" → "archive (1).tar.gz".
[[nodiscard]] QString sandboxNumberedName(const QString& name, int n);

/// How large a sandbox file may be: past this the save stops and nothing is kept.
inline constexpr qint64 kSandboxDownloadMaxBytes = 256LL * 1024 * 1024;

/// How a save goes.
struct SandboxDownloadOptions {
  /// For the whole answer.
  int timeoutMs = 60000;
  qint64 maxBytes = kSandboxDownloadMaxBytes;
  /// Told the size the server announces, once its answer starts (not when it says none).
  std::function<void(qint64 bytes)> onSize;
};

/// Fetches `url` into `folder`/`name`, creating the folder when missing, and returns the
/// saved path. The body goes to a temporary file beside the target and takes the name
/// only once complete; an existing file (or link) of that name is never replaced: the
/// save takes the first free " (n)" name instead. A body larger than `maxBytes` (by its
/// announced length or as it arrives) stops the save. Throws SandboxDownloadError.
QCoro::Task<QString> downloadSandboxFile(QNetworkAccessManager* network, QUrl url, QString folder, QString name,
                                         SandboxDownloadOptions options = {});

}  // namespace hv
