#include "files/host_file_listing.h"

#include "files/path_rules.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace hv {

bool hostEntryLess(const HostFileEntry& a, const HostFileEntry& b) {
  if (a.isDir != b.isDir) return a.isDir;
  return a.name.toLower() < b.name.toLower();
}

FolderListing listFolder(const QString& path) {
  FolderListing listing{.path = path};
  const QByteArray native = QFile::encodeName(path);
  struct stat folder {};
  if (::stat(native.constData(), &folder) != 0) {
    const int error = errno;
    listing.status =
        error == ENOENT || error == ENOTDIR ? FolderListing::Status::notFound : FolderListing::Status::failed;
    listing.error = QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral(": ") + path;
    return listing;
  }
  if (!S_ISDIR(folder.st_mode)) {
    listing.status = FolderListing::Status::notFound;
    return listing;
  }
  DIR* dir = ::opendir(native.constData());
  if (!dir) {
    listing.status = FolderListing::Status::failed;
    listing.error = QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + path;
    return listing;
  }
  const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
  // Sorted by a key made once per entry: lower-casing inside the comparison would do it
  // n log n times.
  std::vector<std::pair<QString, HostFileEntry>> keyed;
  while (const dirent* child = ::readdir(dir)) {
    const char* name = child->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    const QByteArray childPath = native + (native.endsWith('/') ? "" : "/") + name;
    struct stat own {};
    struct stat target {};
    if (::lstat(childPath.constData(), &own) != 0) continue;
    if (::stat(childPath.constData(), &target) != 0) continue;  // a dangling link
    HostFileEntry entry;
    entry.name = QFile::decodeName(name);
    entry.path = prefix + entry.name;
    entry.isDir = S_ISDIR(own.st_mode);
    entry.size = static_cast<qint64>(target.st_size);
    keyed.emplace_back(entry.name.toLower(), std::move(entry));
  }
  ::closedir(dir);
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.second.isDir != b.second.isDir) return a.second.isDir;
    return a.first < b.first;
  });
  listing.entries.reserve(static_cast<qsizetype>(keyed.size()));
  for (auto& [key, entry] : keyed) listing.entries.append(std::move(entry));
  return listing;
}

std::optional<QString> _translatePath(const QString& path, bool sandboxPaths, const QString& root,
                                      const QString& mirror) {
  if (!sandboxPaths) return path;
  std::optional<QStringList> below = piecesBelow(path, mirror);
  if (!below) below = piecesBelow(path, root);
  if (!below) return std::nullopt;
  return QStringLiteral("/halvenor-files/") + below->join(QLatin1Char('/'));
}

}  // namespace hv
