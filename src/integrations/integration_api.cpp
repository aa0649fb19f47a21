#include "integrations/integration_api.h"

#include "api/api_exception.h"
#include "api/project_api.h"
#include "api/vi_ro_zedi.h"
#include "config/env.h"
#include "models/wire_values.h"

namespace hv::IntegrationApi {

namespace {

QString seg(const QString& id) { return QLatin1Char('/') + ViRoZedi::pathSegment(id); }

/// One authorised request under the service's check. Takes only finished plain values.
QCoro::Task<HttpResponse> call(QString operation, QByteArray method, QUrl url, QByteArray body = {}) {
  const HeaderMap headers = co_await ViRoZedi::_headers();
  HttpResponse response = co_await Http::send(ViRoZedi::http(), method, url, headers, body);
  _check(response, operation);
  co_return response;
}

template <typename Record>
QCoro::Task<QList<Record>> listOf(QCoro::Task<HttpResponse> response, const char* what) {
  const HttpResponse r = co_await std::move(response);
  co_return wire::recordList<Record>(json::parse(r.body), what);
}

template <typename Record>
QCoro::Task<Record> recordOf(QCoro::Task<HttpResponse> response) {
  const HttpResponse r = co_await std::move(response);
  co_return Record::fromJson(json::parse(r.body));
}

QCoro::Task<void> nothingOf(QCoro::Task<HttpResponse> response) { (void)co_await std::move(response); }

QByteArray enabledBody(bool enabled) { return json::dump(Json{{"enabled", enabled}}); }

}  // namespace

QUrl _uri(const QString& path, const QList<QPair<QString, QString>>& query) {
  QUrl url(Env::baseUrl() + QStringLiteral("/api/v1/integration") + path);
  if (!query.isEmpty()) url.setQuery(ProjectApi::formQuery(query), QUrl::StrictMode);
  return url;
}

void _check(const HttpResponse& response, const QString& operation) {
  if (response.status >= 200 && response.status <= 299) return;
  throw ApiException(QStringLiteral("%1 failed (HTTP %2)").arg(operation).arg(response.status), response.status,
                     QString::fromUtf8(response.body));
}

// Plain functions prepare every value (an id that cannot be one path segment throws
// here, before anything is sent) and hand them to the coroutines above.

QCoro::Task<QList<RequirementsSpec>> getProviders() {
  return listOf<RequirementsSpec>(call(QStringLiteral("getProviders"), "GET", _uri(QStringLiteral("/providers"))),
                                  "providers");
}

QCoro::Task<QList<IntegrationSummary>> getIntegrations(QString projectId) {
  return listOf<IntegrationSummary>(
      call(QStringLiteral("getIntegrations"), "GET",
           _uri(QStringLiteral("/integrations"), {{QStringLiteral("projectId"), projectId}})),
      "integrations");
}

QCoro::Task<IntegrationSummary> createIntegration(SaveIntegrationRequest request) {
  return recordOf<IntegrationSummary>(call(QStringLiteral("createIntegration"), "POST",
                                           _uri(QStringLiteral("/integrations")), json::dump(request.toJson())));
}

QCoro::Task<IntegrationSummary> setIntegrationEnabled(QString integrationId, bool enabled) {
  return recordOf<IntegrationSummary>(call(
      QStringLiteral("setIntegrationEnabled"), "PATCH",
      _uri(QStringLiteral("/integrations") + seg(integrationId) + QStringLiteral("/enabled")), enabledBody(enabled)));
}

QCoro::Task<void> deleteIntegration(QString integrationId) {
  return nothingOf(
      call(QStringLiteral("deleteIntegration"), "DELETE", _uri(QStringLiteral("/integrations") + seg(integrationId))));
}

QCoro::Task<McpStartResponse> startMcp(QString integrationId) {
  return recordOf<McpStartResponse>(
      call(QStringLiteral("startMcp"), "POST",
           _uri(QStringLiteral("/integrations") + seg(integrationId) + QStringLiteral("/mcp/start"))));
}

}  // namespace hv::IntegrationApi
