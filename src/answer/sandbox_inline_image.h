#pragma once

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QLabel;

namespace hv {

class NetworkImageLoader;
class ProgressRing;

/// An image of an answer shown inline: a sandbox or web image by URL (through the shared
/// image loader and its limits) or a local file (read only when it is a regular file within
/// the same limits). While a network image loads, a ring with "x / y KB" or "Loading…";
/// when it cannot be shown, a link naming it. A tap on a web image opens it in the
/// browser; a local file is never handed to the desktop opener, it opens in the viewer.
class _SandboxInlineImage : public QWidget {
  Q_OBJECT
 public:
  enum class Status { Loading, Loaded, Failed };

  static _SandboxInlineImage* file(const QString& filePath, bool isDark, QWidget* parent = nullptr,
                                   NetworkImageLoader* loader = nullptr);
  static _SandboxInlineImage* network(const QString& url, bool isDark, QWidget* parent = nullptr,
                                      NetworkImageLoader* loader = nullptr);

  [[nodiscard]] Status status() const { return status_; }
  [[nodiscard]] const QImage& image() const { return image_; }
  /// The caption under the ring while loading.
  [[nodiscard]] QString progressText() const;
  /// The fallback link's text ("🖼  " and the path or the address without its ticket).
  [[nodiscard]] QString fallbackText() const;
  /// The file URI of the path, else the address.
  [[nodiscard]] QUrl _openUri() const;
  /// What a tap does with a loaded local file; by default it opens in the slideshow viewer.
  void setOnOpenFile(std::function<void(const QString& filePath)> open) { onOpenFile_ = std::move(open); }

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;

 signals:
  void statusChanged(hv::_SandboxInlineImage::Status status);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  _SandboxInlineImage(QString filePath, QString url, bool isDark, QWidget* parent, NetworkImageLoader* loader);
  void start();
  void request(const QUrl& url);
  void setStatus(Status status);
  void activate();
  [[nodiscard]] QRectF frameRect() const;
  /// The file name's height at `width`, measured once per width: layouts ask again and
  /// again, and a paragraph of a hundred failed images measured its names for a third of a
  /// second in one event.
  [[nodiscard]] int fallbackHeight(int width) const;

  QString filePath_;
  QString url_;
  bool isDark_;
  NetworkImageLoader* loader_;
  Status status_ = Status::Loading;
  QImage image_;
  qint64 received_ = 0;
  qint64 total_ = -1;
  std::function<void(const QString&)> onOpenFile_;
  QWidget* loadingBox_;
  ProgressRing* ring_;
  QLabel* caption_;
  QLabel* fallback_;
  mutable std::vector<std::pair<int, int>> fallbackHeights_;  ///< (width, height), newest last
  mutable QSize fallbackLine_;                                ///< the fallback text's size on one line, once measured
};

}  // namespace hv
