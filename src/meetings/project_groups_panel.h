#pragma once

#include "core/observable.h"
#include "meetings/agent_group_models.h"
#include "models/project_models.h"
#include "platform/clock.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <list>
#include <optional>

class QAbstractButton;
class QLabel;
class QMimeData;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace hv {

class AgentGroupCubit;
class AgentsCubit;
class BoardMeetingCubit;
class GroupBuilderPanel;
class GroupGridModel;
class MasonryView;
class MeetingHistoryModel;
class ProgressRing;
class ProjectCubit;
class TagCloudPanel;
class TagsCubit;
class _LiveMeetingsSection;
class _MeetingDetailView;
struct AgentGroup;
struct WorkspaceSlotContext;

/// The meeting reads of the groups tab; the real client unless a test gives its own.
struct GroupsMeetingBackend {
  std::function<QCoro::Task<QList<BoardMeeting>>(QString projectId)> listMeetings;
  std::function<QCoro::Task<BoardMeeting>(QString projectId, QString meetingId)> getMeeting;
};

/// What the groups tab is given. The containers outlive the tab.
struct ProjectGroupsPanelArgs {
  QString projectId;
  /// Bumped by the workspace's add button while the tab shows: opens the builder.
  Observable<int>* addTrigger = nullptr;
  /// Bumped each time the user selects the tab: reloads the groups.
  Observable<int>* refreshTrigger = nullptr;
  AgentGroupCubit* groups = nullptr;
  TagsCubit* tags = nullptr;
  /// The window's board meeting: a chosen group starts one; its runs reload the list.
  BoardMeetingCubit* meetings = nullptr;
  /// The open project: autopilot changes reload the list.
  ProjectCubit* projects = nullptr;
  /// The app-wide agents, for the builder.
  AgentsCubit* agents = nullptr;
  /// The system clock when none.
  Clock* clock = nullptr;
  GroupsMeetingBackend backend;
};

/// The groups tab of a project: the board meetings running now, the project's agent
/// groups as a grid of cards with the tag cloud under them, and the past meetings as a
/// grid of cards, in one scrolling column. A group card starts a meeting in the chat
/// side panel, edits the group in the builder or deletes it after a confirmation; a
/// meeting card opens its detail, which is polled every 3 s while the meeting is live.
///
/// Replies that no longer belong are dropped: of overlapping meeting-list loads the one
/// started last decides; a detail reply applies only while its meeting is still open and
/// no later reply has applied, so a closed detail never reopens and an ended meeting is
/// never shown running again.
class ProjectGroupsPanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr qint64 kDetailPollMs = 3000;
  static constexpr qint64 kReloadDelayMs = 2000;

  enum class Screen { Main, Builder, DetailLoading, Detail };
  /// What the past-meetings area shows.
  enum class PastState { Loading, Error, Empty, Grid };

  explicit ProjectGroupsPanel(ProjectGroupsPanelArgs args, QWidget* parent = nullptr);
  ~ProjectGroupsPanel() override;

  void _loadMeetings();
  void _viewMeeting(const BoardMeeting& meeting);
  void _closeMeetingDetail();
  void _confirmDelete(const AgentGroup& group);
  void _onAddTriggered();
  void _onRefreshTriggered();

  [[nodiscard]] Screen screen() const;
  [[nodiscard]] PastState pastState() const;
  [[nodiscard]] const QList<BoardMeeting>& meetings() const { return meetings_; }
  [[nodiscard]] bool meetingsLoading() const { return meetingsLoading_; }
  [[nodiscard]] const std::optional<QString>& meetingsError() const { return meetingsError_; }
  [[nodiscard]] const std::optional<BoardMeeting>& openMeeting() const { return openMeeting_; }
  [[nodiscard]] bool detailPolling() const { return detailTimer_.isActive(); }
  [[nodiscard]] const std::optional<QString>& builderTarget() const { return builderTarget_; }
  /// The live meetings the section shows; empty when it is hidden.
  [[nodiscard]] QList<BoardMeeting> shownLiveMeetings() const;
  /// The groups section shows its spinner, its empty box, or the grid.
  [[nodiscard]] bool groupsSpinnerShown() const;
  [[nodiscard]] bool groupsEmptyShown() const;

  [[nodiscard]] MasonryView* groupGrid() const { return groupGrid_; }
  [[nodiscard]] MasonryView* meetingGrid() const { return meetingGrid_; }
  [[nodiscard]] GroupGridModel* groupModel() const { return groupModel_; }
  [[nodiscard]] MeetingHistoryModel* meetingModel() const { return meetingModel_; }
  [[nodiscard]] _MeetingDetailView* detailView() const;
  [[nodiscard]] GroupBuilderPanel* builder() const;
  [[nodiscard]] TagCloudPanel* tagCloud() const { return tagCloud_; }
  [[nodiscard]] _LiveMeetingsSection* liveSection() const { return live_; }
  [[nodiscard]] QAbstractButton* retryButton() const;
  /// The drag data of the past meeting in `row` (what a drag of its card carries).
  [[nodiscard]] QMimeData* meetingDragData(int row) const;

 signals:
  /// The meeting list, its loading flag or its error changed.
  void meetingsChanged();
  /// The open meeting, the screen or the detail's record changed.
  void detailChanged();

 private:
  void buildMain();
  void render();
  void renderGroups();
  void renderPast();
  void renderLive();
  void scheduleReload();
  void detailTick();
  [[nodiscard]] bool mainShown() const;
  void openBuilder(std::optional<QString> target);
  void syncBuilderGroup();
  /// The loaded group the builder target names; none for "new" or when not loaded.
  [[nodiscard]] std::optional<AgentGroup> targetGroup() const;

  ProjectGroupsPanelArgs args_;
  Clock* clock_;

  QStackedWidget* stack_;
  QScrollArea* mainScroll_;
  QWidget* mainPage_;
  QWidget* spinnerPage_;
  QVBoxLayout* liveHost_;
  _LiveMeetingsSection* live_ = nullptr;
  ProgressRing* groupsSpinner_;
  QWidget* groupsEmpty_;
  QWidget* groupsBox_;
  QToolButton* groupsRefresh_;
  MasonryView* groupGrid_;
  GroupGridModel* groupModel_;
  TagCloudPanel* tagCloud_;
  QToolButton* meetingsRefresh_;
  ProgressRing* pastSpinner_;
  QWidget* pastError_;
  QLabel* pastErrorText_;
  QAbstractButton* retry_;
  QWidget* pastEmpty_;
  MasonryView* meetingGrid_;
  MeetingHistoryModel* meetingModel_;
  QPointer<_MeetingDetailView> detail_;
  QPointer<GroupBuilderPanel> builder_;

  QList<BoardMeeting> meetings_;
  bool meetingsLoading_ = false;
  std::optional<QString> meetingsError_;
  std::optional<BoardMeeting> openMeeting_;
  bool detailLoading_ = false;
  TimerHandle detailTimer_;
  std::optional<QString> builderTarget_;
  std::optional<AutopilotStatus> lastAutopilot_;
  std::list<TimerHandle> reloads_;

  /// Raised by every meeting-list load: only the latest one applies.
  quint64 meetingsGeneration_ = 0;
  /// Raised by every open and close of a detail: older replies are dropped.
  quint64 detailGeneration_ = 0;
  /// Detail polls sent and the latest applied, within the open meeting.
  quint64 detailSent_ = 0;
  quint64 detailApplied_ = 0;
};

/// The groups tab for a workspace slot: makes the project's group and tag containers
/// (owned and closed by the tab), starts their loads and builds the tab.
[[nodiscard]] QWidget* makeGroupsTab(const WorkspaceSlotContext& context, AgentsCubit* agents, QWidget* parent);

}  // namespace hv
