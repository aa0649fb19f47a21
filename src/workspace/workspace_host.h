#pragma once

#include "core/notifier.h"
#include "core/observable.h"
#include "models/project_models.h"
#include "models/project_search_result.h"
#include "projects/workspace_slot.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace hv {

class BoardMeetingCubit;
class Clock;
class PreferencesStore;
class ProjectCubit;

/// A finished or failed board meeting, for the window's notification centre.
struct WorkspaceNotice {
  QString id;
  bool failed = false;
  QString title;
  QString subtitle;
  QDateTime time;

  bool operator==(const WorkspaceNotice&) const = default;
};

/// The tab views of the stack. An empty plans entry takes the plans tab
/// (workspace_plans_tab.h); other empty entries take the built-in stand-ins
/// (workspace_stand_ins.h) until the real views are wired in. The groups, agents and
/// canvas tabs come from libraries above this one: the window sets them.
struct WorkspaceSlots {
  WorkspaceSlotFactory timeline;
  WorkspaceSlotFactory plans;
  WorkspaceSlotFactory notes;
  /// Position 4 without a task plan: the open tasks and key decisions.
  WorkspaceSlotFactory boardTasks;
  /// Position 4 with a task plan.
  WorkspaceSlotFactory taskPlanMonitor;
  /// The groups tab; the window sets it (there is no stand-in).
  WorkspaceSlotFactory groups;
  WorkspaceSlotFactory skills;
  WorkspaceSlotFactory agents;
  /// The autopilot canvas; the window sets it (there is no stand-in).
  WorkspaceSlotFactory canvas;
  WorkspaceSlotFactory autopilot;
  WorkspaceSlotFactory settings;
  WorkspaceSlotFactory course;
  /// The preview of a local file (shown only for paths under the project's folder).
  std::function<QWidget*(const QString& path, bool isDark, std::function<void()> onClose, QWidget* parent)> filePreview;
};

/// What the window provides above the workspace panel. The chat, the notification
/// centre and the focus switchboard live in libraries that build on this one, so the
/// window hands them in as these small callbacks (see home/ui/workspace_panel_binding.h).
struct WorkspacePanelHost {
  ProjectCubit* projects = nullptr;
  /// The window's one board meeting; none: no meeting notices.
  BoardMeetingCubit* meetings = nullptr;
  /// Holds "hv_intro_shown"; none: the intro never shows.
  PreferencesStore* preferences = nullptr;
  /// The clock of the polls; the system clock when none.
  Clock* clock = nullptr;

  // The chat.
  std::function<std::optional<QString>()> pinnedHostPath;
  std::function<void(std::optional<QString>)> setPinnedHostPath;
  /// The id of the answer streaming now, none when nothing streams.
  std::function<std::optional<QString>()> activeStreamId;
  std::function<std::optional<QString>()> chatSessionId;
  /// Calls `onChange` (while `context` lives) whenever the chat's state changes: a
  /// session that starts late is noticed this way.
  std::function<void(QObject* context, std::function<void()> onChange)> onChatChanged;
  std::function<void(QString text)> sendMessageToCloud;
  /// The same send, awaited until it has finished; ChatCubit::switchAgent.
  std::function<QCoro::Task<void>(QString text)> sendMessageTask;
  std::function<void(QString agentName)> switchAgent;
  /// ChatHistoryCubit::initChatHistory.
  std::function<void()> initChatHistory;

  /// FocusNav::onNav and FocusNav::historyPaneActive.
  Broadcast<QString>* focusNav = nullptr;
  Observable<bool>* historyPaneActive = nullptr;

  /// NotificationsCubit::push.
  std::function<void(const WorkspaceNotice&)> pushNotice;

  /// The chat surface (floating) and the history list of the focus shell; made once
  /// each and kept. The history list calls `onClose` when the user opens a session.
  std::function<QWidget*(QWidget* parent)> makeChatSurface;
  std::function<QWidget*(std::function<void()> onClose, QWidget* parent)> makeHistorySurface;

  /// Per-project containers the panel owns.
  WorkspaceContainerFactory makeNotes;
  WorkspaceContainerFactory makeVision;

  /// ProjectApi::latestTaskPlan when empty.
  std::function<QCoro::Task<std::optional<TaskPlan>>(QString projectId)> latestTaskPlan;
  /// ProjectWorkspaceSyncService::refresh when empty; true when a document came back.
  std::function<QCoro::Task<bool>(QString projectId)> syncWorkspace;
  /// Opens the project search; the dialog of project/ui when empty.
  std::function<void(QString projectId, std::function<void(const ProjectSearchResult&)> onNavigate, QWidget* over)>
      openSearch;

  WorkspaceSlots tabViews;
};

/// The panel's arguments, handed in anew by the window on every change of its own.
struct WorkspacePanelArgs {
  bool isDark = false;
  /// A local file opened from the files rail.
  std::optional<QString> openFilePath;
  /// Asks the window to close that file.
  std::function<void()> onCloseFile;
  /// Each increment opens the project settings tab.
  Observable<int>* openSettingsSignal = nullptr;
  /// A project id opens the canvas tab; the panel sets it back to none.
  Observable<std::optional<QString>>* openCanvasSignal = nullptr;
  /// The chat lives in the workspace (Chat and History tabs).
  bool floatingInputMode = false;
};

/// The window's arguments and what it provides above the panel, in one value (the
/// main window's form of the constructor).
struct ProjectWorkspacePanelOptions {
  bool isDark = false;
  std::optional<QString> openFilePath;
  std::function<void()> onCloseFile;
  /// Each change opens the project settings tab.
  Observable<int>* settingsRequests = nullptr;
  /// A project id opens that project's canvas tab; the panel sets it back to none.
  Observable<std::optional<QString>>* canvasRequest = nullptr;
  bool floatingInput = false;
  ProjectCubit* projects = nullptr;
  BoardMeetingCubit* meeting = nullptr;
  /// The chat, notification and navigation pieces (home/ui/workspace_panel_binding.h);
  /// its project and meeting containers default to the two above.
  WorkspacePanelHost host;
};

}  // namespace hv
