#pragma once

#include "chat/attachment_draft.h"
#include "chat/image_normalizer.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

class QMimeData;

namespace hv {

/// Receives each finished draft, in the order of the picker, the drop or the clipboard.
using AttachmentSink = std::function<void(const AttachmentDraft&)>;
/// Handles one dropped folder (links it as a project and pins it); a failure is thrown.
using FolderDropHandler = std::function<QCoro::Task<void>(QString path)>;
/// Starts image normalisation off the UI thread (startNormalizeForVision, or a stand-in).
using ImageNormalizerRun = std::function<QFuture<NormalizeOutcome>(NormalizeRequest)>;

/// What the clipboard holds that can become attachments: copied files, or an image.
struct ClipboardContents {
  QStringList filePaths;
  QByteArray imagePng;  ///< the clipboard image encoded as PNG; empty when none
};

/// The file paths and the image (as PNG) of clipboard data; empty parts when absent.
[[nodiscard]] ClipboardContents clipboardContents(const QMimeData* data);

/// The MIME type of a file name or path by its extension, or `fallback` when the standard
/// table has none.
[[nodiscard]] QString mimeTypeForName(const QString& nameOrPath, const QString& fallback);

/// `name` with its extension replaced: cut at the last "." unless that dot starts the
/// name, then "." + `extension` (photo.bmp → photo.png, .hidden → .hidden.png).
[[nodiscard]] QString withExtension(const QString& name, const QString& extension);

/// The file extension used for a normalised image type ("png", "jpg", "gif", "webp",
/// else "bin").
[[nodiscard]] QString extensionForImageType(const QString& type);

/// The last non-empty piece of `path` split at "/" or "\", or `fallback` when none.
[[nodiscard]] QString lastPathPiece(const QString& path, const QString& fallback);

/// Turns one file into a draft. Images are normalised in a worker first (a converted
/// image is renamed to its new type's extension); a file over its type's limit becomes a
/// rejected draft with "<size> — over <limit> limit"; media go base64, the rest as text
/// (one character per byte).
[[nodiscard]] QCoro::Task<AttachmentDraft> buildAttachmentDraft(QString name, QByteArray bytes, QString type,
                                                                ImageNormalizerRun normalize = startNormalizeForVision);

/// Attaches picked files in order (any type; only the size limit applies). A file that
/// cannot be read is logged and skipped.
QCoro::Task<void> attachPickedFiles(QStringList paths, AttachmentSink sink,
                                    ImageNormalizerRun normalize = startNormalizeForVision);

/// Attaches dropped paths in order: a folder goes to `onFolder`, a file becomes a draft.
/// A failure of one path is logged and the next goes on.
QCoro::Task<void> attachDroppedPaths(QStringList paths, AttachmentSink sink, FolderDropHandler onFolder,
                                     ImageNormalizerRun normalize = startNormalizeForVision);

/// Attaches what Control+V offers: the supported copied files, or, when none was
/// attached, the clipboard image as "pasted-image-<ms>.png". Returns the drafts added.
QCoro::Task<int> attachFromClipboard(ClipboardContents contents, qint64 nowMs, AttachmentSink sink,
                                     ImageNormalizerRun normalize = startNormalizeForVision);

}  // namespace hv
