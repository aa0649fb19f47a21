#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace hv {

/// A file could not be written (or was refused) by writeFileReplacing.
class FileWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Writes `bytes` as the whole content of `path`: first to a temporary file in the same
/// folder, then renamed over the old file, so a reader (or a crash) never meets half a
/// file and the previous content stays whole when the write fails. A `path` that is a
/// symbolic link is refused rather than written through. Throws FileWriteError.
void writeFileReplacing(const QString& path, const QByteArray& bytes);

/// Creates `folderPath` with any missing parents. A folder that is a symbolic link, or a
/// file in its place, is refused. Throws FileWriteError.
void ensureRealFolder(const QString& folderPath);

}  // namespace hv
