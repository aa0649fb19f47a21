#include "chat/attachment_intake.h"

#include "core/log.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>

#include <qcoro/qcorofuture.h>

#include <stdexcept>

namespace hv {

namespace {

constexpr const char* kAttachmentIntakeTag = "ChatInputField";

QByteArray readWholeFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
  return file.readAll();
}

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

ClipboardContents clipboardContents(const QMimeData* data) {
  ClipboardContents out;
  if (data == nullptr) return out;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) out.filePaths << url.toLocalFile();
  }
  if (data->hasImage()) {
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (!image.isNull()) {
      QBuffer buffer(&out.imagePng);
      buffer.open(QIODevice::WriteOnly);
      image.save(&buffer, "png");
    }
  }
  return out;
}

QString mimeTypeForName(const QString& nameOrPath, const QString& fallback) {
  static const QMimeDatabase db;
  const QMimeType type = db.mimeTypeForFile(nameOrPath, QMimeDatabase::MatchExtension);
  if (!type.isValid() || type.isDefault()) return fallback;
  return type.name();
}

QString withExtension(const QString& name, const QString& extension) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot > 0 ? name.left(dot) : name;
  return stem + QLatin1Char('.') + extension;
}

QString extensionForImageType(const QString& type) {
  if (type == QLatin1String("image/png")) return QStringLiteral("png");
  if (type == QLatin1String("image/jpeg")) return QStringLiteral("jpg");
  if (type == QLatin1String("image/gif")) return QStringLiteral("gif");
  if (type == QLatin1String("image/webp")) return QStringLiteral("webp");
  return QStringLiteral("bin");
}

QString lastPathPiece(const QString& path, const QString& fallback) {
  static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
  const QStringList pieces = path.split(separators, Qt::SkipEmptyParts);
  return pieces.isEmpty() ? fallback : pieces.last();
}

QCoro::Task<AttachmentDraft> buildAttachmentDraft(QString name, QByteArray bytes, QString type,
                                                  ImageNormalizerRun normalize) {
  if (type.startsWith(QLatin1String("image/"))) {
    NormalizeOutcome outcome;
    try {
      // Temporaries are kept out of co_await expressions: GCC 12 mishandles their lifetime.
      QFuture<NormalizeOutcome> future = normalize(NormalizeRequest{bytes, type, AttachmentDraft::kMaxMediaBytes});
      outcome = co_await future;
    } catch (const std::exception& e) {
      outcome.error = errorText(e);
    }
    if (outcome.image) {
      bytes = outcome.image->bytes;
      type = outcome.image->mimeType;
      if (outcome.image->converted) name = withExtension(name, extensionForImageType(type));
    } else {
      if (const auto sniffed = sniffImageMime(bytes)) type = *sniffed;
      hvLog(kAttachmentIntakeTag) << "image normalize failed for " << name << ": " << outcome.error;
    }
  }

  AttachmentDraft draft;
  draft.fileName = name;
  draft.contentType = type;
  const qint64 limit = AttachmentDraft::maxSizeForType(type);
  if (bytes.size() > limit) {
    draft.encoding = QStringLiteral("text");
    draft.rejected = true;
    draft.rejectReason = AttachmentDraft::formatBytes(bytes.size()) + QStringLiteral(" — over ") +
                         AttachmentDraft::formatBytes(limit) + QStringLiteral(" limit");
    co_return draft;
  }
  if (AttachmentDraft::isMediaType(type)) {
    draft.content = QString::fromLatin1(bytes.toBase64());
    draft.encoding = QStringLiteral("base64");
  } else {
    draft.content = QString::fromLatin1(bytes);
    draft.encoding = QStringLiteral("text");
  }
  co_return draft;
}

QCoro::Task<void> attachPickedFiles(QStringList paths, AttachmentSink sink, ImageNormalizerRun normalize) {
  for (const QString& path : paths) {
    try {
      QByteArray bytes = readWholeFile(path);
      const QString name = QFileInfo(path).fileName();
      auto task =
          buildAttachmentDraft(name, std::move(bytes), mimeTypeForName(path, QStringLiteral("text/plain")), normalize);
      const AttachmentDraft draft = co_await std::move(task);
      sink(draft);
    } catch (const std::exception& e) {
      hvLog(kAttachmentIntakeTag) << "file picker error: " << errorText(e);
    }
  }
}

QCoro::Task<void> attachDroppedPaths(QStringList paths, AttachmentSink sink, FolderDropHandler onFolder,
                                     ImageNormalizerRun normalize) {
  for (const QString& path : paths) {
    try {
      if (QFileInfo(path).isDir()) {
        if (onFolder) {
          auto task = onFolder(path);
          co_await std::move(task);
        }
        continue;
      }
      QByteArray bytes = readWholeFile(path);
      const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
      auto task =
          buildAttachmentDraft(name, std::move(bytes), mimeTypeForName(path, QStringLiteral("text/plain")), normalize);
      const AttachmentDraft draft = co_await std::move(task);
      sink(draft);
    } catch (const std::exception& e) {
      hvLog(kAttachmentIntakeTag) << "drop read error for " << path.mid(path.lastIndexOf(QLatin1Char('/')) + 1) << ": "
                                  << errorText(e);
    }
  }
}

QCoro::Task<int> attachFromClipboard(ClipboardContents contents, qint64 nowMs, AttachmentSink sink,
                                     ImageNormalizerRun normalize) {
  int attached = 0;
  try {
    for (const QString& path : contents.filePaths) {
      try {
        const QString name = lastPathPiece(path, QStringLiteral("pasted-file"));
        const QString type = mimeTypeForName(path, QStringLiteral("application/octet-stream"));
        if (!AttachmentDraft::isSupportedType(type)) {
          hvLog(kAttachmentIntakeTag) << "paste skipped unsupported type: " << type << " (" << name << ")";
          continue;
        }
        QByteArray bytes = readWholeFile(path);
        auto task = buildAttachmentDraft(name, std::move(bytes), type, normalize);
        const AttachmentDraft draft = co_await std::move(task);
        sink(draft);
        ++attached;
      } catch (const std::exception& e) {
        hvLog(kAttachmentIntakeTag) << "paste file read error for " << path << ": " << errorText(e);
      }
    }
    if (attached > 0) co_return attached;
    if (!contents.imagePng.isEmpty()) {
      const QString name = QStringLiteral("pasted-image-%1.png").arg(nowMs);
      auto task = buildAttachmentDraft(name, contents.imagePng, QStringLiteral("image/png"), normalize);
      const AttachmentDraft draft = co_await std::move(task);
      sink(draft);
      ++attached;
    }
  } catch (const std::exception& e) {
    hvLog(kAttachmentIntakeTag) << "clipboard paste error: " << errorText(e);
  }
  co_return attached;
}

}  // namespace hv
