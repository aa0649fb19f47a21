#include "agents/agents_cubit.h"

#include "api/vi_ro_zedi.h"
#include "api/vi_ro_zedi_sessions.h"
#include "api/vi_ro_zedi_user_agents.h"
#include "core/log.h"
#include "projects/home_cubit.h"

#include <QPointer>
#include <QSet>

namespace hv {

AgentsCubit::AgentsCubit(IdTokenSource getIdToken, QObject* parent)
    : Cubit(AgentsInitial{}, parent), getIdToken_(std::move(getIdToken)) {}

QList<AgentInfo> AgentsCubit::builtinAgents() {
  const auto builtin = [](const char* name, const char* displayName, const char* description) {
    AgentInfo a;
    a.agentName = QString::fromUtf8(name);
    a.displayName = QString::fromUtf8(displayName);
    a.description = QString::fromUtf8(description);
    a.serviceOwner = QStringLiteral("hv-chat-service");
    a.agentType = QStringLiteral("builtin");
    a.editable = false;
    a.builtin = true;
    return a;
  };
  return {
      builtin("chat-agent", "Halvenor AI", "General assistant — routes to specialists automatically"),
      builtin("code-agent", "Halvenor Code Assistant", "Understands, writes, edits, builds and pushes project code")};
}

QCoro::Task<void> AgentsCubit::init(QString projectId) {
  QPointer<AgentsCubit> self(this);
  publish(AgentsLoading{});
  try {
    if (!getIdToken_) throw std::runtime_error("Not signed in.");
    const QString token = co_await getIdToken_();
    if (!self) co_return;
    ViRoZedi::setToken(token);
    const QList<AgentInfo> service = co_await ViRoZedi::getAvailableAgents(projectId);
    if (!self) co_return;
    QSet<QString> listed;
    for (const auto& agent : service) listed.insert(agent.agentName);
    QList<AgentInfo> agents;
    for (const auto& agent : builtinAgents())
      if (!listed.contains(agent.agentName)) agents.push_back(agent);
    agents.append(service);
    publish(AgentsLoaded{std::move(agents), std::nullopt});
  } catch (const std::exception& e) {
    if (!self) co_return;
    const QString message = QString::fromUtf8(e.what());
    hvLog("AgentsCubit") << "init error: " << message;
    publish(AgentsError{message});
  }
}

void AgentsCubit::selectAgent(const AgentInfo& agent, HomeCubit& home) {
  QList<AgentInfo> agents;
  if (const auto* loaded = std::get_if<AgentsLoaded>(&state()))
    agents = loaded->agents;
  else
    agents = {agent};
  publish(AgentsLoaded{std::move(agents), agent});
  home.selectAgent(agent.agentName);
}

QCoro::Task<Json> AgentsCubit::cloneAgent(QString agentName, QString targetProjectId) {
  QPointer<AgentsCubit> self(this);
  Json reply;
  try {
    reply = co_await ViRoZedi::cloneUserAgent(agentName, targetProjectId);
  } catch (const std::exception& e) {
    hvLog("AgentsCubit") << "cloneAgent error: " << e.what();
    throw;
  }
  if (self) co_await self->init(targetProjectId);
  co_return reply;
}

QCoro::Task<void> AgentsCubit::deleteAgent(QString agentName, QString projectId) {
  QPointer<AgentsCubit> self(this);
  try {
    co_await ViRoZedi::deleteUserAgent(agentName);
  } catch (const std::exception& e) {
    hvLog("AgentsCubit") << "deleteAgent error: " << e.what();
    throw;
  }
  if (self) co_await self->init(projectId);
}

}  // namespace hv
