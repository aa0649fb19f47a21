#pragma once

#include <functional>

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QListView;
class QToolButton;

namespace hv {

class AgentsCubit;
class ChatCubit;
class ChatHistoryCubit;
class ChatHistoryWidget;
class ChatInputField;
class ContextIndicatorWidget;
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
  /// When given, the bar carries the notification bell.
  NotificationsCubit* notifications = nullptr;
};

/// The signed-in home until the full main window exists: the chat's messages, growing
/// as an answer streams, over the docked composer, so the whole send road can be used
/// by hand. A slim bar above offers the past sessions, a new chat, sharing a folder with
/// a phone and signing out.
class InterimHomeWidget : public QWidget {
  Q_OBJECT
 public:
  explicit InterimHomeWidget(InterimHomeContainers containers, QWidget* parent = nullptr);

  [[nodiscard]] ChatInputField* composer() const { return composer_; }
  /// Follows "floatingInputMode"; none without settings.
  [[nodiscard]] FloatingInputSwitch* floatingSwitch() const { return floatingSwitch_; }
  [[nodiscard]] QListView* transcript() const { return list_; }
  [[nodiscard]] TranscriptModel* transcriptModel() const { return model_; }
  /// The past sessions pane, once it was opened.
  [[nodiscard]] ChatHistoryWidget* historyPane() const;
  [[nodiscard]] QToolButton* historyButton() const { return historyButton_; }
  [[nodiscard]] QToolButton* signOutButton() const { return signOutButton_; }
  /// The notification bell; none without the notification centre.
  [[nodiscard]] NotificationBell* bell() const { return bell_; }
  /// The settings page opened over the home (by the bell's update events), if open.
  [[nodiscard]] SettingsPage* settingsPage() const;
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
  void render();
  void toggleHistory();
  void openShareDialog();
  void openSettings(const QString& section);
  void openProjects();
  void resizeEvent(QResizeEvent* event) override;

  InterimHomeContainers c_;
  TranscriptModel* model_;
  QListView* list_;
  QLabel* title_;
  QLabel* status_;
  ContextIndicatorWidget* context_;
  ChatInputField* composer_;
  FloatingInputSwitch* floatingSwitch_ = nullptr;
  QWidget* historyHolder_;
  QPointer<ChatHistoryWidget> history_;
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
  bool projectsStarted_ = false;
  QToolButton* projectsButton_;
  QPointer<InterimProjectsPage> projectsPage_;
};

}  // namespace hv
