#pragma once

#include "agents_board/agent_board_view.h"
#include "agents_board/agent_detail_view.h"
#include "agents_board/agent_editor.h"
#include "core/observable.h"
#include "models/agent_draft_record.h"
#include "models/agent_info.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QStackedLayout;

namespace hv {

class AgentBoardModel;
class AgentsCubit;
class HomeCubit;
class SnackBarHost;
class WsTabShell;

/// What the agents tab needs from the window.
struct AgentsBoardArgs {
  /// The board's project; "__default__" on the home workspace.
  QString projectId;
  /// The workspace panel's add trigger: each change opens the editor for a new agent.
  Observable<int>* addTrigger = nullptr;
  /// The app-wide agents list (replaced with this project's when the board starts).
  AgentsCubit* agents = nullptr;
  /// The home container told which agent is picked; none: the pick is only the list's.
  HomeCubit* home = nullptr;
  /// Switches the chat to an agent (a new chat first when the open one has another).
  std::function<void(const QString& agentName)> switchAgent;
};

/// The agents board: the project's agents in sections (platform, yours, templates) over
/// type filter chips, an agent's detail, and the agent editor in place of the whole
/// board while it is open.
class _AgentsBoard : public QWidget {
  Q_OBJECT
 public:
  explicit _AgentsBoard(AgentsBoardArgs args, QWidget* parent = nullptr);

  [[nodiscard]] WsTabShell* shell() const { return shell_; }
  [[nodiscard]] AgentBoardModel* model() const { return model_; }
  /// The painted sections; null while the shell shows no list.
  [[nodiscard]] AgentBoardView* view() const { return view_; }
  [[nodiscard]] _AgentEditor* editor() const { return editor_; }
  [[nodiscard]] _AgentDetailView* detail() const { return detail_; }
  [[nodiscard]] SnackBarHost* snacks() const { return snacks_; }
  [[nodiscard]] const std::optional<QString>& typeFilter() const { return typeFilter_; }
  [[nodiscard]] const std::optional<QString>& editing() const { return editing_; }

  /// Opens the editor on an existing agent (its record loaded first).
  void _editAgent(const AgentInfo& agent);
  void _onAddTriggered();
  /// Copies a template into the board's project.
  void cloneTemplate(const AgentInfo& agent);
  /// Asks, then deletes the agent and reloads the board's project.
  void deleteAgent(const AgentInfo& agent);
  /// Deletes the agent (no question asked); a failure shows a snack bar with the reason.
  void runDelete(const QString& agentName);
  void chatWith(const AgentInfo& agent);
  void select(std::optional<AgentInfo> agent);
  void setTypeFilter(std::optional<QString> type);

 signals:
  /// The board rendered a new state (tests and the window's probes wait on it).
  void rendered();

 private:
  void render();
  void openEditor(std::optional<QString> agentName, std::optional<AgentDraftRecord> draft,
                  std::optional<QString> loadError = std::nullopt);
  void closeEditor();
  void reload();

  AgentsBoardArgs args_;
  std::optional<QString> typeFilter_;
  std::optional<QString> editing_;
  std::optional<AgentDraftRecord> editingDraft_;
  std::optional<AgentInfo> selected_;
  int scrollMemory_ = 0;

  QStackedLayout* pages_;
  WsTabShell* shell_;
  AgentBoardModel* model_;
  QPointer<AgentBoardView> view_;
  QPointer<_AgentDetailView> detail_;
  QPointer<_AgentEditor> editor_;
  SnackBarHost* snacks_;
};

/// The agents tab of the workspace panel ("agents-" + project id): the board, nothing more.
class WorkspaceAgentsPanel : public QWidget {
  Q_OBJECT
 public:
  explicit WorkspaceAgentsPanel(AgentsBoardArgs args, QWidget* parent = nullptr);
  [[nodiscard]] _AgentsBoard* board() const { return board_; }

 private:
  _AgentsBoard* board_;
};

}  // namespace hv
