#include "autopilot/autopilot_canvas_api.h"

#include "api/http.h"
#include "api/url_query.h"
#include "api/vi_ro_zedi.h"
#include "config/env.h"
#include "core/log.h"
#include "models/wire_values.h"
#include "platform/tls_gate.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

#include <coroutine>
#include <stdexcept>
#include <vector>

namespace hv {

namespace {

constexpr const char* kAutopilotCanvasApiTag = "AutopilotCanvasApi";
constexpr qint64 kStreamReadBufferBytes = 1024 * 1024;

using ViRoZedi::pathSegment;

/// One query value ("limit", "longest"), or none.
struct Query {
  const char* key = nullptr;
  int value = 0;
};

QUrl withQuery(QUrl url, Query query) {
  if (query.key) url.setQuery(urlQuery({{QString::fromLatin1(query.key), QString::number(query.value)}}));
  return url;
}

/// Base URL + "/api/v1/projects" + "/<project>" + tail.
QUrl canvasUri(const QString& projectId, const QString& tail, Query query = {}) {
  return withQuery(QUrl(Env::baseUrl() + QStringLiteral("/api/v1/projects/") + pathSegment(projectId) + tail), query);
}

/// Base URL + "/api/v1/project" + "/<project>" + tail.
QUrl projectUri(const QString& projectId, const QString& tail, Query query = {}) {
  return withQuery(QUrl(Env::baseUrl() + QStringLiteral("/api/v1/project/") + pathSegment(projectId) + tail), query);
}

QCoro::Task<HttpResponse> get(QUrl url) {
  const HeaderMap headers = co_await ViRoZedi::_headers();
  co_return co_await Http::send(ViRoZedi::http(), "GET", url, headers, {});
}

/// {key: value}, built outside the coroutines (GCC 12 mis-compiles braced JSON there).
Json field(const char* key, Json value) {
  Json object = Json::object();
  object[key] = std::move(value);
  return object;
}

QString errorTextOf(const std::exception& e) { return QString::fromUtf8(e.what()); }

/// A reply object, or an empty object for an empty body or anything but an object.
Json objectOrEmpty(const QByteArray& body) {
  if (body.isEmpty()) return Json::object();
  const auto parsed = json::tryParse(body);
  return parsed && parsed->is_object() ? *parsed : Json::object();
}

/// A write: `body` is the encoded JSON, or empty for a request without a body.
QCoro::Task<Json> send(QByteArray method, QUrl url, QByteArray body, QString fallbackMessage, bool withIssues) {
  const HeaderMap headers = co_await ViRoZedi::_headers();
  const HttpResponse response = co_await Http::send(ViRoZedi::http(), method, url, headers, body);
  co_return AutopilotCanvasApi::readWriteReply(response.status, response.body, fallbackMessage, withIssues);
}

QCoro::Task<Json> post(QUrl url) { return send("POST", std::move(url), QByteArray(), QString(), true); }
QCoro::Task<Json> post(QUrl url, const Json& body) {
  return send("POST", std::move(url), json::dump(body), QString(), true);
}

/// Resumes its coroutine once, on a later turn of the event loop, when the reply has its
/// head or has ended, whichever comes first.
struct HeadOrEnd {
  QNetworkReply* reply;
  std::shared_ptr<bool> fired = std::make_shared<bool>(false);

  [[nodiscard]] bool await_ready() const {
    return reply->isFinished() || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
  }
  void await_suspend(std::coroutine_handle<> waiter) {
    auto connections = std::make_shared<std::vector<QMetaObject::Connection>>();
    auto fire = [fired = fired, connections, waiter] {
      if (std::exchange(*fired, true)) return;
      for (const auto& c : *connections) QObject::disconnect(c);
      QTimer::singleShot(0, [waiter] { waiter.resume(); });
    };
    connections->push_back(QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, fire));
    connections->push_back(QObject::connect(reply, &QNetworkReply::finished, reply, fire));
  }
  void await_resume() const {}
};

}  // namespace

// --- the stream -------------------------------------------------------------------

class CanvasEventStreamOpener {
 public:
  static std::unique_ptr<CanvasEventStream> make(std::unique_ptr<QNetworkAccessManager> nam, QNetworkReply* reply) {
    return std::unique_ptr<CanvasEventStream>(new CanvasEventStream(std::move(nam), reply));
  }
};

CanvasEventStream::CanvasEventStream(std::unique_ptr<QNetworkAccessManager> nam, QNetworkReply* reply)
    : nam_(std::move(nam)), reply_(reply) {
  connect(reply, &QNetworkReply::readyRead, this, &CanvasEventStream::onReadyRead);
  connect(reply, &QNetworkReply::finished, this, &CanvasEventStream::onFinished);
  // Bytes that came with the head (or a whole short body) are read once the owner had a
  // chance to connect.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (reply_ && reply_->isFinished())
          onFinished();
        else
          onReadyRead();
      },
      Qt::QueuedConnection);
}

CanvasEventStream::~CanvasEventStream() { close(); }

void CanvasEventStream::close() {
  if (closed_) return;
  closed_ = true;
  if (QNetworkReply* reply = reply_.data()) {
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
  reply_.clear();
  if (nam_) nam_.release()->deleteLater();
}

void CanvasEventStream::emitAll(const QList<CanvasEvent>& events) {
  for (const CanvasEvent& e : events) {
    if (closed_) return;
    emit event(e);
  }
}

void CanvasEventStream::onReadyRead() { (void)readArrived(); }

bool CanvasEventStream::readArrived() {
  if (closed_ || !reply_) return false;
  if (continuation_) return false;
  constexpr qint64 kSliceBytes = 16 * 1024;
  constexpr qint64 kBudgetMs = 8;
  const QPointer<CanvasEventStream> self(this);
  QElapsedTimer spent;
  spent.start();
  bool any = false;
  while (reply_ && reply_->bytesAvailable() > 0) {
    if (spent.elapsed() >= kBudgetMs) {
      continuation_ = true;
      QMetaObject::invokeMethod(
          this,
          [this] {
            continuation_ = false;
            if (!readArrived() || closed_) return;
            if (std::exchange(finishWaiting_, false)) onFinished();
          },
          Qt::QueuedConnection);
      break;
    }
    any = true;
    emitAll(parser_.feed(reply_->read(kSliceBytes)));
    if (!self || closed_) return false;
    if (parser_.skippedEvents() > skippedLogged_) {
      skippedLogged_ = parser_.skippedEvents();
      hvLog(kAutopilotCanvasApiTag) << "skipped an event stream event over " << CanvasStreamParser::kMaxEventChars
                                    << " characters (" << skippedLogged_ << " so far)";
    }
    if (parser_.error()) {
      const QString why = *parser_.error();
      close();
      emit failed(why);
      return false;
    }
  }
  if (any) emit activity();
  return self && !closed_ && !continuation_;
}

void CanvasEventStream::onFinished() {
  if (closed_ || !reply_) return;
  const QPointer<CanvasEventStream> self(this);
  if (!readArrived()) {
    // Still reading what came before the end; the end is taken once that is done.
    if (self && !closed_) finishWaiting_ = true;
    return;
  }
  if (!self || closed_) return;
  const QNetworkReply::NetworkError error = reply_->error();
  const QString errorText = reply_->errorString();
  // The event being read when the connection broke is dropped: its id is never taken.
  // A body that stops inside a line was cut as well, whatever the transport says (a
  // connection reset between two chunks can read as a regular end), and so was one that
  // stops between two data lines of an event: taking that half's id would skip the whole
  // event on the resume.
  if (error != QNetworkReply::NoError || parser_.inLine() || parser_.holdsPartialData()) {
    close();
    emit failed(error != QNetworkReply::NoError ? errorText : QStringLiteral("the stream ended inside an event"));
    return;
  }
  emitAll(parser_.finish());
  if (!self || closed_) return;
  close();
  emit ended();
}

// --- reads --------------------------------------------------------------------------

namespace AutopilotCanvasApi {

Json readWriteReply(int status, const QByteArray& body, const QString& fallbackMessage, bool withIssues) {
  Json reply = Json::object();
  if (!body.isEmpty()) {
    const auto parsed = json::tryParse(body);
    if (!parsed) {
      // Read as an empty reply: below 400 the action was taken and must not look failed.
      hvLog(kAutopilotCanvasApiTag) << "reply is not JSON (status " << status << ")";
    } else if (parsed->is_object()) {
      reply = *parsed;
    }
  }
  if (status < 400) return reply;
  QString message =
      fallbackMessage.isEmpty() ? QStringLiteral("Request failed (%1)").arg(status) : fallbackMessage.arg(status);
  if (const auto it = reply.find("message"); it != reply.end() && !it->is_null()) message = wire::textOf(*it);
  QStringList issues;
  if (withIssues) {
    if (const auto it = reply.find("issues"); it != reply.end() && it->is_array())
      for (const Json& issue : *it) issues << wire::textOf(issue);
  }
  throw AutopilotActionException(message, issues);
}

QCoro::Task<std::optional<Json>> snapshot(QString projectId) {
  const HttpResponse response = co_await get(canvasUri(projectId, QStringLiteral("/autopilot/state")));
  if (response.status == 404) co_return std::nullopt;
  if (response.status != 200)
    throw std::runtime_error(
        QStringLiteral("autopilot/state failed: %1 %2").arg(response.status).arg(response.text()).toStdString());
  co_return json::parseObject(response.body);
}

QCoro::Task<std::unique_ptr<CanvasEventStream>> openStream(QString projectId, std::int64_t lastEventId) {
  const QUrl url = canvasUri(projectId, QStringLiteral("/autopilot/stream"));
  HeaderMap headers = co_await ViRoZedi::_headers();
  co_await TlsGate::before(url);
  headers.insert(QStringLiteral("Accept"), QStringLiteral("text/event-stream"));
  headers.insert(QStringLiteral("Cache-Control"), QStringLiteral("no-cache"));
  if (lastEventId > 0) headers.insert(QStringLiteral("Last-Event-ID"), QString::number(lastEventId));

  auto nam = std::make_unique<QNetworkAccessManager>();
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  Http::applyHeaders(request, headers);
  QPointer<QNetworkReply> reply = nam->get(request);
  // The network thread stops reading from the socket while this much is waiting here: a
  // body sent faster than it is read is not piled up in memory, and the thread is idle
  // (and quick to stop) when the stream is closed.
  reply->setReadBufferSize(kStreamReadBufferBytes);
  // The head decides: wait for it, or for the end of a reply that never got one (a
  // refused connection ends without a head).
  co_await HeadOrEnd{reply.data()};
  if (!reply) throw std::runtime_error("autopilot/stream failed: the request was dropped");
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) {
    if (!reply->isFinished()) co_await qCoro(reply.data()).waitForFinished();
    const QString why = reply ? reply->errorString() : QStringLiteral("the request was dropped");
    if (reply) reply->deleteLater();
    throw std::runtime_error(why.toStdString());
  }
  if (status.toInt() != 200) {
    reply->abort();
    reply->deleteLater();
    throw std::runtime_error(QStringLiteral("autopilot/stream failed: %1").arg(status.toInt()).toStdString());
  }
  co_return CanvasEventStreamOpener::make(std::move(nam), reply.data());
}

QCoro::Task<bool> isAdmin(QString projectId) {
  try {
    const HttpResponse response = co_await get(canvasUri(projectId, QStringLiteral("/ceo/admin")));
    if (response.status != 200) co_return false;
    const Json reply = objectOrEmpty(response.body);
    const auto it = reply.find("admin");
    co_return it != reply.end() && it->is_boolean() && it->get<bool>();
  } catch (const std::exception& e) {
    hvLog(kAutopilotCanvasApiTag) << "AutopilotCanvasApi.isAdmin failed: " << errorTextOf(e);
  }
  co_return false;
}

QCoro::Task<std::optional<Json>> capabilities(QString projectId) {
  try {
    const HttpResponse response = co_await get(canvasUri(projectId, QStringLiteral("/ceo/capabilities")));
    if (response.status != 200) co_return std::nullopt;
    co_return json::parseObject(response.body);
  } catch (const std::exception& e) {
    hvLog(kAutopilotCanvasApiTag) << "AutopilotCanvasApi.capabilities failed: " << errorTextOf(e);
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<Json>> runTime(QString projectId) {
  try {
    const HttpResponse response = co_await get(canvasUri(projectId, QStringLiteral("/ceo/time"), Query{"longest", 12}));
    if (response.status != 200) co_return std::nullopt;
    co_return json::parseObject(response.body);
  } catch (const std::exception& e) {
    hvLog(kAutopilotCanvasApiTag) << "AutopilotCanvasApi.runTime failed: " << errorTextOf(e);
  }
  co_return std::nullopt;
}

QList<LiveRun> parseLiveRuns(const QByteArray& body) {
  const Json reply = json::parseObject(body);
  QList<LiveRun> runs;
  if (const Json* list = json::optArray(reply, "runs"))
    for (const Json& e : *list)
      if (e.is_object()) runs.push_back(LiveRun::fromJson(e));
  return runs;
}

QCoro::Task<std::optional<QList<LiveRun>>> liveRuns() {
  try {
    const HttpResponse response =
        co_await get(QUrl(Env::baseUrl() + QStringLiteral("/api/v1/projects/live-autopilots")));
    if (response.status != 200) {
      hvLog(kAutopilotCanvasApiTag) << "AutopilotCanvasApi.liveRuns answered " << response.status;
      co_return std::nullopt;
    }
    co_return parseLiveRuns(response.body);
  } catch (const std::exception& e) {
    hvLog(kAutopilotCanvasApiTag) << "AutopilotCanvasApi.liveRuns failed: " << errorTextOf(e);
  }
  co_return std::nullopt;
}

QCoro::Task<QList<CanvasMeeting>> boardMeetings(QString projectId) {
  QList<CanvasMeeting> out;
  try {
    const HttpResponse response =
        co_await get(projectUri(projectId, QStringLiteral("/board-meetings"), Query{"limit", 40}));
    if (response.status != 200) co_return out;
    const Json reply = json::parse(response.body);
    if (!reply.is_array()) co_return out;
    for (const Json& e : reply) {
      if (!e.is_object()) continue;
      CanvasMeeting m = CanvasMeeting::fromJson(e);
      if (!m.meetingId.isEmpty()) out.push_back(std::move(m));
    }
  } catch (const std::exception&) {
    out.clear();
  }
  co_return out;
}

QCoro::Task<Json> decisions(QString projectId) {
  const HttpResponse response =
      co_await get(canvasUri(projectId, QStringLiteral("/ceo/decisions"), Query{"limit", 100}));
  if (response.status >= 400)
    throw AutopilotActionException(QStringLiteral("Could not load decisions (%1)").arg(response.status));
  co_return objectOrEmpty(response.body);
}

QCoro::Task<QList<Json>> planLogs(QString projectId, QString planId) {
  const HttpResponse response = co_await get(projectUri(
      projectId, QStringLiteral("/plans/") + pathSegment(planId) + QStringLiteral("/logs"), Query{"limit", 500}));
  QList<Json> out;
  if (response.status != 200) co_return out;
  const Json reply = json::parse(response.body);
  const Json* list = reply.is_array() ? &reply : (reply.is_object() ? json::optArray(reply, "logs") : nullptr);
  if (list)
    for (const Json& e : *list)
      if (e.is_object()) out.push_back(e);
  co_return out;
}

// --- writes -------------------------------------------------------------------------

QCoro::Task<Json> start(QString projectId) {
  co_return co_await post(canvasUri(projectId, QStringLiteral("/ceo/start")), Json::object());
}
QCoro::Task<Json> approve(QString projectId) {
  co_return co_await post(canvasUri(projectId, QStringLiteral("/ceo/approve")));
}
QCoro::Task<Json> reject(QString projectId, QString notes) {
  co_return co_await post(canvasUri(projectId, QStringLiteral("/ceo/reject")), field("notes", json::toStd(notes)));
}
QCoro::Task<Json> retry(QString projectId) {
  co_return co_await post(canvasUri(projectId, QStringLiteral("/ceo/retry")));
}
QCoro::Task<Json> approveEnvSetup(QString projectId) {
  co_return co_await post(canvasUri(projectId, QStringLiteral("/ceo/setup-env/approve")));
}
QCoro::Task<Json> acceptMilestone(QString projectId, QString milestoneId) {
  co_return co_await post(
      canvasUri(projectId, QStringLiteral("/ceo/milestones/") + pathSegment(milestoneId) + QStringLiteral("/accept")));
}
QCoro::Task<Json> regeneratePlan(QString projectId, QString planId) {
  co_return co_await post(
      canvasUri(projectId, QStringLiteral("/ceo/plans/") + pathSegment(planId) + QStringLiteral("/regenerate")),
      Json::object());
}
QCoro::Task<Json> openAsk(QString projectId, QString ask) {
  co_return co_await post(canvasUri(projectId, QStringLiteral("/ceo/asks")), field("ask", json::toStd(ask)));
}
QCoro::Task<Json> setUnattended(QString projectId, bool on) {
  co_return co_await post(canvasUri(projectId, QStringLiteral("/ceo/unattended")), field("on", on));
}
QCoro::Task<Json> freezeSpine(QString projectId) {
  co_return co_await post(projectUri(projectId, QStringLiteral("/spine/freeze")));
}

namespace {
QUrl meetingUri(const QString& projectId, const QString& meetingId, const char* last) {
  return projectUri(
      projectId, QStringLiteral("/board-meetings/") + pathSegment(meetingId) + QLatin1Char('/') + QLatin1String(last));
}
}  // namespace

QCoro::Task<Json> sendMeetingMessage(QString projectId, QString meetingId, QString message) {
  co_return co_await post(meetingUri(projectId, meetingId, "message"), field("message", json::toStd(message)));
}
QCoro::Task<Json> finalizeMeeting(QString projectId, QString meetingId) {
  co_return co_await post(meetingUri(projectId, meetingId, "finalize-now"));
}
QCoro::Task<Json> stopMeeting(QString projectId, QString meetingId) {
  co_return co_await post(meetingUri(projectId, meetingId, "stop"));
}
QCoro::Task<Json> pauseMeeting(QString projectId, QString meetingId) {
  co_return co_await post(meetingUri(projectId, meetingId, "pause"));
}
QCoro::Task<Json> resumeMeeting(QString projectId, QString meetingId) {
  co_return co_await post(meetingUri(projectId, meetingId, "resume"));
}

QCoro::Task<Json> updateMilestoneChecklist(QString projectId, QString milestoneId, QList<Json> items) {
  Json list = Json::array();
  for (const Json& item : items) list.push_back(item);
  co_return co_await send("PUT", projectUri(projectId, QStringLiteral("/milestones/") + pathSegment(milestoneId)),
                          json::dump(field("checklistItems", std::move(list))),
                          QStringLiteral("Could not save the checklist (%1)"), false);
}

}  // namespace AutopilotCanvasApi

}  // namespace hv
