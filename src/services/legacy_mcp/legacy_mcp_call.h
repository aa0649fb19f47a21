#pragma once

#include "platform/clock.h"
#include "services/legacy_mcp/legacy_mcp_transport.h"
#include "services/legacy_mcp/sse_block_reader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <optional>

namespace hv {

/// The running state of one call of legacyMcpCall: waiting for the endpoint, waiting for
/// the reply (after the post), done. It owns its network clients and deletes itself
/// after release(), once a post still under way has ended.
class LegacyMcpCall : public QObject {
  Q_OBJECT
 public:
  explicit LegacyMcpCall(LegacyMcpCallOptions options);

  void start();
  [[nodiscard]] bool isDone() const { return done_; }
  [[nodiscard]] const std::optional<Json>& result() const { return result_; }
  [[nodiscard]] const QString& errorText() const { return error_; }
  /// The caller is done with it.
  void release();

 signals:
  void finished();

 private:
  void onHeaders();
  void onData();
  void onStreamEnd();
  void onBlock(const SseBlock& block);
  void onEndpoint(const QString& reference);
  void onMessage(const QString& data);
  void post(const QUrl& endpoint);
  void onPostEnd();
  void complete(Json result);
  void fail(const QString& text);
  void finish();

  LegacyMcpCallOptions options_;
  QNetworkAccessManager nam_;
  QUrl sseUrl_;
  qint64 id_ = 0;
  QPointer<QNetworkReply> stream_;
  QPointer<QNetworkReply> post_;
  SseBlockReader reader_;
  TimerHandle connectTimer_;
  TimerHandle boundTimer_;
  TimerHandle releaseTimer_;
  bool headers_ = false;
  bool posted_ = false;
  bool done_ = false;
  bool released_ = false;
  std::optional<Json> result_;
  QString error_;
};

}  // namespace hv
