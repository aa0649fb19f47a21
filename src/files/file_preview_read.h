#pragma once

#include <QFuture>
#include <QString>

#include <optional>

namespace hv {

/// The most of a file a preview reads. A preview holds the whole text, highlighted and laid
/// out; a log of a few hundred megabytes would take the memory and the UI with it. Larger
/// files are handed to the desktop ("Open with…").
inline constexpr qint64 kPreviewMaxBytes = 2 * 1024 * 1024;

/// One file read for a preview, or why it was not.
struct FilePreviewRead {
  enum class Status {
    ok,
    /// Missing, unreadable, or not UTF-8 text: `error` says which.
    failed,
    /// A folder, a FIFO, a socket or a device (also behind a link): never opened for reading,
    /// since a FIFO or a terminal blocks and /dev/zero never ends.
    notRegular,
    /// A regular file larger than the cap; nothing of it was kept.
    tooLarge,
  };
  QString path;
  Status status = Status::failed;
  /// Bytes, from the status of what the path leads to; 0 when that could not be read.
  qint64 size = 0;
  QString text;
  QString error;

  bool operator==(const FilePreviewRead&) const = default;
};

/// Reads `path` (links followed) as UTF-8 text when it leads to a regular file of at most
/// `maxBytes`. Never blocks on a FIFO or a device: those are refused before any open, and
/// the open itself does not wait (a file swapped for a FIFO meanwhile is refused after it).
/// Blocking on the disk: run it on a worker (startPreviewRead).
[[nodiscard]] FilePreviewRead readPreviewFile(const QString& path, qint64 maxBytes = kPreviewMaxBytes);

/// readPreviewFile on the shared thread pool; the result is handed over once.
[[nodiscard]] QFuture<FilePreviewRead> startPreviewRead(const QString& path, qint64 maxBytes = kPreviewMaxBytes);

/// A size for the preview's header: "512B", "1.5K", "2.0M" (one decimal, no space).
[[nodiscard]] QString _formatSize(qint64 bytes);

/// The type of a file name: the text after its last "." in lower case; empty without one.
[[nodiscard]] QString previewFileType(const QString& name);

/// How a preview renders a file by its type.
enum class PreviewKind { source, markdown, mermaid };
[[nodiscard]] PreviewKind previewKindOf(const QString& name);

/// The highlight language of a file name for the preview's source view; none: plain text.
[[nodiscard]] std::optional<QString> previewLanguageOf(const QString& name);

/// The last part of a path split at "/" or "\".
[[nodiscard]] QString previewFileName(const QString& path);

}  // namespace hv
