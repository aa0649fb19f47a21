#pragma once

#include "autopilot/autopilot_canvas_cubit.h"
#include "core/json.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace hv {

// The autopilot views the canvas embeds (the milestone spine and the per-milestone plan
// board) belong to the autopilot views'
// own library. Until they land, these small stand-ins take their arguments and show
// the essentials, so the canvas can be tried end to end.

/// What the milestone board is given.
struct MilestoneBoardOptions {
  AutopilotCanvasState state;
  AutopilotCanvasCubit* cubit = nullptr;
  bool isDark = false;
  bool compact = false;
  /// Compact form only: a click on a milestone asks for the full board.
  std::function<void()> onExpand;
  /// Its freeze button passes whether the run awaits approval of the spine.
  std::function<void(bool andContinue)> onFreeze;
  std::function<void(const Json& plan)> onOpenPlan;
  std::function<void(const QString& source, const QString& title)> onOpenDiagram;
};

/// The milestone spine of a run (stand-in: one line per milestone, expand and freeze).
class MilestoneBoard : public QWidget {
  Q_OBJECT
 public:
  explicit MilestoneBoard(MilestoneBoardOptions options, QWidget* parent = nullptr);
  void setState(const AutopilotCanvasState& state);

 private:
  void render();
  MilestoneBoardOptions options_;
  QVBoxLayout* column_;
};

/// What the per-milestone plan board is given.
struct MilestoneBoardTabOptions {
  AutopilotCanvasState state;
  AutopilotCanvasCubit* cubit = nullptr;
  bool isDark = false;
  std::function<void(const Json& plan)> onOpenPlanLog;
  std::function<void(const Json& plan)> onOpenPlan;
  std::function<void(const Json& artifact)> onOpenArtifact;
  std::function<void()> onOpenTimeline;
};

/// The plans of the current milestone (stand-in: each with its two openers, the
/// artifacts with theirs, and "Open in Timeline").
class MilestoneBoardTab : public QWidget {
  Q_OBJECT
 public:
  explicit MilestoneBoardTab(MilestoneBoardTabOptions options, QWidget* parent = nullptr);
  void setState(const AutopilotCanvasState& state);

 private:
  void render();
  MilestoneBoardTabOptions options_;
  QVBoxLayout* column_;
};

}  // namespace hv
