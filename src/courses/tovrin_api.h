#pragma once

#include "api/http.h"
#include "core/json.h"
#include "courses/tovrin_models.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hv {

/// The backend client of the course generator, under "/api/v1/tovrin". Static
/// operations with no state.
///
/// Every request carries the headers of ViRoZedi::_headers (a missing token throws
/// "Token not set" before anything is sent). Ids travel as one percent-encoded path
/// segment each, query values are percent-encoded. Every answer but the job call's 404
/// goes through the shared response check, named after the operation. Transport
/// failures and answers of the wrong shape pass through unchanged.
namespace TovrinApi {

/// The shared response check of the backend clients (see checkResponse).
void _check(const HttpResponse& response, const QString& operation);

QCoro::Task<QList<TovrinTopic>> listTopics(QString projectId);
QCoro::Task<QList<TovrinCourse>> listCourses(QString projectId);
QCoro::Task<TovrinCourse> getCourse(QString courseId);
QCoro::Task<TovrinTopic> getTopic(QString topicId);
/// The job object ("status", "facetsDone", "facetsTotal", "error"); none on 404.
QCoro::Task<std::optional<Json>> jobStatus(QString jobId);

/// What a generation asks for.
struct GenerateRequest {
  QString projectId;
  /// Sent only when non-empty.
  QString courseId;
  QString title;
  QString description;
  /// Sent when set, even empty.
  std::optional<QString> courseSummary;
};
/// The facets every generation asks for, in order.
[[nodiscard]] const QStringList& requestedFacets();
/// The body of generateTopic, keys in their wire order.
[[nodiscard]] Json _generateBody(const GenerateRequest& request);
/// The reply object (it holds "jobId").
QCoro::Task<Json> generateTopic(GenerateRequest request);

/// The repaired mermaid source ("" when the reply has none); `error` sent when given.
QCoro::Task<QString> repairDiagram(QString topicId, QString level, std::optional<QString> error);
/// The lesson as Markdown, raw bytes.
QCoro::Task<QByteArray> exportMarkdown(QString topicId, QString level, bool allLevels);
/// The tool example's markdown ("" when the reply has none).
QCoro::Task<QString> toolExample(QString topicId, QString tool, QString level);

}  // namespace TovrinApi

}  // namespace hv
