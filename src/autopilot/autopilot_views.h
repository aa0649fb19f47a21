#pragma once

#include "autopilot/autopilot_canvas_cubit.h"
#include "core/json.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace hv {

// The autopilot views the canvas embeds (the per-milestone plan board, the product proof
// and the run-time ledger) belong to the autopilot views' own library. Until they land,
// these small stand-ins take their arguments and show the essentials, so the canvas can
// be tried end to end. The milestone spine is autopilot/ui/milestone_board.h.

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

/// The product proof of a project (stand-in: a note).
class ProductTab : public QWidget {
  Q_OBJECT
 public:
  ProductTab(QString projectId, bool isDark, QWidget* parent = nullptr);
};

/// The run-time ledger of a project, for administrators (stand-in: a note).
class RunTimeTab : public QWidget {
  Q_OBJECT
 public:
  RunTimeTab(QString projectId, bool isDark, QWidget* parent = nullptr);
};

}  // namespace hv
