#include "services/legacy_mcp/sandbox_test_client.h"

#include "services/legacy_mcp/legacy_mcp_transport.h"

namespace hv {

SandboxTestClient::SandboxTestClient(QString sseUrl, Clock* clock, qint64 boundMs)
    : url_(std::move(sseUrl)), clock_(clock), boundMs_(boundMs) {}

QString SandboxTestClient::healthUrlOf(const QString& sseUrl) {
  QString health = sseUrl;
  health.replace(QStringLiteral("/sse"), QStringLiteral("/health"));
  return health;
}

QCoro::Task<void> SandboxTestClient::connect() const {
  const QString health = healthUrlOf(url_);
  Clock* clock = clock_;
  co_await legacyMcpProbe(health, kHealthMs, clock);
}

QCoro::Task<Json> SandboxTestClient::callTool(QString name, Json arguments) const {
  Json params = Json::object();
  params["name"] = json::toStd(name);
  params["arguments"] = arguments.is_object() ? std::move(arguments) : Json::object();
  LegacyMcpCallOptions options{.sseUrl = url_,
                               .method = QStringLiteral("tools/call"),
                               .params = std::move(params),
                               .boundMs = boundMs_,
                               .timeoutMessage = QStringLiteral("RPC \"tools/call\" timed out"),
                               .clock = clock_,
                               .authorization = authorization_};
  Json result = co_await legacyMcpCall(std::move(options));
  co_return result;
}

}  // namespace hv
