#pragma once

#include "chat_window/segments_view.h"
#include "models/message.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace hv {

class AgentCard;
class AgentCardHeader;
class AnimatedThinkingLabel;
class Clock;
class ErrorBubble;
class PinButton;
class StreamingStatusChip;
class UserMessageBubble;

/// How the list draws one agent message (by the rule for the last message of a chat).
enum class AgentBubbleKind {
  Error,         ///< a message of type "error": the error bubble
  WaitingEmpty,  ///< the last message, waiting, no content yet: status chip or thinking label
  Streaming,     ///< the last message, waiting, with content: live segments and status chip
  Finished,      ///< anything else: the card with the pin button
};

/// The agent-bubble rule.
[[nodiscard]] AgentBubbleKind agentBubbleKind(const Message& message, bool isLast, bool waiting);

/// Everything one row shows; a row redraws only when this changes.
struct RowLook {
  Message message;
  bool mine = false;
  AgentBubbleKind kind = AgentBubbleKind::Finished;
  QString status;  ///< the chat's status text (only for the streaming kinds)
  QString agentName;
  bool pinning = false;
  bool pinned = false;

  bool operator==(const RowLook&) const = default;
};

/// One message of the transcript: the user's bubble on the right, or the agent's card
/// (header, segments, live status, pin button) or error bubble on the left, with 6 px
/// above and below. Updated in place as the message streams.
class MessageRow : public QWidget {
  Q_OBJECT
 public:
  struct Context {
    Clock* clock = nullptr;
    bool floating = false;
    SegmentsContext segments;
  };
  MessageRow(Context context, QWidget* parent = nullptr);

  void setLook(const RowLook& look);
  [[nodiscard]] const RowLook& look() const { return look_; }
  /// The list's width decides the bubbles' widths and the diagram split.
  void setWindowSize(QSize size);

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

  [[nodiscard]] UserMessageBubble* userBubble() const { return user_; }
  [[nodiscard]] AgentCard* card() const { return card_; }
  [[nodiscard]] ErrorBubble* errorBubble() const { return error_; }
  [[nodiscard]] AgentCardHeader* header() const { return header_; }
  [[nodiscard]] SegmentsView* segments() const { return segments_; }
  [[nodiscard]] StreamingStatusChip* statusChip() const { return chip_; }
  [[nodiscard]] AnimatedThinkingLabel* thinkingLabel() const { return thinking_; }
  [[nodiscard]] PinButton* pinButton() const { return pin_; }

 signals:
  void pinRequested(const QString& id, const QString& content);
  void addProviderRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  enum class Shape { None, User, Error, Agent };
  void clear();
  void buildAgent();
  void updateAgent();
  [[nodiscard]] QWidget* content() const;
  [[nodiscard]] QRect contentRect(int width) const;
  void place();

  Context context_;
  RowLook look_;
  Shape shape_ = Shape::None;
  QSize window_;
  UserMessageBubble* user_ = nullptr;
  ErrorBubble* error_ = nullptr;
  AgentCard* card_ = nullptr;
  AgentCardHeader* header_ = nullptr;
  SegmentsView* segments_ = nullptr;
  StreamingStatusChip* chip_ = nullptr;
  AnimatedThinkingLabel* thinking_ = nullptr;
  QWidget* pinRow_ = nullptr;
  PinButton* pin_ = nullptr;
};

}  // namespace hv
