#pragma once

#include "core/observable.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace hv {

class BoardMeetingCubit;
class Clock;
class ProjectCubit;

/// A per-project container that the workspace owns (notes, vision): made for one
/// project, asked to load again while work runs, closed when it is dropped.
class WorkspaceContainer {
 public:
  virtual ~WorkspaceContainer() = default;
  /// loadNotes / loadAll: fetch again; the container shows its own failures.
  virtual void load() = 0;
};

using WorkspaceContainerFactory = std::function<std::unique_ptr<WorkspaceContainer>(const QString& projectId)>;

/// Set (to true) on a tab view that follows light/dark switches by itself; the workspace
/// makes every other view again when the theme changes.
inline constexpr const char* kFollowsThemeProperty = "hvFollowsTheme";

/// What a tab view of the stack is given when it is built. Pointers live as long as
/// the stack that builds the view.
struct WorkspaceSlotContext {
  QString projectId;
  bool isHome = false;
  bool isDark = false;
  ProjectCubit* projects = nullptr;
  /// The board meeting the chat side panel follows (groups: a chosen group starts one).
  BoardMeetingCubit* meetings = nullptr;
  /// This tab's add trigger (plans, notes, groups, skills, agents); null otherwise.
  Observable<int>* addTrigger = nullptr;
  /// The groups tab's refresh trigger; null otherwise.
  Observable<int>* refreshTrigger = nullptr;
  /// The selected tab number, for views that limit their own work to when they show.
  const Observable<int>* selectedTab = nullptr;
  /// The clock of the workspace's polls, for views that poll on their own; null: the system clock.
  Clock* clock = nullptr;
  /// The notes container (notes tab) and the vision container (autopilot tab).
  WorkspaceContainer* notes = nullptr;
  WorkspaceContainer* vision = nullptr;
  /// Timeline: opens the plans tab; empty for the home project.
  std::function<void()> onOpenPlans;
  /// Plans: shows one task plan in the tasks tab.
  std::function<void(QString taskPlanId)> onNavigateToTasks;
  /// Plans: ChatCubit::switchAgent, then the send of ChatCubit::sendMessageToCloud (done
  /// when the send has finished).
  std::function<void(QString agentName)> switchAgent;
  std::function<QCoro::Task<void>(QString text)> sendMessage;
  /// Tasks: the task plan to monitor (none: the board of open tasks) and its proceed action.
  std::optional<QString> taskPlanId;
  std::function<void()> onProceed;
  /// Settings: the chat's current session id.
  std::optional<QString> chatSessionId;
  /// Settings: reads the chat's session id when it is needed, and tells of the chat's changes.
  std::function<std::optional<QString>()> chatSessionSource;
  std::function<void(QObject* context, std::function<void()> onChange)> onChatChanged;
};

/// Builds one tab view; the view owns (and closes) every container it makes.
using WorkspaceSlotFactory = std::function<QWidget*(const WorkspaceSlotContext& context, QWidget* parent)>;

}  // namespace hv
