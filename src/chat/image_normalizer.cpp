#include "chat/image_normalizer.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace hv {

namespace {

constexpr int kMaxSide = 2048;
constexpr int kJpegQuality = 85;

bool startsWith(const QByteArray& bytes, int offset, std::initializer_list<unsigned char> sig) {
  if (bytes.size() < offset + static_cast<qsizetype>(sig.size())) return false;
  int i = offset;
  for (unsigned char c : sig) {
    if (static_cast<unsigned char>(bytes[i++]) != c) return false;
  }
  return true;
}

QByteArray encode(const QImage& image, const char* format, int quality = -1) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, format, quality)) return {};
  return out;
}

// Collects what an encoder writes, and refuses to take more than `cap` bytes: a PNG that
// is going to be too large anyway is abandoned as soon as it passes the limit instead of
// being finished (for a camera-sized photo that is most of the encoding time).
class CappedBuffer : public QIODevice {
 public:
  explicit CappedBuffer(qint64 cap) : cap_(cap) { open(QIODevice::WriteOnly); }
  [[nodiscard]] QByteArray take() { return std::move(data_); }
  [[nodiscard]] bool overflowed() const { return overflowed_; }
  [[nodiscard]] bool isSequential() const override { return true; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    if (data_.size() + size > cap_) {
      overflowed_ = true;
      return -1;
    }
    data_.append(data, size);
    return size;
  }

 private:
  qint64 cap_;
  QByteArray data_;
  bool overflowed_ = false;
};

// The PNG of `image` when it fits in `maxBytes`; empty when it would not (or the encoder
// failed), exactly as if the whole file had been written and then measured. (The PNG
// library notes the cut-off on standard error as "Write Error".)
QByteArray pngWithin(const QImage& image, qint64 maxBytes) {
  CappedBuffer out(maxBytes);
  if (!image.save(&out, "png") || out.overflowed()) return {};
  return out.take();
}

// A re-encoded result: the caller decides on size; `converted` is always set.
NormalizedImage checked(QByteArray bytes, const QString& type) { return {std::move(bytes), type, true}; }

QByteArray formatOf(const QString& mime) {
  // "image/png" → "png": the reader's name for each sniffed type.
  return mime.mid(6).toLatin1();
}

}  // namespace

std::optional<QString> sniffImageMime(const QByteArray& bytes) {
  if (bytes.size() < 12) return std::nullopt;
  if (startsWith(bytes, 0, {0x89, 0x50, 0x4E, 0x47})) return QStringLiteral("image/png");
  if (startsWith(bytes, 0, {0xFF, 0xD8, 0xFF})) return QStringLiteral("image/jpeg");
  if (startsWith(bytes, 0, {0x47, 0x49, 0x46, 0x38})) return QStringLiteral("image/gif");
  if (startsWith(bytes, 0, {0x52, 0x49, 0x46, 0x46}) && startsWith(bytes, 8, {0x57, 0x45, 0x42, 0x50})) {
    return QStringLiteral("image/webp");
  }
  if (startsWith(bytes, 0, {0x42, 0x4D})) return QStringLiteral("image/bmp");
  if (startsWith(bytes, 0, {0x49, 0x49, 0x2A, 0x00}) || startsWith(bytes, 0, {0x4D, 0x4D, 0x00, 0x2A})) {
    return QStringLiteral("image/tiff");
  }
  return std::nullopt;
}

NormalizedImage normalizeForVision(const QByteArray& bytes, const QString& type, qint64 maxBytes) {
  const std::optional<QString> sniffed = sniffImageMime(bytes);
  if (!sniffed) return {bytes, type, false};

  // Formats every vision model reads go as they are while they fit: no decode at all.
  static const QStringList kept{QStringLiteral("image/png"), QStringLiteral("image/jpeg"), QStringLiteral("image/gif"),
                                QStringLiteral("image/webp")};
  if (kept.contains(*sniffed) && bytes.size() <= maxBytes) return {bytes, *sniffed, false};

  QBuffer source;
  source.setData(bytes);
  source.open(QIODevice::ReadOnly);
  QImageReader reader(&source, formatOf(*sniffed));
  // A photo of any sensible size decodes; the reader's default cap (256 MB) would refuse
  // large camera images before we get the chance to shrink them.
  reader.setAllocationLimit(1024);
  QImage image = reader.read();
  if (image.isNull()) return {bytes, *sniffed, false};

  QByteArray png = pngWithin(image, maxBytes);
  if (!png.isEmpty()) return checked(std::move(png), QStringLiteral("image/png"));

  const bool landscape = image.width() >= image.height();
  const int longer = landscape ? image.width() : image.height();
  if (longer > kMaxSide) {
    image = landscape ? image.scaledToWidth(kMaxSide, Qt::SmoothTransformation)
                      : image.scaledToHeight(kMaxSide, Qt::SmoothTransformation);
    png = pngWithin(image, maxBytes);
  }
  if (!png.isEmpty()) return checked(std::move(png), QStringLiteral("image/png"));
  return checked(encode(image, "jpeg", kJpegQuality), QStringLiteral("image/jpeg"));
}

NormalizedImage normalizeForVisionTask(const NormalizeRequest& request) {
  return normalizeForVision(request.bytes, request.mimeType, request.maxBytes);
}

namespace {

// Images are attached one after the other, so two threads are plenty; they are kept apart
// from the global pool so a long re-encode never delays other background work.
QThreadPool& imagePool() {
  static QThreadPool pool;
  static const bool configured = [] {
    pool.setMaxThreadCount(2);
    return true;
  }();
  (void)configured;
  return pool;
}

// A re-encode of a camera-sized image keeps a core busy for seconds. On a loaded machine
// the UI thread must win every wake-up against it, so the worker runs with a lower
// scheduling weight (nice 10; threads inherit nice 0 from the UI thread that starts them).
void lowerWorkerPriority() {
#ifdef Q_OS_LINUX
  thread_local bool lowered = false;
  if (lowered) return;
  lowered = true;
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
}

}  // namespace

QFuture<NormalizeOutcome> startNormalizeForVision(NormalizeRequest request) {
  return QtConcurrent::run(&imagePool(), [request = std::move(request)]() -> NormalizeOutcome {
    lowerWorkerPriority();
    try {
      return {normalizeForVisionTask(request), {}};
    } catch (const std::exception& e) {
      return {std::nullopt, QString::fromUtf8(e.what())};
    } catch (...) {
      return {std::nullopt, QStringLiteral("unknown error")};
    }
  });
}

}  // namespace hv
