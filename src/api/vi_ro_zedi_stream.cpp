#include "api/vi_ro_zedi_stream.h"

#include "config/env.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include "platform/tls_gate.h"

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include <chrono>

namespace hv {

void ChatStreamAbortHandle::abort() {
  aborted_ = true;
  if (auto abortNow = std::exchange(abortNow_, nullptr)) abortNow();
}

namespace ViRoZedi {

Json _streamRequestBody(const ChatStreamRequest& request) {
  Json body = Json::object();
  body["message"] = json::toStd(request.message);
  if (request.sessionId) body["sessionId"] = json::toStd(*request.sessionId);
  if (request.clientContext) body["clientContext"] = *request.clientContext;
  if (request.agentName && !request.agentName->isEmpty()) body["agentName"] = json::toStd(*request.agentName);
  const auto list = [](const QList<Json>& items) {
    Json out = Json::array();
    for (const auto& item : items) out.push_back(item);
    return out;
  };
  if (!request.attachments.isEmpty()) body["attachments"] = list(request.attachments);
  if (!request.contextRefs.isEmpty()) body["contextRefs"] = list(request.contextRefs);
  if (!request.projectId.isEmpty()) body["projectId"] = json::toStd(request.projectId);
  if (!request.modelName.isEmpty()) body["modelName"] = json::toStd(request.modelName);
  if (!request.provider.isEmpty()) body["provider"] = json::toStd(request.provider);
  return body;
}

namespace {

constexpr qint64 kSliceBytes = 16 * 1024;
constexpr qint64 kSliceBudgetMs = 8;
constexpr qsizetype kMaxErrorBodyBytes = 64 * 1024;

// One HTTP request of an exchange: the answer's status decides how its body is read.
class StreamAttempt : public std::enable_shared_from_this<StreamAttempt> {
 public:
  enum class Mode { Unknown, Streaming, CollectingError, Ignoring };

  StreamAttempt(const ChatStreamRequest& request, const ChatStreamCallbacks& callbacks)
      : request_(request), callbacks_(callbacks), reader_(callbacks) {}

  // The attempt may end inside one of its reply's signals, so the reply and the client
  // are deleted later, never under Qt's feet.
  ~StreamAttempt() {
    if (reply_) {
      reply_->disconnect();
      reply_->abort();
      reply_->deleteLater();
    }
    nam_->deleteLater();
  }

  QNetworkReply* start() {
    QNetworkRequest http(QUrl(Env::baseUrl() + QStringLiteral("/api/v1/chat/stream")));
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    http.setRawHeader("Content-Type", "application/json");
    http.setRawHeader("Authorization", "Bearer " + request_.token.toUtf8());
    http.setRawHeader("Accept", "text/event-stream");
    http.setRawHeader("Cache-Control", "no-cache");
    reply_ = nam_->post(http, json::dump(_streamRequestBody(request_)));
    // Connected before anyone awaits the reply, so these run first on "finished".
    const std::weak_ptr<StreamAttempt> weak = weak_from_this();
    QObject::connect(reply_, &QNetworkReply::metaDataChanged, [weak] {
      if (auto self = weak.lock()) self->onMetaData();
    });
    QObject::connect(reply_, &QNetworkReply::readyRead, [weak] {
      if (auto self = weak.lock()) self->onReadyRead();
    });
    QObject::connect(reply_, &QNetworkReply::finished, [weak] {
      if (auto self = weak.lock()) self->onFinished();
    });
    return reply_;
  }

  /// Ends the exchange here (the abort handle).
  void abortLocally() {
    if (ended_) return;
    ended_ = true;
    reader_.abortLocally();
    // Last: aborting the reply finishes it, which may resume the awaiting request.
    if (reply_) reply_->abort();
  }

  [[nodiscard]] bool retryWithoutContext() const { return retry_; }
  /// Still reading a body that has fully arrived, a slice per turn of the event loop.
  [[nodiscard]] bool stillReading() const { return continuation_ || finishWaiting_; }

 private:
  void onMetaData() {
    if (mode_ != Mode::Unknown || ended_) return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return;
    status_ = status.toInt();
    if (status_ == 401) {
      mode_ = Mode::Ignoring;
      ended_ = true;
      if (callbacks_.onError) callbacks_.onError(ApiException(QStringLiteral("Token expired"), 401, QString()));
      dropReplyLater();
    } else if (status_ == 400 && request_.clientContext) {
      // Some services refuse the client context; the message matters more.
      mode_ = Mode::Ignoring;
      ended_ = true;
      retry_ = true;
      dropReplyLater();
    } else if (status_ == 200) {
      mode_ = Mode::Streaming;
    } else {
      mode_ = Mode::CollectingError;
    }
  }

  // Aborting from inside the reply's own header signal confuses it: do it right after.
  void dropReplyLater() {
    QMetaObject::invokeMethod(
        reply_,
        [reply = reply_] {
          if (reply) reply->abort();
        },
        Qt::QueuedConnection);
  }

  void onReadyRead() {
    if (mode_ == Mode::Unknown) onMetaData();
    drain();
  }

  /// Reads what has arrived in slices, for at most a frame's time; the rest waits for
  /// the next turn of the event loop, so a burst never holds the window still.
  /// Whether everything that arrived was read.
  bool drain() {
    if (!reply_ || continuation_) return false;
    QElapsedTimer spent;
    spent.start();
    while (reply_->bytesAvailable() > 0) {
      if (spent.elapsed() >= kSliceBudgetMs) {
        continuation_ = true;
        const std::weak_ptr<StreamAttempt> weak = weak_from_this();
        QMetaObject::invokeMethod(
            reply_,
            [weak] {
              if (auto self = weak.lock()) self->resume();
            },
            Qt::QueuedConnection);
        return false;
      }
      const QByteArray piece = reply_->read(kSliceBytes);
      switch (mode_) {
        case Mode::Streaming:
          if (ended_) break;
          try {
            reader_.feed(piece);
          } catch (const std::exception& e) {
            // A callback failed: the exchange cannot go on in a known state.
            reader_.fail(StreamError::failure(QString::fromUtf8(e.what())));
          }
          if (reader_.finished()) {
            // Ended by what it read (a cap, malformed text): the rest is not wanted.
            ended_ = true;
            dropReplyLater();
          }
          break;
        case Mode::CollectingError:
          // Only the start of an error page is worth showing.
          if (errorBody_.size() < kMaxErrorBodyBytes) errorBody_ += piece.left(kMaxErrorBodyBytes - errorBody_.size());
          break;
        default:
          break;
      }
    }
    return true;
  }

  void resume() {
    continuation_ = false;
    if (!drain()) return;
    if (finishWaiting_) {
      finishWaiting_ = false;
      onFinished();
    }
  }

  void onFinished() {
    if (mode_ == Mode::Unknown) onMetaData();
    if (ended_) return;
    if (continuation_) {
      // The body is still being read a slice at a time; it ends once that is done.
      finishWaiting_ = true;
      return;
    }
    if (mode_ == Mode::Unknown) {
      ended_ = true;
      if (callbacks_.onError) callbacks_.onError(StreamError::failure(reply_->errorString()));
      return;
    }
    if (!drain()) {
      finishWaiting_ = true;
      return;
    }
    if (ended_) return;
    ended_ = true;
    if (mode_ == Mode::Streaming) {
      try {
        if (reply_->error() == QNetworkReply::NoError)
          reader_.endOfBody();
        else
          reader_.fail(StreamError::failure(reply_->errorString()));
      } catch (const std::exception& e) {
        reader_.fail(StreamError::failure(QString::fromUtf8(e.what())));
      }
    } else if (mode_ == Mode::CollectingError) {
      if (callbacks_.onError)
        callbacks_.onError(ApiException(QStringLiteral("Stream failed"), status_, QString::fromUtf8(errorBody_)));
    }
  }

  ChatStreamRequest request_;
  ChatStreamCallbacks callbacks_;
  ChatStreamReader reader_;
  QNetworkAccessManager* nam_ = new QNetworkAccessManager;  // one client per call, closed with it
  QPointer<QNetworkReply> reply_;
  Mode mode_ = Mode::Unknown;
  int status_ = 0;
  QByteArray errorBody_;
  bool ended_ = false;
  bool retry_ = false;
  bool continuation_ = false;
  bool finishWaiting_ = false;
};

QCoro::Task<void> runStream(ChatStreamRequest request, ChatStreamCallbacks callbacks,
                            std::shared_ptr<ChatStreamAbortHandle> handle) {
  for (;;) {
    co_await TlsGate::before(QUrl(Env::baseUrl()));
    auto attempt = std::make_shared<StreamAttempt>(request, callbacks);
    QPointer<QNetworkReply> reply = attempt->start();
    handle->bind([weak = std::weak_ptr<StreamAttempt>(attempt)] {
      if (auto self = weak.lock()) self->abortLocally();
    });
    if (reply && !reply->isFinished()) co_await qCoro(reply.data()).waitForFinished();
    while (attempt->stillReading()) co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    handle->bind(nullptr);
    if (!attempt->retryWithoutContext() || handle->isAborted()) co_return;
    request.clientContext.reset();
  }
}

}  // namespace

ChatStreamCall sendMessageStream(ChatStreamRequest request, ChatStreamCallbacks callbacks) {
  auto handle = std::make_shared<ChatStreamAbortHandle>();
  auto task = runStream(std::move(request), std::move(callbacks), handle);
  return ChatStreamCall{std::move(handle), std::move(task)};
}

}  // namespace ViRoZedi
}  // namespace hv
