#pragma once

#include "core/cubit.h"
#include "core/json.h"
#include "models/agent_info.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <variant>

namespace hv {

class HomeCubit;

/// Created, nothing loaded yet.
struct AgentsInitial {};
/// A load is running.
struct AgentsLoading {};
/// The agents in display order and the one picked in the agent picker.
struct AgentsLoaded {
  QList<AgentInfo> agents;
  std::optional<AgentInfo> selected;
};
/// The last load failed; `message` is the failure's text.
struct AgentsError {
  QString message;
};

// No value equality on purpose: agents compare by name only, so a reload that changed a
// description must still reach the listeners.
using AgentsState = std::variant<AgentsInitial, AgentsLoading, AgentsLoaded, AgentsError>;

/// The app-wide list of agents the user can talk to, and the agent picked in the
/// picker. It always offers the two built-in agents, even when the service does not
/// list them. The chat reloads it after every answer.
class AgentsCubit : public Cubit<AgentsState> {
  Q_OBJECT
 public:
  /// A fresh id token (the sign-in state's getIdToken); called before every load.
  using IdTokenSource = std::function<QCoro::Task<QString>()>;

  explicit AgentsCubit(IdTokenSource getIdToken, QObject* parent = nullptr);

  /// "chat-agent" and "code-agent", in this order.
  [[nodiscard]] static QList<AgentInfo> builtinAgents();

  /// Reloads the list (of one project when `projectId` is not empty): built-in agents the
  /// service does not list first, then the service's in its order; the selection is
  /// cleared. Every failure becomes AgentsError; never throws.
  QCoro::Task<void> init(QString projectId = {});

  /// Marks `agent` as picked (the list is kept when loaded, else it is just that agent)
  /// and lets the home view rebuild.
  void selectAgent(const AgentInfo& agent, HomeCubit& home);

  /// Copies a user agent into a project, then reloads that project's list; the service's
  /// reply. A failure of the copy is logged and thrown again, without a reload.
  QCoro::Task<Json> cloneAgent(QString agentName, QString targetProjectId);

  /// Deletes a user agent, then reloads the list of `projectId`. A failure of the delete
  /// is logged and thrown again, without a reload.
  QCoro::Task<void> deleteAgent(QString agentName, QString projectId = {});

 private:
  IdTokenSource getIdToken_;
};

}  // namespace hv
