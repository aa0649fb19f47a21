#pragma once

#include <QString>

#include <optional>

namespace hv {

/// Where a path really leads: absolute, cleaned ("." and empty pieces gone), every
/// symbolic link on the way replaced by its target, ".." taken after the links before it,
/// as the kernel would walk it. Pieces that do not exist are kept as written ("..."
/// after one of them drops it). "\" is an ordinary name character. Empty for an empty or
/// relative path, and for a path that runs through more than 40 links (a loop).
[[nodiscard]] QString resolvedPath(const QString& path);

/// True when `path` is `root` or lies below it: both resolved (resolvedPath), then
/// compared piece by piece, case-sensitively. "/p/../etc" is not under "/p", "/u/Proj" is
/// not under "/u/proj", "/p2" is not under "/p", and a link inside the root that leads out
/// is not under it. An empty or relative path (or root) is under nothing; every absolute
/// path is under "/".
[[nodiscard]] bool _isPathUnder(const QString& path, const QString& root);

/// `path` resolved (a relative one taken from `root`), when it is `root` or lies below it;
/// none otherwise, and none when the path is empty or the root empty or relative.
[[nodiscard]] std::optional<QString> resolveUnderRoot(const QString& path, const QString& root);

/// `path` relative to `root` (both resolved) as its names, outermost first; empty for the
/// root itself; none when the path is not under the root.
[[nodiscard]] std::optional<QStringList> piecesBelow(const QString& path, const QString& root);

}  // namespace hv
