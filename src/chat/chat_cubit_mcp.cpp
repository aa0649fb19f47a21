// MCP registration for the chat's session: which enabled servers are sent, what the
// service answered about each, and the triggers that register again.

#include "api/vi_ro_zedi_mcp.h"
#include "chat/chat_bridge.h"
#include "chat/chat_cubit.h"
#include "core/log.h"
#include "projects/home_cubit.h"
#include "settings/settings_cubit.h"

namespace hv {

namespace {
QString capabilityName(DesktopCapability c) {
  switch (c) {
    case DesktopCapability::read:
      return QStringLiteral("read");
    case DesktopCapability::write:
      return QStringLiteral("write");
    case DesktopCapability::exec:
      return QStringLiteral("exec");
  }
  return {};
}
}  // namespace

QCoro::Task<void> ChatCubit::_registerMcp(QString sessionId) {
  if (getStateRepo().registeredMcpSessionId == sessionId) co_return;
  if (!c_.settings) co_return;
  const auto enabled = c_.settings->state().enabledServers();
  if (enabled.isEmpty()) co_return;
  if (c_.bridge) c_.bridge->setUserId(currentUserId());

  std::optional<QString> bridgeUrl;
  if (c_.bridge && c_.bridge->isBridgeReachable())
    bridgeUrl = c_.bridge->isReverseMode() ? QStringLiteral("ws-reverse://") + currentUserId() : c_.bridge->sseUrl();
  const bool bridgeMayDoAnything = c_.bridge && (c_.bridge->read() || c_.bridge->write() || c_.bridge->exec());

  QList<McpServerRegistration> servers;
  for (const auto& e : enabled) {
    McpServerRegistration s;
    s.name = e.name;
    if (e.isBuiltIn) {
      if (!bridgeUrl) continue;
      s.url = *bridgeUrl;
    } else if (e.type == McpServerType::desktop) {
      if (!e.enabledCapabilities || e.enabledCapabilities->isEmpty() || !bridgeMayDoAnything || !bridgeUrl) continue;
      QStringList caps;
      for (auto c : *e.enabledCapabilities) caps << capabilityName(c);
      s.url = *bridgeUrl;
      s.mcpType = QStringLiteral("desktop");
      s.mcpCapabilities = caps.join(QLatin1Char(','));
    } else if (e.type == McpServerType::ide) {
      if (e.url.isEmpty()) continue;
      s.url = e.url;
      s.mcpType = QStringLiteral("ide");
    } else {
      if (e.url.isEmpty()) continue;
      s.url = e.url;
    }
    servers.append(s);
  }
  if (servers.isEmpty()) co_return;

  QPointer<ChatCubit> self(this);
  QStringList names;
  for (const auto& s : servers) names << s.name;
  try {
    const McpRoutingResponse reply =
        co_await ViRoZedi::registerMcpToolsMulti(sessionId, servers, _activeProjectId().value_or(QString()));
    if (!self) co_return;
    const std::optional<QString> specialists =
        reply.availableSpecialists.isEmpty()
            ? std::nullopt
            : std::optional<QString>(reply.availableSpecialists.join(QStringLiteral(", ")));
    update([&](ChatRepository& r) {
      r.registeredMcpSessionId = sessionId;
      if (specialists) r.availableSpecialists = specialists;
    });
    for (const auto& d : reply.servers) {
      SettingsCubit::RoutingDetails details;
      details.assignedAgents = d.targetAgents;
      details.discoveredToolCount = static_cast<int>(d.discoveredTools.size());
      if (d.confidence == QLatin1String("high")) {
        c_.settings->updateRoutingStatus(d.serverName, McpServerRoutingStatus::routed, details);
      } else {
        details.lowConfidenceReason = d.lowConfidenceReason;
        c_.settings->updateRoutingStatus(d.serverName, McpServerRoutingStatus::lowConfidence, details);
      }
    }
    hvLog("ChatCubit") << "MCP registered for session " << sessionId << ": " << names.join(QStringLiteral(", "))
                       << " specialists: " << reply.availableSpecialists.join(QStringLiteral(", "));
  } catch (const std::exception& e) {
    if (!self) co_return;
    for (const auto& name : names)
      if (!name.isEmpty()) c_.settings->updateRoutingStatus(name, McpServerRoutingStatus::failed);
    hvLog("ChatCubit") << "MCP register failed: " << e.what();
  }
}

QCoro::Task<void> ChatCubit::_deregisterMcp(QString sessionId) {
  if (getStateRepo().registeredMcpSessionId != sessionId) co_return;
  QPointer<ChatCubit> self(this);
  try {
    co_await ViRoZedi::deregisterMcpTools(sessionId);
    hvLog("ChatCubit") << "MCP deregistered for session " << sessionId;
  } catch (const std::exception& e) {
    hvLog("ChatCubit") << "MCP deregister failed (ignored): " << e.what();
  }
  if (self && getStateRepo().registeredMcpSessionId == sessionId)
    update([](ChatRepository& r) { r.registeredMcpSessionId.reset(); });
}

void ChatCubit::onBridgeChanged() {
  const auto& repo = getStateRepo();
  if (!repo.hasSession()) return;
  const QString session = *repo.sessionId;
  auto task = [](QPointer<ChatCubit> self, QString id) -> QCoro::Task<void> {
    co_await self->_deregisterMcp(id);
    if (self) co_await self->_registerMcp(id);
  }(QPointer<ChatCubit>(this), session);
  QCoro::connect(std::move(task), this, [] {});
}

void ChatCubit::onSettingsChanged() {
  const int count = static_cast<int>(c_.settings->state().enabledServers().size());
  const bool more = count > getStateRepo().enabledServerCount;
  update([&](ChatRepository& r) {
    r.enabledServerCount = count;
    if (more && r.hasSession()) r.registeredMcpSessionId.reset();
  });
  if (more && getStateRepo().hasSession()) QCoro::connect(_registerMcp(*getStateRepo().sessionId), this, [] {});
}

}  // namespace hv
