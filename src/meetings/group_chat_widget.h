#pragma once

#include "meetings/board_meeting_cubit.h"
#include "meetings/meeting_rules.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace hv {

class ElidedLabel;
class MeetingTranscriptList;

/// The board meeting as the chat side panel shows it once it has started: a header with
/// the meeting's title and status chip, the controls that pause, resume, stop, finalize
/// or re-run it, the transcript by round with the proposals and a closing banner, and the
/// way back to the chat. Everything comes from the container's state; the view keeps only
/// its scroll position. The controls are disabled while a control request is in flight.
class GroupChatWidget : public QWidget {
  Q_OBJECT
 public:
  GroupChatWidget(BoardMeetingCubit& meeting, std::function<void()> onClose, QWidget* parent = nullptr);
  ~GroupChatWidget() override;

  [[nodiscard]] const LiveMeetingLook& look() const { return look_; }
  [[nodiscard]] QString titleText() const;
  [[nodiscard]] QString chipText() const;
  /// The labels of the controls shown, left to right.
  [[nodiscard]] QStringList controlLabels() const;
  [[nodiscard]] QAbstractButton* control(const QString& label) const;
  [[nodiscard]] bool controlsEnabled() const;
  [[nodiscard]] bool bottomBarShown() const;
  [[nodiscard]] MeetingTranscriptList* transcript() const { return list_; }
  [[nodiscard]] QToolButton* backButton() const { return back_; }
  [[nodiscard]] QPushButton* backToChatButton() const { return backToChat_; }
  /// The text of the body while it is not the transcript ("Starting board discussion…").
  [[nodiscard]] QString bodyText() const;

 private:
  void render();
  void renderControls(const BoardMeeting* meeting);
  [[nodiscard]] QWidget* buildRow(const MeetingItem& item, const BoardMeeting& meeting, QWidget* parent) const;

  BoardMeetingCubit& meeting_;
  std::function<void()> onClose_;
  LiveMeetingLook look_;
  BoardMeetingState previous_;
  QToolButton* back_;
  ElidedLabel* title_;
  QLabel* chip_;
  QWidget* controls_;
  MeetingControls shownControls_ = MeetingControls::None;
  bool shownFailed_ = false;
  QStackedWidget* body_;
  QWidget* starting_;
  QLabel* startingText_;
  QWidget* waiting_;
  QLabel* waitingText_;
  QLabel* empty_;
  MeetingTranscriptList* list_;
  QWidget* bottom_;
  QPushButton* backToChat_;
};

}  // namespace hv
