#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace hv {

/// One row of the host file browser.
struct HostFileEntry {
  /// The last part of the path.
  QString name;
  /// The full path as the listing gave it (the folder's path, "/", the name).
  QString path;
  /// A real folder; a link is never one, even when it points to a folder.
  bool isDir = false;
  /// Bytes, from the file status (a link's target's size).
  qint64 size = 0;

  bool operator==(const HostFileEntry&) const = default;
};

/// Folders first, then by the names in lower case (compared by character codes).
[[nodiscard]] bool hostEntryLess(const HostFileEntry& a, const HostFileEntry& b);

/// The direct children of one folder, sorted, or why there are none.
struct FolderListing {
  enum class Status { ok, notFound, failed };
  QString path;
  Status status = Status::ok;
  QList<HostFileEntry> entries;
  /// The failure's text when failed.
  QString error;
};

/// Lists `path` without following links into folders: a link is an entry of its own,
/// never a folder; its size is its target's. Nothing is hidden (dot files, ".git" and
/// the like are listed). A child whose status cannot be read (a dangling link) is left
/// out. Blocking: run it on a worker.
[[nodiscard]] FolderListing listFolder(const QString& path);

/// What lists a folder for the browser; listFolder unless a test gives its own.
using HostFolderLister = std::function<FolderListing(const QString& path)>;

/// The path handed out (copied, dragged) for a host path: unchanged unless
/// `sandboxPaths`; else the path as the sandbox sees it, "/halvenor-files" followed by
/// the part below `mirror` (else below `root`), e.g. "$HOME/halvenor-files/app/main.c" ->
/// "/halvenor-files/app/main.c" and the mirror itself -> "/halvenor-files/". Paths are
/// compared by whole names after resolving links, so "$HOME/halvenor-files2/a" is not below
/// the mirror. A path below neither has no sandbox form: none, rather than another file
/// that happens to share its name.
[[nodiscard]] std::optional<QString> _translatePath(const QString& path, bool sandboxPaths, const QString& root,
                                                    const QString& mirror);

}  // namespace hv
