#pragma once

#include "core/json.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace hv {

class ProgressRing;

/// Where a plan card is in asking the chat to run its plan. It only moves forward:
/// idle, loading, then success or error.
enum class _RunState { idle, loading, success, error };

/// A plan's status as a small coloured label: "active", "completed" and "failed" (in any
/// letter case) take their status colours, anything else neutral ones; the label shows
/// the status as received.
class _StatusChip : public QWidget {
  Q_OBJECT
 public:
  _StatusChip(const QString& status, bool isDark, QWidget* parent = nullptr);

  void setDark(bool isDark);
  [[nodiscard]] const QString& status() const { return status_; }
  [[nodiscard]] QColor fill() const;
  [[nodiscard]] QColor textColor() const;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  [[nodiscard]] QFont labelFont() const;

  QString status_;
  bool isDark_;
};

/// A plan execution proposal from an answer: the plan's title, status and last update,
/// and "Ask chat-agent", which sends the chat one message asking it to execute the plan.
///
/// The card sends through the function it is given (the chat's send); what becomes of
/// the streamed request is the chat's business: a failure there shows as the chat's error
/// message, while the card says the message went to the chat. Only an error raised while
/// handing the message over (no chat to send to) shows on the card.
class _PlanConfirmCard : public QWidget {
  Q_OBJECT
 public:
  /// Hands a text to the chat as the user's next message; throws when it cannot.
  using Send = std::function<void(const QString&)>;

  _PlanConfirmCard(Json proposal, bool isDark, QWidget* parent = nullptr);
  ~_PlanConfirmCard() override;

  void setSend(Send send) { send_ = std::move(send); }
  /// Where the run state is kept beyond this card (the transcript row's memory), so a
  /// card built again for the same answer (history folded and opened again, a row
  /// scrolled back) shows what already happened and does not send a second time.
  using RunStateSlot = std::function<_RunState&()>;
  void setRunStateSlot(RunStateSlot slot);
  void setDark(bool isDark);

  [[nodiscard]] const Json& proposal() const { return proposal_; }
  [[nodiscard]] _RunState runState() const { return runState_; }
  [[nodiscard]] const std::optional<QString>& errorText() const { return error_; }
  [[nodiscard]] const QString& title() const { return title_; }
  [[nodiscard]] QPushButton* sendButton() const { return sendButton_; }
  [[nodiscard]] QPushButton* cancelButton() const { return cancelButton_; }
  [[nodiscard]] _StatusChip* statusChip() const { return chip_; }
  /// The line beside the chip ("updatedAtFormatted"); hidden when empty.
  [[nodiscard]] QLabel* updatedLabel() const { return updated_; }
  /// The success or error line, once there is one.
  [[nodiscard]] QLabel* resultLabel() const { return resultText_; }

  /// Execute the plan titled "T" (plan ID: P). — or without the id when there is none.
  [[nodiscard]] static QString _executionMessage(const QString& title, const QString& planId);

  /// The filled button's action: sends the message once.
  void _send();

 signals:
  void runStateChanged(hv::_RunState state);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void setRunState(_RunState state);
  void applyLook();
  [[nodiscard]] bool canSend() const;

  Json proposal_;
  bool isDark_;
  QString title_;
  QString status_;
  QString updatedAt_;
  QString projectId_;
  QString planId_;
  _RunState runState_ = _RunState::idle;
  std::optional<QString> error_;
  Send send_;
  RunStateSlot runSlot_;

  QLabel* mapIcon_;
  QLabel* heading_;
  QLabel* titleLabel_;
  _StatusChip* chip_;
  QLabel* updated_;
  QWidget* actions_;
  QPushButton* cancelButton_;
  QPushButton* sendButton_;
  ProgressRing* spinner_;
  QWidget* result_;
  QLabel* resultIcon_;
  QLabel* resultText_;
};

}  // namespace hv
