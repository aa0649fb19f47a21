#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <optional>

namespace hv {

/// One image to normalise for a vision model: plain data, safe to hand to a worker thread.
struct NormalizeRequest {
  QByteArray bytes;
  QString mimeType;  ///< the type the file was given
  qint64 maxBytes = 4'194'304;
};

/// What a vision model is sent: the bytes, their type, and whether they were re-encoded.
struct NormalizedImage {
  QByteArray bytes;
  QString mimeType;
  bool converted = false;

  bool operator==(const NormalizedImage&) const = default;
};

/// The outcome of a worker run: the image, or the failure's text.
struct NormalizeOutcome {
  std::optional<NormalizedImage> image;
  QString error;
};

/// The image type named by the leading bytes (PNG, JPEG, GIF, WebP, BMP, TIFF), or none
/// (also for fewer than 12 bytes).
[[nodiscard]] std::optional<QString> sniffImageMime(const QByteArray& bytes);

/// Makes `bytes` something a vision model reads within the media limit:
/// PNG, JPEG, GIF and WebP within 4 MB pass untouched (never decoded); other images, and
/// oversized ones, are re-encoded as PNG, shrunk to 2048 pixels on the longer side when
/// still too large, and finally sent as JPEG (quality 85) whatever its size. Bytes that
/// are no image, or that do not decode, come back unchanged.
[[nodiscard]] NormalizedImage normalizeForVision(const QByteArray& bytes, const QString& type,
                                                 qint64 maxBytes = 4'194'304);

/// The worker's entry: normalizeForVision over one request.
[[nodiscard]] NormalizedImage normalizeForVisionTask(const NormalizeRequest& request);

/// Runs normalizeForVisionTask on a pool thread; the future never holds an exception:
/// a failure comes back as the outcome's error text.
[[nodiscard]] QFuture<NormalizeOutcome> startNormalizeForVision(NormalizeRequest request);

}  // namespace hv
