#include "files/path_rules.h"

#include <QFile>
#include <QStringList>

#include <deque>
#include <filesystem>
#include <system_error>

namespace hv {

namespace {

// Linux gives up on a path after 40 links (ELOOP); so do we.
constexpr int kMaxLinks = 40;

QString parentOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

/// The target a link names, as written; none when it is not a link or cannot be read.
std::optional<QString> linkTarget(const QString& path) {
  namespace fs = std::filesystem;
  const fs::path native(QFile::encodeName(path).toStdString());
  std::error_code error;
  const auto status = fs::symlink_status(native, error);
  if (error || !fs::is_symlink(status)) return std::nullopt;
  const fs::path target = fs::read_symlink(native, error);
  if (error) return std::nullopt;
  return QFile::decodeName(QByteArray::fromStdString(target.native()));
}

}  // namespace

QString resolvedPath(const QString& path) {
  if (!path.startsWith(QLatin1Char('/'))) return {};
  std::deque<QString> todo;
  for (const QString& piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) todo.push_back(piece);
  QString current = QStringLiteral("/");
  int links = 0;
  while (!todo.empty()) {
    const QString piece = todo.front();
    todo.pop_front();
    if (piece == QLatin1String(".")) continue;
    if (piece == QLatin1String("..")) {
      // `current` has no links left in it, so its parent is the real one.
      current = parentOf(current);
      continue;
    }
    const QString next = current == QLatin1String("/") ? current + piece : current + QLatin1Char('/') + piece;
    if (const auto target = linkTarget(next)) {
      if (++links > kMaxLinks) return {};
      const QStringList pieces = target->split(QLatin1Char('/'), Qt::SkipEmptyParts);
      for (auto it = pieces.crbegin(); it != pieces.crend(); ++it) todo.push_front(*it);
      if (target->startsWith(QLatin1Char('/'))) current = QStringLiteral("/");
      continue;
    }
    current = next;
  }
  return current;
}

bool _isPathUnder(const QString& path, const QString& root) {
  const QString p = resolvedPath(path);
  const QString r = resolvedPath(root);
  if (p.isEmpty() || r.isEmpty()) return false;
  if (r == QLatin1String("/")) return true;
  return p == r || p.startsWith(r + QLatin1Char('/'));
}

std::optional<QString> resolveUnderRoot(const QString& path, const QString& root) {
  const QString r = resolvedPath(root);
  if (r.isEmpty() || path.isEmpty()) return std::nullopt;
  const QString full = path.startsWith(QLatin1Char('/')) ? path : root + QLatin1Char('/') + path;
  const QString p = resolvedPath(full);
  if (p.isEmpty()) return std::nullopt;
  if (r == QLatin1String("/") || p == r || p.startsWith(r + QLatin1Char('/'))) return p;
  return std::nullopt;
}

std::optional<QStringList> piecesBelow(const QString& path, const QString& root) {
  const QString r = resolvedPath(root);
  const auto p = resolveUnderRoot(path, root);
  if (!p) return std::nullopt;
  return p->mid(r.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

}  // namespace hv
