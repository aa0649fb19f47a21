#pragma once

#include "chat_window/answer_view.h"
#include "platform/clock.h"

#include <QLabel>
#include <QWidget>

class QAbstractButton;
class QScrollArea;

namespace hv {

/// The model's reasoning in a small collapsible "Reasoned" block. It opens while its text
/// streams in and closes when the answer moves on; a click on the header flips it. What it
/// shows is kept in the row's memory, so the block looks the same after the row was rebuilt.
class ThinkingBlock : public QWidget {
  Q_OBJECT
 public:
  /// `memory`: the row's entry for this block (created when absent: expanded = live).
  ThinkingBlock(const QString& text, bool live, bool separated, RowViewState::Reasoning& memory,
                QWidget* parent = nullptr);

  void setText(const QString& text);
  /// A changed live flag sets expanded to it.
  void setLive(bool live);
  void toggle();
  [[nodiscard]] bool expanded() const { return memory_.expanded; }
  [[nodiscard]] bool separated() const { return divider_ != nullptr; }
  [[nodiscard]] QAbstractButton* header() const { return header_; }
  [[nodiscard]] QLabel* textLabel() const { return text_; }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 private:
  void render();

  RowViewState::Reasoning& memory_;
  QWidget* divider_ = nullptr;
  QAbstractButton* header_;
  QString raw_;
  QWidget* panel_;
  QScrollArea* scroll_;
  QLabel* text_;
};

/// "🤔 Thinking." with one to three dots, stepping every 400 ms on the clock: the body of
/// an answer that has not produced any text yet.
class AnimatedThinkingLabel : public QLabel {
  Q_OBJECT
 public:
  explicit AnimatedThinkingLabel(Clock& clock, QWidget* parent = nullptr);
  [[nodiscard]] int dots() const { return dots_; }

 private:
  void render();
  int dots_ = 1;
  TimerHandle timer_;
};

}  // namespace hv
