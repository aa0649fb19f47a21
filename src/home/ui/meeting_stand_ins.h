#pragma once

// Plain stand-ins for the board-meeting views of the chat surface (the start view and
// the group chat), until their full versions exist. They drive the same container and
// offer the same ways back, so a meeting can be started and followed by hand.

#include "project/agent_group_models.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

namespace hv {

class BoardMeetingCubit;

/// A picked group waiting for its topic: the group, a topic field, "Start meeting" and
/// a way back to the chat.
class GroupPendingView : public QWidget {
  Q_OBJECT
 public:
  GroupPendingView(AgentGroup group, BoardMeetingCubit& meeting, std::function<void()> onBack,
                   QWidget* parent = nullptr);
  [[nodiscard]] QLineEdit* topicField() const { return topic_; }
  [[nodiscard]] QPushButton* startButton() const { return start_; }

 private:
  BoardMeetingCubit& meeting_;
  QLineEdit* topic_;
  QPushButton* start_;
};

/// A meeting starting, under way or ended: its state, its turns and the controls; the
/// close button returns to the chat.
class GroupChatWidget : public QWidget {
  Q_OBJECT
 public:
  GroupChatWidget(BoardMeetingCubit& meeting, std::function<void()> onClose, QWidget* parent = nullptr);
  [[nodiscard]] QString statusText() const;

 private:
  void render();

  BoardMeetingCubit& meeting_;
  QLabel* title_;
  QLabel* status_;
  QTextBrowser* transcript_;
  QPushButton* pause_;
  QPushButton* resume_;
  QPushButton* stop_;
  QPushButton* finalize_;
  QString shown_;
};

}  // namespace hv
