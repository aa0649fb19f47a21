#include "services/legacy_mcp/legacy_mcp_transport.h"

#include "core/log.h"
#include "services/http_deadline.h"
#include "services/legacy_mcp/legacy_mcp_call.h"
#include "services/legacy_mcp/rpc_reply.h"

#include <QNetworkRequest>

#include <qcoro/qcorosignal.h>

namespace hv {

namespace {

constexpr const char* kTag = "McpClient";

/// How long a post still under way may run after its call has ended: the reply came on
/// the stream, so its answer is only waited for to close the connection cleanly.
constexpr qint64 kPostLingerMs = 10'000;

bool sameOrigin(const QUrl& a, const QUrl& b) {
  const auto defaultPort = [](const QUrl& u) { return u.scheme() == QLatin1String("https") ? 443 : 80; };
  return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

/// Whether an HTTP answer came back at all (any status), as against a transport failure.
bool hadAnswer(QNetworkReply* reply) { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid(); }

}  // namespace

LegacyMcpCall::LegacyMcpCall(LegacyMcpCallOptions options) : options_(std::move(options)) {
  if (!options_.clock) options_.clock = &Clock::system();
}

void LegacyMcpCall::start() {
  id_ = options_.clock->nowMs();
  sseUrl_ = QUrl(options_.sseUrl.trimmed(), QUrl::StrictMode);
  const QString scheme = sseUrl_.scheme().toLower();
  if (!sseUrl_.isValid() || sseUrl_.host().isEmpty() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    const QString why = sseUrl_.isValid() ? QStringLiteral("an http or https URL is needed") : sseUrl_.errorString();
    fail(QStringLiteral("Invalid URL \"%1\": %2").arg(options_.sseUrl, why));
    return;
  }
  QNetworkRequest request(sseUrl_);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  if (!options_.authorization.isEmpty()) request.setRawHeader("Authorization", options_.authorization);
  stream_ = nam_.get(request);
  connect(stream_, &QNetworkReply::metaDataChanged, this, &LegacyMcpCall::onHeaders);
  connect(stream_, &QNetworkReply::readyRead, this, &LegacyMcpCall::onData);
  connect(stream_, &QNetworkReply::finished, this, &LegacyMcpCall::onStreamEnd);
  connectTimer_ = options_.clock->singleShot(kLegacyMcpConnectMs, this, [this] {
    fail(
        QStringLiteral("No answer from %1 within %2 s").arg(sseUrl_.toDisplayString()).arg(kLegacyMcpConnectMs / 1000));
  });
}

void LegacyMcpCall::onHeaders() {
  if (headers_ || done_) return;
  headers_ = true;
  connectTimer_.cancel();
  // The bound counts from the stream's answer, not from the start of the call.
  boundTimer_ = options_.clock->singleShot(options_.boundMs, this, [this] { fail(options_.timeoutMessage); });
}

void LegacyMcpCall::onData() {
  if (done_ || !stream_) return;
  onHeaders();
  const QList<SseBlock> blocks = reader_.feed(stream_->readAll());
  for (const SseBlock& block : blocks) {
    if (done_) return;
    onBlock(block);
  }
  if (!done_ && reader_.error()) fail(*reader_.error());
}

void LegacyMcpCall::onStreamEnd() {
  if (done_) return;
  if (stream_ && stream_->bytesAvailable() > 0) onData();
  if (done_) return;
  // A failure without any HTTP answer is the transport's; a body that simply ends (also
  // that of an error status, which is read as the stream) is the stream's end.
  if (stream_ && stream_->error() != QNetworkReply::NoError && !hadAnswer(stream_)) {
    fail(stream_->errorString());
    return;
  }
  fail(QStringLiteral("SSE stream closed before response"));
}

void LegacyMcpCall::onBlock(const SseBlock& block) {
  if (block.event == QLatin1String("endpoint")) {
    onEndpoint(block.data);
  } else if (block.event == QLatin1String("message")) {
    onMessage(block.data);
  }
  // Comments, keep-alives and other events carry nothing for this call.
}

void LegacyMcpCall::onEndpoint(const QString& reference) {
  // The request runs a tool; sending it twice could run it twice.
  if (posted_) {
    hvLog(kTag) << "ignored a repeated endpoint event for " << options_.method;
    return;
  }
  const QUrl ref(reference, QUrl::StrictMode);
  const QUrl endpoint = sseUrl_.resolved(ref);
  if (!ref.isValid() || !endpoint.isValid() || !sameOrigin(endpoint, sseUrl_)) {
    // The request carries tool arguments; they go to the server asked for and nowhere else.
    fail(QStringLiteral("The server named a request endpoint outside %1://%2; the request was not sent")
             .arg(sseUrl_.scheme(), sseUrl_.authority()));
    return;
  }
  posted_ = true;
  post(endpoint);
}

void LegacyMcpCall::post(const QUrl& endpoint) {
  Json request = Json::object();
  request["jsonrpc"] = "2.0";
  request["id"] = id_;
  request["method"] = json::toStd(options_.method);
  request["params"] = options_.params;
  const QByteArray body = json::dump(request);
  QNetworkRequest httpRequest(endpoint);
  httpRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  httpRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  httpRequest.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  httpRequest.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
  if (!options_.authorization.isEmpty()) httpRequest.setRawHeader("Authorization", options_.authorization);
  post_ = nam_.post(httpRequest, body);
  connect(post_, &QNetworkReply::finished, this, &LegacyMcpCall::onPostEnd);
}

void LegacyMcpCall::onPostEnd() {
  QNetworkReply* reply = post_;
  if (!reply) return;
  post_ = nullptr;
  reply->readAll();
  reply->deleteLater();
  // An answer of any status counts: the reply comes on the stream.
  if (!done_ && reply->error() != QNetworkReply::NoError && !hadAnswer(reply)) fail(reply->errorString());
  if (released_) deleteLater();
}

void LegacyMcpCall::onMessage(const QString& data) {
  RpcReply reply = readRpcReply(data, id_);
  switch (reply.kind) {
    case RpcReply::Kind::result:
      complete(std::move(reply.result));
      break;
    case RpcReply::Kind::error:
      fail(reply.error);
      break;
    case RpcReply::Kind::skip:
      // Replies to other calls, progress notes and malformed events wait for the next.
      break;
  }
}

void LegacyMcpCall::complete(Json result) {
  if (done_) return;
  result_ = std::move(result);
  finish();
}

void LegacyMcpCall::fail(const QString& text) {
  if (done_) return;
  error_ = text;
  hvLog(kTag) << options_.method << " failed";
  finish();
}

void LegacyMcpCall::finish() {
  done_ = true;
  connectTimer_.cancel();
  boundTimer_.cancel();
  // Forcibly: the server may keep the stream open for ever.
  if (QNetworkReply* stream = stream_) {
    stream_ = nullptr;
    stream->abort();
    stream->deleteLater();
  }
  emit finished();
}

void LegacyMcpCall::release() {
  released_ = true;
  if (!post_) {
    deleteLater();
    return;
  }
  releaseTimer_ = options_.clock->singleShot(kPostLingerMs, this, [this] {
    if (post_) post_->abort();
  });
}

QCoro::Task<Json> legacyMcpCall(LegacyMcpCallOptions options) {
  auto* call = new LegacyMcpCall(std::move(options));
  call->start();
  if (!call->isDone()) co_await qCoro(call, &LegacyMcpCall::finished);
  std::optional<Json> result = call->result();
  const QString error = call->errorText();
  call->release();
  if (!result) throw LegacyMcpError(error.toStdString());
  co_return std::move(*result);
}

QCoro::Task<void> legacyMcpProbe(QString url, qint64 deadlineMs, Clock* clock) {
  const QUrl target(url.trimmed(), QUrl::StrictMode);
  if (!target.isValid() || target.host().isEmpty())
    throw LegacyMcpError(QStringLiteral("Invalid URL \"%1\"").arg(url).toStdString());
  Clock& on = clock ? *clock : Clock::system();
  QNetworkAccessManager nam;
  DeadlineRequest request;
  request.url = target;
  request.deadlineMs = deadlineMs;
  try {
    const HttpResponse answer = co_await sendWithDeadline(nam, on, std::move(request));
    Q_UNUSED(answer);  // Any answer, whatever its status, says the server is there.
  } catch (const std::exception& e) {
    throw LegacyMcpError(e.what());
  }
}

}  // namespace hv
