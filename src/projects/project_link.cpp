#include "projects/project_link.h"

#include "core/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace hv {

namespace {

/// A marker is a few hundred bytes; anything near this is not one.
constexpr qint64 kMaxMarkerBytes = 256 * 1024;

enum class MarkerRead { Missing, Refused, Read };

/// Reads `path` when it is a regular file of at most kMaxMarkerBytes, without following a
/// link at its last step and without waiting on a FIFO or device.
MarkerRead readMarkerFile(const QString& path, QByteArray& out) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? MarkerRead::Missing : MarkerRead::Refused;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxMarkerBytes) {
    ::close(fd);
    return MarkerRead::Refused;
  }
  out.resize(static_cast<qsizetype>(st.st_size));
  qsizetype got = 0;
  while (got < out.size()) {
    const ssize_t n = ::read(fd, out.data() + got, static_cast<size_t>(out.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += n;
  }
  ::close(fd);
  out.truncate(got);
  return MarkerRead::Read;
}

}  // namespace

std::optional<Json> ProjectLinker::checkExistingProjectFile(const QString& folderPath) {
  try {
    const QString hvPath = QDir(folderPath).filePath(QStringLiteral(".hv"));
    // Only a real folder: a link named ".hv" may lead anywhere.
    const QFileInfo hvInfo(hvPath);
    if (hvInfo.isSymLink() || !hvInfo.isDir()) return std::nullopt;
    const QDir hvDir(hvPath);
    QByteArray bytes;
    MarkerRead read = readMarkerFile(hvDir.filePath(QStringLiteral("project.local.json")), bytes);
    if (read == MarkerRead::Missing) read = readMarkerFile(hvDir.filePath(QStringLiteral("project.json")), bytes);
    if (read != MarkerRead::Read) {
      if (read == MarkerRead::Refused)
        hvLog("ProjectCubit") << "project marker in " << folderPath << " skipped: not a regular file, or larger than "
                              << kMaxMarkerBytes / 1024 << " KB";
      return std::nullopt;
    }
    std::optional<Json> parsed = json::tryParse(bytes);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return parsed;
  } catch (const std::exception& e) {
    hvLog("ProjectCubit") << "project marker unreadable in " << folderPath << ": " << e.what();
    return std::nullopt;
  }
}

}  // namespace hv
