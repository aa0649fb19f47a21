#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

namespace hv {

class Clock;
class HvUiRendererState;
enum class _RunState;

/// What one transcript row remembers while it is in the list, also while its widgets are
/// gone because the row scrolled far off screen: the UI blocks of its answer (form values,
/// selections, dismissal), its plan cards' run states and which reasoning blocks are open.
struct RowViewState {
  /// UI block states by a key the answer view chooses (one per block of the answer).
  QHash<QString, std::shared_ptr<HvUiRendererState>> uiBlocks;
  /// Plan cards' run states by the same kind of key: a card sent once stays sent.
  QHash<QString, _RunState> planRuns;
  /// Reasoning blocks by their index among the message's segments: expanded, and the
  /// live flag the block last saw (a change of it resets expanded).
  struct Reasoning {
    bool expanded = false;
    bool live = false;
  };
  /// A map: the blocks hold references to their entries.
  std::map<int, Reasoning> reasoning;
};

/// What an answer view is built with.
struct AnswerViewContext {
  bool dark = false;
  /// The row's memory; views that hold state (UI blocks) keep it here.
  std::shared_ptr<RowViewState> state;
  /// Distinguishes the answer pieces of one message ("0", "2", …).
  QString key;
  /// A UI block asks the chat to send a message.
  std::function<void(const QString&)> onSend;
};

/// One rendered answer text: the widget and how to give it more streamed text.
struct AnswerView {
  QWidget* widget = nullptr;
  std::function<void(const QString& text)> setText;
  std::function<void(bool dark)> setDark;
};

/// Builds the view of one answer text. The window's default renders markdown with
/// selectable text and draws UI blocks; the full answer renderer plugs in here.
using AnswerViewFactory =
    std::function<AnswerView(const QString& text, const AnswerViewContext& context, QWidget* parent)>;

/// The default factory (see AnswerViewFactory).
[[nodiscard]] AnswerView defaultAnswerView(const QString& text, const AnswerViewContext& context, QWidget* parent);

/// The full answer renderer (LLMResponseWidget): UI blocks, plan and web search cards, and
/// the answer's markdown body with code blocks, math, emoji and diagrams. The UI block's
/// state lives in the row's memory.
[[nodiscard]] AnswerView responseAnswerView(const QString& text, const AnswerViewContext& context, QWidget* parent);

}  // namespace hv
