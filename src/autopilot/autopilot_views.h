#pragma once

#include "autopilot/autopilot_canvas_cubit.h"
#include "core/json.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace hv {

// The per-milestone plan board the canvas embeds belongs to the autopilot views' own
// library. Until it lands, a small stand-in takes its arguments and shows the essentials,
// so the canvas can be tried end to end. The milestone spine is autopilot/ui/milestone_board.h,
// the product proof autopilot/ui/product_tab.h and the run-time ledger
// autopilot/ui/run_time_tab.h.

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
