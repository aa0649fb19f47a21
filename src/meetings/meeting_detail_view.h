#pragma once

#include "meetings/agent_group_models.h"
#include "meetings/meeting_rules.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace hv {

class ElidedLabel;
class MeetingTranscriptList;

/// One board meeting, live or past, as the groups tab opens it: the whole transcript with
/// a divider at every change of round, the artifacts the meeting created, a step-by-step
/// replay, and a button that copies the minutes to the clipboard as Markdown. The groups
/// tab passes every new record of a live meeting to setMeeting(); the list then follows
/// new turns to the end (never on opening).
class _MeetingDetailView : public QWidget {
  Q_OBJECT
 public:
  _MeetingDetailView(BoardMeeting meeting, std::function<void()> onBack, QWidget* parent = nullptr);
  ~_MeetingDetailView() override;

  /// A newer record of the same meeting.
  void setMeeting(BoardMeeting meeting);
  [[nodiscard]] const BoardMeeting& meeting() const { return meeting_; }
  /// The meeting's status is "running" or "synthesizing".
  [[nodiscard]] bool isLive() const;

  [[nodiscard]] bool replay() const { return replay_; }
  [[nodiscard]] int replayStep() const { return replayStep_; }
  void toggleReplay();
  void stepBack();
  void stepForward();

  /// Puts the minutes on the clipboard and says so in a snack bar.
  void _exportMinutes();

  [[nodiscard]] MeetingTranscriptList* transcript() const { return list_; }
  [[nodiscard]] QToolButton* backButton() const { return back_; }
  [[nodiscard]] QToolButton* replayButton() const { return replayToggle_; }
  [[nodiscard]] QToolButton* copyButton() const { return copy_; }
  [[nodiscard]] QPushButton* prevButton() const { return prev_; }
  [[nodiscard]] QPushButton* nextButton() const { return next_; }
  [[nodiscard]] QString titleText() const;
  [[nodiscard]] QString stepText() const;
  [[nodiscard]] QString infoText() const;
  [[nodiscard]] bool liveBadgeShown() const;
  [[nodiscard]] bool replayBarShown() const;
  /// True while the body shows "No transcript available yet".
  [[nodiscard]] bool showsNoTranscript() const;

 private:
  void render();
  void renderReplayToggle();
  [[nodiscard]] QWidget* buildRow(const MeetingItem& item, const BoardMeeting& meeting, QWidget* parent) const;

  BoardMeeting meeting_;
  std::function<void()> onBack_;
  bool replay_ = false;
  int replayStep_ = 0;
  int lastSeenCount_ = 0;
  QToolButton* back_;
  QWidget* live_;
  ElidedLabel* title_;
  QToolButton* replayToggle_;
  QToolButton* copy_;
  QLabel* started_;
  QLabel* counts_;
  QStackedWidget* body_;
  QLabel* empty_;
  MeetingTranscriptList* list_;
  QWidget* replayBar_;
  QLabel* step_;
  QPushButton* prev_;
  QPushButton* next_;
};

}  // namespace hv
