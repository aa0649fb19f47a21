#pragma once

#include "api/http.h"
#include "integrations/integration_models.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace hv {

/// The client of the integration service, under "/api/v1/integration" of the backend.
/// Static operations with no state. Every request carries the bearer headers of
/// ViRoZedi::_headers; ids travel as one percent-encoded path segment. Credentials go
/// only in the request body and are never logged.
namespace IntegrationApi {

/// Base URL + "/api/v1/integration" + path (the query percent-encoded).
[[nodiscard]] QUrl _uri(const QString& path, const QList<QPair<QString, QString>>& query = {});

/// The service's own check: a status outside 200..299 throws ApiException
/// "<operation> failed (HTTP <status>)" with the raw body; the body's "message" and
/// "code" are not read.
void _check(const HttpResponse& response, const QString& operation);

QCoro::Task<QList<RequirementsSpec>> getProviders();
QCoro::Task<QList<IntegrationSummary>> getIntegrations(QString projectId);
QCoro::Task<IntegrationSummary> createIntegration(SaveIntegrationRequest request);
QCoro::Task<IntegrationSummary> setIntegrationEnabled(QString integrationId, bool enabled);
QCoro::Task<void> deleteIntegration(QString integrationId);
QCoro::Task<McpStartResponse> startMcp(QString integrationId);

}  // namespace IntegrationApi

}  // namespace hv
