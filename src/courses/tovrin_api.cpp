#include "courses/tovrin_api.h"

#include "api/project_api.h"
#include "api/vi_ro_zedi.h"
#include "config/env.h"
#include "courses/lesson_facets.h"
#include "models/wire_values.h"

namespace hv::TovrinApi {

namespace {

using Query = QList<QPair<QString, QString>>;

QString seg(const QString& id) { return QLatin1Char('/') + ViRoZedi::pathSegment(id); }

/// Base URL + "/api/v1/tovrin" + path, with the query percent-encoded.
QUrl tovrinUri(const QString& path, const Query& query = {}) {
  QUrl url(Env::baseUrl() + QStringLiteral("/api/v1/tovrin") + path);
  if (!query.isEmpty()) url.setQuery(ProjectApi::formQuery(query), QUrl::StrictMode);
  return url;
}

/// One authorised request, any status. Takes only finished plain values: every operation
/// prepares its URL and body before the first suspension.
QCoro::Task<HttpResponse> send(QByteArray method, QUrl url, QByteArray body) {
  const HeaderMap headers = co_await ViRoZedi::_headers();
  co_return co_await Http::send(ViRoZedi::http(), method, url, headers, body);
}

/// One authorised request under the shared check.
QCoro::Task<HttpResponse> call(QString operation, QByteArray method, QUrl url, QByteArray body = {}) {
  HttpResponse response = co_await send(std::move(method), std::move(url), std::move(body));
  _check(response, operation);
  co_return response;
}

// Built outside the coroutines: GCC cannot keep an initializer list in a coroutine frame.
QUrl byProject(const QString& path, const QString& projectId) {
  return tovrinUri(path, {{QStringLiteral("projectId"), projectId}});
}
QUrl exportUri(const QString& topicId, const QString& level, bool allLevels) {
  return tovrinUri(QStringLiteral("/topics") + seg(topicId) + QStringLiteral("/export.md"),
                   {{QStringLiteral("level"), level},
                    {QStringLiteral("allLevels"), allLevels ? QStringLiteral("true") : QStringLiteral("false")}});
}
QUrl topicUri(const QString& topicId, const QString& action) {
  return tovrinUri(QStringLiteral("/topics") + seg(topicId) + action);
}

/// The reply's `key` as text; "" when it has none.
QCoro::Task<QString> textField(QCoro::Task<HttpResponse> response, const char* key) {
  const HttpResponse r = co_await std::move(response);
  const Json reply = json::parseObject(r.body);
  const auto it = reply.find(key);
  if (it == reply.end() || it->is_null()) co_return QString();
  co_return wire::textOf(*it);
}

template <typename Record>
QCoro::Task<QList<Record>> listOf(QCoro::Task<HttpResponse> response, const char* what) {
  const HttpResponse r = co_await std::move(response);
  co_return wire::recordList<Record>(json::parse(r.body), what);
}

template <typename Record>
QCoro::Task<Record> recordOf(QCoro::Task<HttpResponse> response) {
  const HttpResponse r = co_await std::move(response);
  co_return Record::fromJson(json::parseObject(r.body));
}

QCoro::Task<Json> objectOf(QCoro::Task<HttpResponse> response) {
  const HttpResponse r = co_await std::move(response);
  co_return json::parseObject(r.body);
}

QCoro::Task<std::optional<Json>> jobOf(QCoro::Task<HttpResponse> response) {
  const HttpResponse r = co_await std::move(response);
  if (r.status == 404) co_return std::nullopt;
  _check(r, QStringLiteral("jobStatus"));
  co_return json::parseObject(r.body);
}

QCoro::Task<QByteArray> bodyOf(QCoro::Task<HttpResponse> response) {
  const HttpResponse r = co_await std::move(response);
  co_return r.body;
}

}  // namespace

void _check(const HttpResponse& response, const QString& operation) { checkResponse(response, operation); }

// The operations are plain functions that prepare every value (a path segment that cannot
// be sent throws here, before anything is sent) and hand them to the coroutines above.

QCoro::Task<QList<TovrinTopic>> listTopics(QString projectId) {
  return listOf<TovrinTopic>(call(QStringLiteral("listTopics"), "GET", byProject(QStringLiteral("/topics"), projectId)),
                             "topics");
}

QCoro::Task<QList<TovrinCourse>> listCourses(QString projectId) {
  return listOf<TovrinCourse>(
      call(QStringLiteral("listCourses"), "GET", byProject(QStringLiteral("/courses"), projectId)), "courses");
}

QCoro::Task<TovrinCourse> getCourse(QString courseId) {
  return recordOf<TovrinCourse>(
      call(QStringLiteral("getCourse"), "GET", tovrinUri(QStringLiteral("/courses") + seg(courseId))));
}

QCoro::Task<TovrinTopic> getTopic(QString topicId) {
  return recordOf<TovrinTopic>(call(QStringLiteral("getTopic"), "GET", topicUri(topicId, QString())));
}

QCoro::Task<std::optional<Json>> jobStatus(QString jobId) {
  return jobOf(send("GET", tovrinUri(QStringLiteral("/topics/jobs") + seg(jobId)), QByteArray()));
}

const QStringList& requestedFacets() { return lesson_facets::facetOrder(); }

Json _generateBody(const GenerateRequest& request) {
  Json body = Json::object();
  body["projectId"] = json::toStd(request.projectId);
  if (!request.courseId.isEmpty()) body["courseId"] = json::toStd(request.courseId);
  body["title"] = json::toStd(request.title);
  body["description"] = json::toStd(request.description);
  if (request.courseSummary) body["courseSummary"] = json::toStd(*request.courseSummary);
  body["sourceType"] = "subject";
  body["facets"] = wire::textArray(requestedFacets());
  return body;
}

QCoro::Task<Json> generateTopic(GenerateRequest request) {
  return objectOf(call(QStringLiteral("generateTopic"), "POST", tovrinUri(QStringLiteral("/topics/generate")),
                       json::dump(_generateBody(request))));
}

QCoro::Task<QString> repairDiagram(QString topicId, QString level, std::optional<QString> error) {
  Json body = Json::object();
  body["level"] = json::toStd(level);
  if (error) body["error"] = json::toStd(*error);
  return textField(call(QStringLiteral("repairDiagram"), "POST", topicUri(topicId, QStringLiteral("/repair-diagram")),
                        json::dump(body)),
                   "mermaid_diagram");
}

QCoro::Task<QByteArray> exportMarkdown(QString topicId, QString level, bool allLevels) {
  return bodyOf(call(QStringLiteral("exportMarkdown"), "GET", exportUri(topicId, level, allLevels)));
}

QCoro::Task<QString> toolExample(QString topicId, QString tool, QString level) {
  Json body = Json::object();
  body["tool"] = json::toStd(tool);
  body["level"] = json::toStd(level);
  return textField(
      call(QStringLiteral("toolExample"), "POST", topicUri(topicId, QStringLiteral("/tool-example")), json::dump(body)),
      "markdown");
}

}  // namespace hv::TovrinApi
