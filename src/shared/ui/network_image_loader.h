#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace hv {

/// One image being fetched: progress while the body arrives, then finished or failed,
/// exactly once. Shared by every caller that asked for the same address meanwhile;
/// deletes itself after its last signal.
class NetworkImageReply : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  [[nodiscard]] QUrl url() const { return url_; }

 signals:
  /// `total` is -1 while the server has not said how long the body is.
  void progress(qint64 received, qint64 total);
  void finished(const QImage& image);
  /// `reason` is for logs and tests; the caller shows its broken-image look.
  void failed(const QString& reason);

 private:
  friend class NetworkImageLoader;
  QUrl url_;
};

/// Images named by URL (model answers, sandbox files), decoded on a worker thread and kept
/// in a memory cache by address, over an HTTP disk cache.
///
/// The addresses come from model text, so each image is held to a budget: http and https
/// only, at most 20 MiB of body and 50 megapixels, 30 s per transfer, no cookies sent or
/// kept, never a downgrade from https on a redirect. A URL's query may carry a short-lived
/// ticket, so log lines show the address without it.
class NetworkImageLoader : public QObject {
  Q_OBJECT
 public:
  struct Limits {
    qint64 maxBytes = 20LL * 1024 * 1024;
    qint64 maxPixels = 50'000'000;
    /// For the whole transfer, not only between two packets: a server that drips a byte
    /// now and then would otherwise keep an image loading for ever.
    int timeoutMs = 30'000;
    qint64 memoryCacheBytes = 96LL * 1024 * 1024;
    /// The longest side an image is kept at: larger ones are scaled down while they are
    /// decoded (on a worker), so neither memory nor painting pays for pixels no screen shows.
    int maxSide = 2560;
    /// An SVG whose <use> elements would draw more shapes than this is not drawn.
    qint64 maxSvgShapes = 20'000;
  };

  /// `diskCacheDir` empty: no disk cache.
  explicit NetworkImageLoader(const QString& diskCacheDir, Limits limits, QObject* parent = nullptr);
  explicit NetworkImageLoader(const QString& diskCacheDir = {}, QObject* parent = nullptr)
      : NetworkImageLoader(diskCacheDir, Limits{}, parent) {}
  ~NetworkImageLoader() override;

  /// The process-wide loader, with its disk cache in the user's cache folder.
  [[nodiscard]] static NetworkImageLoader& instance();

  /// The decoded image when this address was loaded before and is still in memory.
  [[nodiscard]] std::optional<QImage> cached(const QUrl& url) const;

  /// Starts (or joins) loading `url`. The reply's signals come from the event loop, never
  /// from inside this call, so the caller can connect first.
  [[nodiscard]] NetworkImageReply* load(const QUrl& url);

  /// The address as log lines show it: no user name, password, query or fragment.
  [[nodiscard]] static QString loggable(const QUrl& url);

  /// Why an SVG from outside is not drawn, or empty when it may be (see svgRefusal in
  /// shared/ui/svg_refusal.h, which the fuzz run feeds on its own).
  [[nodiscard]] static QString svgRefusal(const QByteArray& body, qint64 maxShapes);

 private:
  void onFinished(QNetworkReply* reply, NetworkImageReply* handle);
  void onDecoded(const QPointer<NetworkImageReply>& handle, const QImage& image, const QString& failure);
  void fail(NetworkImageReply* handle, const QString& reason);

  Limits limits_;
  QNetworkAccessManager* network_;
  QCache<QString, QImage> memory_;
  QHash<QString, QPointer<NetworkImageReply>> inFlight_;
};

}  // namespace hv
