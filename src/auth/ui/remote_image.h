#pragma once

#include <QImage>
#include <QObject>
#include <QUrl>

namespace hv {

/// An image loaded once over the network (the product logo). Loads are shared and
/// kept for the process, so screens that come and go do not fetch again.
class RemoteImage : public QObject {
  Q_OBJECT
 public:
  enum class Status { Loading, Ready, Failed };

  explicit RemoteImage(const QUrl& url, QObject* parent = nullptr);

  [[nodiscard]] Status status() const { return status_; }
  [[nodiscard]] const QImage& image() const { return image_; }

 signals:
  /// The image arrived or could not be loaded.
  void changed();

 private:
  void take(const QImage& image);
  Status status_ = Status::Loading;
  QImage image_;
};

}  // namespace hv
