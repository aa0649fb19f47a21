#pragma once

#include "chat_window/chat_widget.h"

#include <functional>

#include <QPointer>
#include <QString>
#include <QWidget>

class QListView;
class QMenu;
class QToolButton;

namespace hv {

class AgentsCubit;
class BoardMeetingCubit;
class ChatAgentsPanel;
class ChatCubit;
class ChatHistoryCubit;
class ChatHistorySurface;
class ChatInputField;
class FloatingInputSwitch;
class HomeCubit;
class InterimProjectsPage;
class ProjectCubit;
class ProjectIndexingCubit;
class ProjectReindexWatcher;
class NotificationBell;
class NotificationsCubit;
class SettingsCubit;
class SettingsPage;
class TranscriptModel;

/// The containers the interim home reads.
struct InterimHomeContainers {
  ChatCubit& chat;
  AgentsCubit& agents;
  ChatHistoryCubit& history;
  HomeCubit& home;
  /// When given, "floatingInputMode" floats the composer over the messages.
  SettingsCubit* settings = nullptr;
  /// The signed-in user's uid, for the floating card's last-message bar.
  std::function<QString()> userId;
  /// The signed-in user's names, for the chat's greeting.
  std::function<std::optional<ChatUserNames>()> userNames;
  /// When given, the bar carries the notification bell.
  NotificationsCubit* notifications = nullptr;
  /// The window's board meeting; the home keeps its own when none is given.
  BoardMeetingCubit* meeting = nullptr;
};

/// The signed-in home until the full main window exists: the chat side panel (the chat
/// with its header, agent picker and history, or a board meeting), so the whole send
/// road can be used by hand. A slim bar above offers the past sessions, a new chat, the
/// board meetings of the user's groups, sharing a folder with a phone and signing out.
class InterimHomeWidget : public QWidget {
  Q_OBJECT
 public:
  explicit InterimHomeWidget(InterimHomeContainers containers, QWidget* parent = nullptr);

  [[nodiscard]] ChatInputField* composer() const;
  /// Follows "floatingInputMode"; none without settings.
  [[nodiscard]] FloatingInputSwitch* floatingSwitch() const;
  /// The area the transcript shows in.
  [[nodiscard]] QWidget* transcript() const;
  [[nodiscard]] TranscriptModel* transcriptModel() const;
  [[nodiscard]] ChatAgentsPanel* panel() const { return panel_; }
  [[nodiscard]] BoardMeetingCubit& meeting() const { return *meeting_; }
  /// The past sessions surface, once it was shown.
  [[nodiscard]] ChatHistorySurface* historyPane() const;
  [[nodiscard]] QToolButton* historyButton() const { return historyButton_; }
  [[nodiscard]] QToolButton* signOutButton() const { return signOutButton_; }
  /// The notification bell; none without the notification centre.
  [[nodiscard]] NotificationBell* bell() const { return bell_; }
  /// The settings page opened over the home (by the bell's update events), if open.
  [[nodiscard]] SettingsPage* settingsPage() const;
  /// Opens the settings page over the home at `section` (the first when empty).
  void openSettings(const QString& section);
  [[nodiscard]] QToolButton* projectsButton() const { return projectsButton_; }
  /// The project screens opened over the home, if open.
  [[nodiscard]] InterimProjectsPage* projectsPage() const;
  /// The window's project container (the main window will own it).
  [[nodiscard]] ProjectCubit& projects() const { return *projects_; }

 signals:
  /// The user asked to sign out.
  void signOutRequested();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void toggleHistory();
  void setCollapsed(bool collapsed);
  void fillMeetingsMenu();
  void openShareDialog();
  void openProjects();
  void resizeEvent(QResizeEvent* event) override;

  InterimHomeContainers c_;
  BoardMeetingCubit* meeting_;
  ChatAgentsPanel* panel_;
  QToolButton* expand_;
  QMenu* meetingsMenu_;
  QToolButton* historyButton_;
  QToolButton* signOutButton_;
  NotificationBell* bell_ = nullptr;
  QPointer<SettingsPage> settingsPage_;
  // The project state the main window will own: the container, the code-index follower
  // and the re-index watcher, pointed at the open project on every switch.
  ProjectCubit* projects_;
  ProjectIndexingCubit* indexing_;
  ProjectReindexWatcher* watcher_;
  QString followedProjectId_;
  QToolButton* projectsButton_;
  QPointer<InterimProjectsPage> projectsPage_;
};

}  // namespace hv
