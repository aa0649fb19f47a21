#pragma once

#include "chat/ui/floating_geometry.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QScrollArea;
class QToolButton;

namespace hv {

class ChatCubit;
class ChatInputField;
class ControlChip;
class FocusNav;
class LastUserMessageBar;
class PulseDot;

/// What the floating chat input works with.
struct FloatingChatInputOptions {
  /// The app-wide chat (required).
  ChatCubit* chat = nullptr;
  /// The signed-in user's uid (empty when signed out); finds the user's last message.
  std::function<QString()> userId;
  /// The switchboard of the agent-picker and history chips; the process-wide one by default.
  FocusNav* focusNav = nullptr;
  /// Ties the card's composer to the chat (state in; send, stop, attachments, modes out).
  /// The app passes its composer binding; without one the card only sends.
  std::function<void(ChatInputField&)> bindComposer;
};

/// The chat composer floating over the workspace in floating-input mode: a card with a
/// drag handle, the user's last message, small control chips and the compact composer.
/// Dragged by its handle, it snaps to the nearer horizontal and vertical edges of the
/// area it floats in (its parent) and keeps those distances when the area is resized.
/// It collapses to a round button that pulses while an answer runs, and takes text that
/// other parts of the program put into the chat's composer prefill.
class FloatingChatInput : public QWidget {
  Q_OBJECT
 public:
  FloatingChatInput(FloatingChatInputOptions options, QWidget* area);
  ~FloatingChatInput() override;

  [[nodiscard]] bool isCollapsed() const { return collapsed_; }
  void setCollapsed(bool collapsed);
  [[nodiscard]] const floating::Anchors& anchors() const { return anchors_; }
  [[nodiscard]] std::optional<QPointF> dragTopLeft() const { return dragTopLeft_; }
  /// The card's maximum height in the current area.
  [[nodiscard]] double maxCardHeight() const;

  /// Drag by the handle: start, move by a pointer delta, drop.
  void beginDrag();
  void dragBy(QPointF delta);
  void endDrag();

  // ---- Parts, for hosts and tests ---------------------------------------------------
  [[nodiscard]] ChatInputField* composer() const { return composer_; }
  [[nodiscard]] QWidget* card() const { return card_; }
  [[nodiscard]] QWidget* handle() const { return handle_; }
  [[nodiscard]] QToolButton* collapseButton() const { return collapse_; }
  [[nodiscard]] QToolButton* fab() const { return fab_; }
  [[nodiscard]] PulseDot* pulseDot() const { return pulse_; }
  [[nodiscard]] LastUserMessageBar* lastMessageBar() const { return lastBar_; }
  [[nodiscard]] ControlChip* newChatChip() const { return newChat_; }
  [[nodiscard]] ControlChip* previousChip() const { return previous_; }
  [[nodiscard]] ControlChip* agentChip() const { return agent_; }
  [[nodiscard]] ControlChip* historyChip() const { return history_; }
  /// True while clicks on the content are ignored (an answer is awaited, no stream id yet).
  [[nodiscard]] bool isInputBlocked() const;
  [[nodiscard]] QRect blockedRect() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QWidget* buildCard();
  QWidget* buildHandle();
  void render();
  void restyle();
  void relayout();
  void applyPrefill();
  [[nodiscard]] QSizeF areaSize() const;
  [[nodiscard]] QSizeF cardSize() const;

  FloatingChatInputOptions o_;
  ChatCubit& chat_;
  FocusNav& nav_;
  bool collapsed_ = false;
  std::optional<QPointF> dragTopLeft_;
  std::optional<QPointF> dragPointer_;
  floating::Anchors anchors_;

  QFrame* card_ = nullptr;
  QWidget* handle_ = nullptr;
  QLabel* handleIcon_ = nullptr;
  QLabel* handleLabel_ = nullptr;
  QToolButton* collapse_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* blocker_ = nullptr;
  ChatInputField* composer_ = nullptr;
  LastUserMessageBar* lastBar_ = nullptr;
  ControlChip* newChat_ = nullptr;
  ControlChip* previous_ = nullptr;
  ControlChip* agent_ = nullptr;
  ControlChip* history_ = nullptr;
  QToolButton* fab_ = nullptr;
  PulseDot* pulse_ = nullptr;
};

}  // namespace hv
