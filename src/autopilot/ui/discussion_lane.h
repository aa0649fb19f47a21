#pragma once

#include "autopilot/ui/canvas_rich_text.h"
#include "autopilot/ui/discussion_lane_rules.h"
#include "autopilot/ui/iteration_timeline.h"

#include <QHash>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <optional>

namespace hv {

class AutopilotCanvasCubit;

/// The discussion lane of the canvas stream: the advisory-board meeting the run follows,
/// as rows of the stream's own list (a head with the controls and the message field,
/// then one row per turn), so a long meeting holds widgets only for the turns on screen.
///
/// This object is the lane's view state, kept by the panel while the lane's widgets come
/// and go: the collapsed flag, the unfolded turns (by dedupe key, so new turns keep
/// them), the text of the message field and the controls in flight. Every interaction
/// pins the canvas, so it does not scroll to the live end under the user's pointer.
class DiscussionLane : public QObject {
  Q_OBJECT
 public:
  explicit DiscussionLane(QObject* parent = nullptr);

  void setCubit(AutopilotCanvasCubit* cubit) { cubit_ = cubit; }
  /// Follows the state: when the lane moves (the meeting starts or stops running, or
  /// another meeting shows) it starts afresh, open and with no turn unfolded.
  void sync(const AutopilotCanvasState& state);
  [[nodiscard]] const LaneView& view() const { return view_; }
  /// Another project: nothing of the old lane stays.
  void reset();

  /// The widget of a lane row (head or turn).
  [[nodiscard]] QWidget* makeRowWidget(const StreamRow& row, bool isDark, const OpenDiagram& openDiagram,
                                       QWidget* parent);

  // What the lane's widgets do.
  void toggleCollapsed();
  void toggleTurn(const QString& dedupeKey);
  /// Pause, resume, stop or finalize; the button stays disabled until its request ends.
  void runControl(LaneControl control);
  /// Sends the trimmed text to the board and empties the field at once; blank text does
  /// nothing. When the send fails and the field is still empty, the text comes back.
  void submit(const QString& fieldText);
  void setDraft(const QString& text) { draft_ = text; }
  [[nodiscard]] const QString& draft() const { return draft_; }
  /// The message field was tapped or focused.
  void fieldTouched();
  [[nodiscard]] bool isBusy(LaneControl control) const { return view_.busy.contains(control); }
  /// The message field of the lane's head widget, while one exists.
  [[nodiscard]] QLineEdit* field() const { return field_; }

 signals:
  /// The lane's rows changed (collapsed, a turn unfolded): the stream draws again.
  void changed();

 private:
  void pin();
  void setBusy(LaneControl control, bool busy);

  QPointer<AutopilotCanvasCubit> cubit_;
  LaneView view_;
  QString draft_;
  /// Where the lane stands: the meeting's id and whether it runs.
  QString placement_;
  QPointer<QLineEdit> field_;
  QHash<int, QPointer<QPushButton>> buttons_;
  /// The row whose control should take the focus once it is made again.
  QString refocusKey_;
  /// The control of the head that takes the focus (none: the header).
  std::optional<LaneControl> refocusControl_;
  /// The busy control whose focus its box holds.
  std::optional<LaneControl> heldFocus_;
};

}  // namespace hv
