#pragma once

#include "autopilot/autopilot_canvas_cubit.h"
#include "autopilot/ui/canvas_rich_text.h"
#include "autopilot/ui/milestone_board_rules.h"
#include "core/json.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace hv {

class MilestoneDetailPane;
class MilestoneListView;

/// What the milestone board is given.
struct MilestoneBoardOptions {
  AutopilotCanvasState state;
  AutopilotCanvasCubit* cubit = nullptr;
  bool isDark = false;
  /// The compact card of the live stream rather than the full board.
  bool compact = false;
  /// Compact card only: opens the full board. A milestone's line passes its id (the full
  /// board then opens on it), the "Open the spine" button an empty one. Without it the
  /// card's lines do nothing and the button is not shown.
  std::function<void(const QString& milestoneId)> onOpenSpine;
  /// Freezes the spine; `andContinue` also approves the iteration waiting on it.
  std::function<void(bool andContinue)> onFreeze;
  std::function<void(const Json& plan)> onOpenPlan;
  OpenDiagram onOpenDiagram;
};

/// The milestone spine of a run. In full (the canvas's spine stage): the header with the
/// spine's totals and the freeze button, the milestones beside the detail pane of the
/// selected one when the window is 900 px wide or more (a strip of chips above the pane
/// below that). Compact (the live stream's card): one line per milestone and a way into
/// the full board. It reads the canvas state only; its effects are checklist ticks
/// through the canvas container, the freeze request, plans and diagrams opened through
/// the callbacks, and milestones dragged into the chat.
class MilestoneBoard : public QWidget {
  Q_OBJECT
 public:
  enum class Form { empty, compact, wide, narrow };

  explicit MilestoneBoard(MilestoneBoardOptions options, QWidget* parent = nullptr);

  /// A new canvas state; another project's clears the selection.
  void setState(const AutopilotCanvasState& state);
  /// The container checklist ticks go through (the canvas's changes with its project).
  void setCubit(AutopilotCanvasCubit* cubit);
  /// Selects a milestone by id, as a tap on its row does.
  void select(const QString& milestoneId);

  [[nodiscard]] Form form() const { return form_; }
  /// The milestones in display order.
  [[nodiscard]] const QList<Json>& milestones() const { return ordered_; }
  [[nodiscard]] int selectedIndex() const;
  [[nodiscard]] const std::optional<QString>& selectedId() const { return selectedId_; }
  /// The checklist saves in flight, as "{milestoneId}/{itemId}".
  [[nodiscard]] const QSet<QString>& pending() const { return pending_; }
  /// The list of the wide form, the strip of the narrow one or the compact card's lines.
  [[nodiscard]] MilestoneListView* list() const { return list_; }
  [[nodiscard]] MilestoneDetailPane* detail() const { return detail_; }
  /// The freeze button, when shown.
  [[nodiscard]] QPushButton* freezeButton() const { return freeze_; }
  /// The header's (or the compact card's) first line and hint, for tests and screen readers.
  [[nodiscard]] QString headerText() const;
  /// The share of the header's progress bar.
  [[nodiscard]] double progress() const { return progress_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void render();
  void rebuildFrame();
  void renderHeader();
  void renderList();
  void renderDetail();
  void watchWindow();
  [[nodiscard]] Form wantedForm() const;
  void toggle(const QString& milestoneId, const QString& itemId, bool done);
  [[nodiscard]] QWidget* makeFreezeChip(QWidget* parent) const;
  [[nodiscard]] QPushButton* makeFreezeButton(bool shortForm, QWidget* parent);

  MilestoneBoardOptions options_;
  QPointer<AutopilotCanvasCubit> cubit_;
  QString projectId_;
  QList<Json> ordered_;
  std::optional<QString> selectedId_;
  QSet<QString> pending_;
  Form form_ = Form::empty;
  bool built_ = false;
  QPointer<QWidget> watched_;

  // What the parts show now; a part is redrawn only when its inputs change.
  struct HeaderInputs {
    int count = -1;
    int completed = 0;
    std::int64_t totalWeight = 0;
    bool frozen = false;
    bool needsApproval = false;
    std::int64_t iteration = 0;
    bool operator==(const HeaderInputs&) const = default;
  };
  std::optional<HeaderInputs> headerShown_;
  QList<Json> orderedFrom_;
  bool orderedValid_ = false;

  QVBoxLayout* column_ = nullptr;
  QWidget* header_ = nullptr;
  QVBoxLayout* headerSlot_ = nullptr;
  MilestoneListView* list_ = nullptr;
  QScrollArea* stripScroll_ = nullptr;
  QVBoxLayout* detailSlot_ = nullptr;
  MilestoneDetailPane* detail_ = nullptr;
  QPushButton* freeze_ = nullptr;
  QWidget* openSpine_ = nullptr;
  QString headerText_;
  double progress_ = 0;
};

}  // namespace hv
