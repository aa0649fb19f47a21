#pragma once

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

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

/// The file name a download is saved under: the last path component of `name`; nothing
/// for "", "." and "..".
[[nodiscard]] std::optional<QString> sandboxSaveName(const QString& name);

/// Fetches `url` (60 s for the whole answer) into `folder`/`name`, creating the folder
/// when missing, and returns the saved path. The body goes to a temporary file beside the
/// target that replaces it only once complete: a failed download leaves an older file of
/// that name as it was, and a symbolic link at the target is replaced, never written
/// through. Throws SandboxDownloadError.
QCoro::Task<QString> downloadSandboxFile(QNetworkAccessManager* network, QUrl url, QString folder, QString name,
                                         int timeoutMs = 60000);

}  // namespace hv
