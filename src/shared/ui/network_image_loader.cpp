#include "shared/ui/network_image_loader.h"

#include "core/log.h"
#include "shared/ui/svg_refusal.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#include <functional>

namespace hv {

namespace {

bool isFetchable(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

bool looksLikeSvg(const QByteArray& body) {
  const QByteArray head = body.left(1024).trimmed().toLower();
  return head.startsWith("<svg") || head.startsWith("<?xml") || head.contains("<svg");
}

struct Decoded {
  QImage image;
  QString failure;
};

/// Runs on a worker: the whole body in, the image (at most `maxSide` on its longest side)
/// or why there is none out.
Decoded decodeImage(const QByteArray& body, const NetworkImageLoader::Limits& limits) {
  if (looksLikeSvg(body)) {
    if (const QString refusal = NetworkImageLoader::svgRefusal(body, limits.maxSvgShapes); !refusal.isEmpty())
      return {{}, refusal};
  }
  QBuffer buffer;
  buffer.setData(body);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (size.isValid() && qint64(size.width()) * size.height() > limits.maxPixels)
    return {{}, QStringLiteral("more than %1 pixels").arg(limits.maxPixels)};
  if (size.isValid() && std::max(size.width(), size.height()) > limits.maxSide)
    reader.setScaledSize(size.scaled(limits.maxSide, limits.maxSide, Qt::KeepAspectRatio));
  const QImage image = reader.read();
  if (image.isNull()) return {{}, QStringLiteral("not a readable image: %1").arg(reader.errorString())};
  if (qint64(image.width()) * image.height() > limits.maxPixels)
    return {{}, QStringLiteral("more than %1 pixels").arg(limits.maxPixels)};
  return {image, {}};
}

}  // namespace

QString NetworkImageLoader::svgRefusal(const QByteArray& body, qint64 maxShapes) {
  return hv::svgRefusal(body, maxShapes);
}

NetworkImageLoader::NetworkImageLoader(const QString& diskCacheDir, Limits limits, QObject* parent)
    : QObject(parent), limits_(limits), network_(new QNetworkAccessManager(this)) {
  memory_.setMaxCost(static_cast<qsizetype>(std::max<qint64>(1, limits_.memoryCacheBytes / 1024)));
  network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
  // Decoding an image of the pixel cap as 32-bit colour needs more than Qt's default
  // allocation limit; the pixel cap is what bounds memory here.
  const int neededMb = static_cast<int>(limits_.maxPixels * 4 / (1024 * 1024)) + 16;
  if (QImageReader::allocationLimit() < neededMb) QImageReader::setAllocationLimit(neededMb);
  if (!diskCacheDir.isEmpty()) {
    auto* disk = new QNetworkDiskCache(network_);
    disk->setCacheDirectory(diskCacheDir);
    disk->setMaximumCacheSize(256LL * 1024 * 1024);
    network_->setCache(disk);
  }
}

NetworkImageLoader::~NetworkImageLoader() = default;

NetworkImageLoader& NetworkImageLoader::instance() {
  static QPointer<NetworkImageLoader> loader;
  if (!loader) {
    loader = new NetworkImageLoader(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                                    QStringLiteral("/images"));
    // Deleted, and its network thread stopped, while the application object goes: a thread
    // left running when the process exits reaches libraries already torn down and crashes
    // the process on its way out.
    qAddPostRoutine([] { delete loader.data(); });
  }
  return *loader;
}

QString NetworkImageLoader::loggable(const QUrl& url) {
  return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

std::optional<QImage> NetworkImageLoader::cached(const QUrl& url) const {
  if (const QImage* image = memory_.object(url.toString())) return *image;
  return std::nullopt;
}

NetworkImageReply* NetworkImageLoader::load(const QUrl& url) {
  const QString key = url.toString();
  if (auto existing = inFlight_.value(key); existing) return existing;

  auto* handle = new NetworkImageReply(this);
  handle->url_ = url;
  if (const auto image = cached(url)) {
    QTimer::singleShot(0, handle, [handle, image = *image] {
      emit handle->finished(image);
      handle->deleteLater();
    });
    return handle;
  }
  if (!isFetchable(url)) {
    QTimer::singleShot(0, handle, [this, handle] { fail(handle, QStringLiteral("not an http or https address")); });
    return handle;
  }

  QNetworkRequest request(url);
  request.setTransferTimeout(limits_.timeoutMs);
  // Images from model-named hosts never carry or keep the user's cookies.
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, true);
  QNetworkReply* reply = network_->get(request);
  inFlight_.insert(key, handle);

  connect(reply, &QNetworkReply::metaDataChanged, handle, [this, reply] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > limits_.maxBytes) reply->abort();
  });
  connect(reply, &QNetworkReply::downloadProgress, handle, [this, reply, handle](qint64 received, qint64 total) {
    if (received > limits_.maxBytes) {
      reply->abort();
      return;
    }
    emit handle->progress(received, total > 0 ? total : -1);
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply, handle] { onFinished(reply, handle); });
  auto* deadline = new QTimer(reply);
  deadline->setSingleShot(true);
  connect(deadline, &QTimer::timeout, reply, [reply] {
    reply->setProperty("hvDeadline", true);
    reply->abort();
  });
  deadline->start(limits_.timeoutMs);
  return handle;
}

void NetworkImageLoader::onFinished(QNetworkReply* reply, NetworkImageReply* handle) {
  reply->deleteLater();
  const QUrl url = handle->url_;
  inFlight_.remove(url.toString());
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
  if (length.isValid() && length.toLongLong() > limits_.maxBytes) {
    fail(handle, QStringLiteral("larger than %1 bytes").arg(limits_.maxBytes));
    return;
  }
  if (reply->property("hvDeadline").toBool()) {
    fail(handle, QStringLiteral("not loaded within %1 ms").arg(limits_.timeoutMs));
    return;
  }
  if (reply->error() != QNetworkReply::NoError) {
    // An abort from the byte cap reads as "operation canceled"; say what happened instead.
    const bool overCap = reply->error() == QNetworkReply::OperationCanceledError;
    fail(handle, overCap ? QStringLiteral("larger than %1 bytes").arg(limits_.maxBytes)
                         : (status != 0 ? QStringLiteral("HTTP %1").arg(status) : reply->errorString()));
    return;
  }
  if (status != 0 && (status < 200 || status >= 300)) {
    fail(handle, QStringLiteral("HTTP %1").arg(status));
    return;
  }
  const QByteArray body = reply->readAll();
  if (body.size() > limits_.maxBytes) {
    fail(handle, QStringLiteral("larger than %1 bytes").arg(limits_.maxBytes));
    return;
  }
  // Decoding a large picture takes seconds: it runs on a worker, and the image comes back
  // to this thread whole.
  QPointer<NetworkImageLoader> self(this);
  QPointer<NetworkImageReply> guard(handle);
  const Limits limits = limits_;
  QThreadPool::globalInstance()->start([self, guard, body, limits] {
    Decoded decoded = decodeImage(body, limits);
    // Handed to the application object, which outlives the loader: the loader may go
    // while the worker runs, and is checked on its own thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, guard, decoded = std::move(decoded)] {
          if (self) self->onDecoded(guard, decoded.image, decoded.failure);
        },
        Qt::QueuedConnection);
  });
}

void NetworkImageLoader::onDecoded(const QPointer<NetworkImageReply>& handle, const QImage& image,
                                   const QString& failure) {
  if (!handle) return;
  if (!failure.isEmpty()) {
    fail(handle, failure);
    return;
  }
  memory_.insert(handle->url_.toString(), new QImage(image),
                 static_cast<qsizetype>(std::max<qint64>(1, image.sizeInBytes() / 1024)));
  emit handle->finished(image);
  handle->deleteLater();
}

void NetworkImageLoader::fail(NetworkImageReply* handle, const QString& reason) {
  hvWarn("NetworkImageLoader") << "image " << loggable(handle->url_) << " not shown: " << reason;
  emit handle->failed(reason);
  handle->deleteLater();
}

}  // namespace hv
