#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace hv {

namespace http {
class HttpServer;
class Exchange;
}  // namespace http

/// Shares one folder of this computer with a phone on the same network: a small web
/// page to browse it, download files and upload files into it. Plain HTTP on all IPv4
/// interfaces at a port the system picks; every request carries a token that exists
/// only while sharing runs, so a new share invalidates every old link.
class LanFileShareServer : public QObject {
  Q_OBJECT
 public:
  /// Preference: the largest file one upload may write, in bytes.
  static constexpr const char* kMaxUploadBytesKey = "lanShare.maxUploadBytes";
  static constexpr qint64 kDefaultMaxUploadBytes = 4LL * 1024 * 1024 * 1024;
  /// The most items one listing returns.
  static constexpr int kMaxListItems = 5000;

  explicit LanFileShareServer(QObject* parent = nullptr);
  ~LanFileShareServer() override;

  /// The process-wide share.
  [[nodiscard]] static LanFileShareServer& instance();

  /// Stops any share, then shares `folderPath`. Throws std::runtime_error
  /// "Folder does not exist: <path>" or the bind failure.
  QCoro::Task<void> start(QString folderPath);
  /// Stops sharing at once, dropping open connections. Nothing when not sharing.
  QCoro::Task<void> stop();
  /// The same, without waiting (for destructors).
  void stopNow();

  [[nodiscard]] bool isRunning() const;
  [[nodiscard]] const QString& token() const { return token_; }
  [[nodiscard]] int port() const { return port_; }
  /// The shared folder with symbolic links resolved; empty when stopped.
  [[nodiscard]] const QString& root() const { return root_; }

  /// "http://<address>:<port>/?t=<token>", or none when not sharing.
  [[nodiscard]] std::optional<QString> shareUrlFor(const QString& address) const;

  /// IPv4 addresses at which a phone may reach this computer, best first.
  [[nodiscard]] static QStringList resolveLanIps();
  /// Orders addresses: 192.168. first, then 10., then 172., then the rest;
  /// link-local 169.254. addresses are dropped.
  [[nodiscard]] static QStringList rankLanIps(const QStringList& addresses);

  /// The absolute path inside the shared folder that `relative` names, or none when it
  /// would leave the folder (by "..", ".", empty segments, ":" or a symbolic link).
  [[nodiscard]] std::optional<QString> _safeEntity(const QString& relative) const;

  /// The largest file one upload may write.
  [[nodiscard]] static qint64 maxUploadBytes();

 private:
  void handle(std::shared_ptr<http::Exchange> exchange);
  void route(const std::shared_ptr<http::Exchange>& exchange);
  void servePage(http::Exchange* exchange);
  void serveList(http::Exchange* exchange);
  void serveDownload(http::Exchange* exchange);
  void serveUpload(const std::shared_ptr<http::Exchange>& exchange);

  QPointer<http::HttpServer> server_;
  QString root_;
  QString token_;
  int port_ = 0;
};

}  // namespace hv
