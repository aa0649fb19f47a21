#pragma once

#include "autopilot/autopilot_canvas_cubit.h"
#include "autopilot/ui/canvas_inset_bodies.h"
#include "autopilot/ui/plan_board_rules.h"
#include "core/json.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace hv {

class BoardBox;
class MilestoneListView;
class PlanColumnView;
class PlanDetail;

/// What the milestone board tab is given by the canvas.
struct MilestoneBoardTabOptions {
  AutopilotCanvasState state;
  AutopilotCanvasCubit* cubit = nullptr;
  bool isDark = false;
  /// "Coder log" of a plan card.
  std::function<void(const Json& plan)> onOpenPlanLog;
  /// "Raw record" of the plan drill-down.
  std::function<void(const Json& plan)> onOpenPlan;
  /// An artifact row of the rail's board meeting card.
  std::function<void(const Json& artifact)> onOpenArtifact;
  /// "Open in Timeline" of the latest strip.
  std::function<void()> onOpenTimeline;
  /// The project's board meetings (AutopilotCanvasApi::boardMeetings when empty).
  std::function<QCoro::Task<QList<CanvasMeeting>>(QString projectId)> boardMeetings;
  /// A plan's log, for the drill-down (AutopilotCanvasApi::planLogs when empty).
  PlanLogsSource planLogs;
};

/// The "Milestone board" tab of the canvas: a strip of milestone chips, the plans of the
/// selected milestone in status columns (planned, executing, failed, verified) with a
/// count line and the run's latest steps, and from 900 units wide a rail with the
/// milestone's notes, the board meeting that planned it and the CEO's latest summaries.
/// A plan card drills into `PlanDetail` in place of the board. The tab reads the canvas
/// state and never changes it; it fetches the project's board meetings once, asks the
/// canvas container to regenerate a plan, and calls the canvas back for insets.
class MilestoneBoardTab : public QWidget {
  Q_OBJECT
 public:
  explicit MilestoneBoardTab(MilestoneBoardTabOptions options, QWidget* parent = nullptr);
  /// The canvas's new state (a new project resets the selection, the drill-down and the
  /// meetings, and fetches them again).
  void setState(const AutopilotCanvasState& state);

  // What a chip tap, a card and the rail do, and what they show (also for tests).
  void selectMilestone(const QString& milestoneId);
  void drill(const Json& plan);
  void closeDrill();
  void toggleTurns();
  void redo(const Json& plan);
  [[nodiscard]] const std::optional<QString>& selectedId() const { return selectedId_; }
  [[nodiscard]] const std::optional<QString>& drilledPlanId() const { return drilledPlanId_; }
  [[nodiscard]] const std::optional<QList<CanvasMeeting>>& meetings() const { return meetings_; }
  [[nodiscard]] bool showAllTurns() const { return showAllTurns_; }
  /// The selected milestone in display order (none without milestones).
  [[nodiscard]] std::optional<Json> selected() const;
  [[nodiscard]] QList<Json> milestones() const;
  [[nodiscard]] PlanDetail* detail() const;
  [[nodiscard]] PlanColumnView* column(PlanColumn column) const { return columns_[std::size_t(column)].view; }
  [[nodiscard]] bool columnShown(PlanColumn column) const;
  [[nodiscard]] MilestoneListView* strip() const { return strip_; }
  [[nodiscard]] QWidget* rail() const;
  [[nodiscard]] bool railShown() const;
  [[nodiscard]] QString countsText() const;
  [[nodiscard]] QString emptyText() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct ColumnSlot {
    QWidget* box = nullptr;
    QScrollArea* scroll = nullptr;
    PlanColumnView* view = nullptr;
  };
  /// Everything the rail shows; it is rebuilt only when this changes.
  struct RailInputs {
    Json milestone;
    int position = 0;
    int count = 0;
    std::optional<CanvasMeeting> meeting;
    bool meetingsLoaded = false;
    bool showAll = false;
    bool current = false;
    QList<RunStep> summaries;
    bool operator==(const RailInputs&) const = default;
  };
  void build();
  void render();
  void renderBoard(const QList<Json>& ordered, int selectedIndex);
  void renderLatest();
  void renderRail(const RailInputs& inputs);
  void fetchMeetings();
  /// Closes the drill-down's view.
  void dropDetail();
  void updateRailVisibility();
  [[nodiscard]] bool isCurrent(const Json& milestone) const;
  [[nodiscard]] QWidget* notesCard(const RailInputs& in, QWidget* parent) const;
  [[nodiscard]] QWidget* meetingCard(const RailInputs& in, QWidget* parent);
  [[nodiscard]] QWidget* turnRow(const BoardTurn& turn, QWidget* parent) const;
  [[nodiscard]] QWidget* summariesCard(const QList<RunStep>& steps, QWidget* parent) const;

  MilestoneBoardTabOptions options_;
  bool dark_;
  std::optional<QString> selectedId_;
  std::optional<QList<CanvasMeeting>> meetings_;
  bool showAllTurns_ = false;
  std::optional<QString> drilledPlanId_;
  /// Rises with every fetch: an answer for an earlier fetch (an earlier project) is dropped.
  quint64 meetingsGeneration_ = 0;

  QStackedWidget* pages_ = nullptr;
  QLabel* emptyPage_ = nullptr;
  QWidget* boardPage_ = nullptr;
  QWidget* detailPage_ = nullptr;
  QPointer<PlanDetail> detail_;
  QScrollArea* stripScroll_ = nullptr;
  MilestoneListView* strip_ = nullptr;
  QList<QString> stripIds_;
  QLabel* counts_ = nullptr;
  QWidget* columnsArea_ = nullptr;
  std::array<ColumnSlot, 4> columns_;
  BoardBox* emptyBoard_ = nullptr;
  QLabel* emptyBoardText_ = nullptr;
  QVBoxLayout* latestSlot_ = nullptr;
  QWidget* latest_ = nullptr;
  QList<RunStep> shownLatest_;
  std::int64_t shownIteration_ = -1;
  QScrollArea* railScroll_ = nullptr;
  std::optional<RailInputs> shownRail_;
};

}  // namespace hv
