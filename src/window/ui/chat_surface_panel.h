#pragma once

#include "chat_window/chat_widget.h"
#include "meetings/board_meeting_cubit.h"
#include "models/project_models.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace hv {

class ProjectIndexingTracker;

class AgentsCubit;
class ChatCubit;
class FocusNav;
class GroupChatWidget;
class GroupPendingView;
class HomeCubit;
class InlineAgentPicker;
class ChatWidget;
class ProjectCubit;
class SettingsCubit;

/// What the chat surfaces read and drive.
struct ChatPanelContainers {
  ChatCubit& chat;
  AgentsCubit& agents;
  HomeCubit& home;
  BoardMeetingCubit& meeting;
  /// The open project names the assistant; none until the window holds projects.
  ProjectCubit* project = nullptr;
  /// The code-index follower; a folder dropped on the composer is followed here.
  ProjectIndexingTracker* indexing = nullptr;
  /// When given, "floatingInputMode" floats the docked composer.
  SettingsCubit* settings = nullptr;
  /// The signed-in user's uid; empty when signed out.
  std::function<QString()> userId;
  /// The signed-in user's names, for the chat's greeting; none when signed out.
  std::function<std::optional<ChatUserNames>()> userNames;
  /// The process's switchboard unless a test gives its own.
  FocusNav* focusNav = nullptr;
  /// Opens the window's settings page at a section ("providers"); none: the chat's own
  /// page over the whole window.
  std::function<void(const QString& section)> openSettings;
  /// Reloads the workspace notes after an answer was saved as a note; none: nothing to reload.
  std::function<void()> reloadNotes;
};

/// The chat header's title and whether it offers the way back to the general agent.
struct ChatHeaderLook {
  QString title;
  bool showBack = false;
};

/// The header for the chat's selected agent, else the agents list's selected one, and
/// the open project: a specific agent titles by its display name with a way back; the
/// general agent titles by the open project ("Atlas's Assistant"), else "Halvenor AI
/// Assistant".
[[nodiscard]] ChatHeaderLook chatHeaderFor(const std::optional<QString>& chatAgent,
                                           const std::optional<QString>& listSelectedAgent,
                                           const std::optional<Project>& openProject);

/// The chat side of the side panel: the chat with its header, or the inline agent
/// picker, or, while a board meeting is pending or under way, the meeting's own views.
/// It serves the picker requests of FocusNav, also one made before it existed.
class ChatSurfacePanel : public QWidget {
  Q_OBJECT
 public:
  ChatSurfacePanel(ChatPanelContainers containers, bool floating, QWidget* parent = nullptr);
  ~ChatSurfacePanel() override;

  [[nodiscard]] bool pickerOpen() const { return pickerOpen_; }
  /// What shows now: "chat", "picker", "pending" or "meeting".
  [[nodiscard]] QString shownSurface() const;
  [[nodiscard]] ChatWidget* chatWidget() const { return chatWidget_; }
  [[nodiscard]] InlineAgentPicker* picker() const;
  [[nodiscard]] QString headerTitle() const;
  [[nodiscard]] QToolButton* backButton() const { return back_; }
  [[nodiscard]] QToolButton* switchAgentButton() const { return switchAgent_; }
  [[nodiscard]] QToolButton* newChatButton() const { return newChat_; }

  void openPicker();
  void closePicker();

 private:
  void maybeOpenPicker();
  void renderHeader();
  void renderSurface();
  void showPageFor(const BoardMeetingState& state);
  [[nodiscard]] QString currentAgent() const;

  ChatPanelContainers c_;
  bool pickerOpen_ = false;
  QStackedWidget* stack_;
  QWidget* normal_;
  QLabel* title_;
  QToolButton* back_;
  QToolButton* switchAgent_;
  QToolButton* newChat_;
  ChatWidget* chatWidget_;
  QPointer<InlineAgentPicker> picker_;
  QPointer<GroupPendingView> pending_;
  QPointer<GroupChatWidget> groupChat_;
};

}  // namespace hv
