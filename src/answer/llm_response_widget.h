#pragma once

#include "answer/answer_decider.h"
#include "answer/answer_links.h"
#include "answer/answer_payloads.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace hv {

enum class _RunState;

namespace md {
class BlockSelection;
}
class HvUiRenderer;
class HvUiRendererState;
class _MarkdownBody;
class _PlanConfirmCard;
class _WebSearchCard;

/// One piece of model-written text as the user sees it: a UI block the model described
/// (with the prose around it), a plan proposal card, a web search card with the prose
/// after it, or else markdown. Chat answers, board-meeting turns and the course viewer
/// all show their text through it.
///
/// While an answer streams, setText is called with the longer text after every chunk
/// and the presentation is decided again (AnswerDecider resumes its searches where the
/// last chunk left them). Children whose payload did not change are kept, so a UI block's
/// values and a plan card's state survive the chunks after them.
class LLMResponseWidget : public QWidget {
  Q_OBJECT
 public:
  /// Hands a text to the chat as the user's next message (ChatCubit::sendMessageToCloud,
  /// not awaited). May throw when there is no chat to send to.
  using SendHook = std::function<void(const QString&)>;

  /// `glossary` (the course viewer's) reaches the markdown only when the whole text
  /// renders as markdown. Light or dark follows the theme in force at `parent`.
  LLMResponseWidget(const QString& text, std::optional<AnswerGlossary> glossary, QWidget* parent = nullptr);
  ~LLMResponseWidget() override;

  /// The box layout's own hint (each part at its hint). A widget whose layout has heights
  /// by width reports the height for its hinted width, and the hint comes before the row
  /// has a width: the answer's blocks were laid out for a narrow column that never comes,
  /// and then again for the real one.
  [[nodiscard]] QSize sizeHint() const override;

  /// The answer so far; decides the presentation again.
  void setText(const QString& text);
  [[nodiscard]] const QString& text() const { return text_; }
  /// Re-styles every child for a light or dark theme.
  void setDark(bool isDark);
  [[nodiscard]] bool isDark() const { return isDark_; }
  /// Where UI-block sends and the plan card's request go; without one, the plan card
  /// reports that there is no chat and UI sends are dropped with a log line.
  void setOnSend(SendHook hook) { onSend_ = std::move(hook); }
  /// Where the UI block's state (form values, selections, dismissal) is kept beyond this
  /// widget, so a list that drops the widgets of rows off screen gets the values back.
  /// Called for the slot when a block is built: an empty slot is filled with the new state.
  using UiStateSlot = std::function<std::shared_ptr<HvUiRendererState>&()>;
  void setUiStateSlot(UiStateSlot slot) { uiStateSlot_ = std::move(slot); }
  /// Where the plan card's run state is kept beyond this widget (see _PlanConfirmCard).
  using PlanRunSlot = std::function<_RunState&()>;
  void setPlanRunSlot(PlanRunSlot slot) { planRunSlot_ = std::move(slot); }

  [[nodiscard]] const AnswerDecision& decision() const { return decision_; }
  /// The text selection that runs across every block of the answer's prose.
  [[nodiscard]] md::BlockSelection* selection() const { return selection_; }
  /// The markdown of the whole text (markdown presentation), else null.
  [[nodiscard]] _MarkdownBody* body() const { return body_; }
  /// The markdown before and after a block or card, when that text is not empty.
  [[nodiscard]] _MarkdownBody* beforeBody() const { return before_; }
  [[nodiscard]] _MarkdownBody* afterBody() const { return after_; }
  [[nodiscard]] HvUiRenderer* uiRenderer() const;
  [[nodiscard]] _PlanConfirmCard* planCard() const;
  [[nodiscard]] _WebSearchCard* webCard() const;
  /// The gap between the block and the text before and after it (10, or 12 after a web
  /// search card), or 0 when nothing stands beside the block.
  [[nodiscard]] int gapBefore() const;
  [[nodiscard]] int gapAfter() const;

  [[nodiscard]] static _HvUiExtractResult _extractHvUi(const QString& text) {
    return answer_payloads::extractHvUi(text);
  }
  [[nodiscard]] static _ProposalExtractResult _extractPlanProposal(const QString& text) {
    return answer_payloads::extractPlanProposal(text);
  }
  [[nodiscard]] static qsizetype _findJsonEnd(QStringView text) { return answer_payloads::findJsonEnd(text); }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void present(AnswerDecision decision);
  void clearBlock();
  void buildBlock();
  void arrange();
  void sendFromUi(const QString& text);
  /// A markdown body for `text` in `slot`: kept and updated when there is one, made when
  /// not, removed when `text` is empty.
  void placeBody(_MarkdownBody*& slot, const QString& text, std::optional<AnswerGlossary> glossary);
  /// A new body's text joins the answer's selection.
  void watch(_MarkdownBody* body);

  QString text_;
  std::optional<AnswerGlossary> glossary_;
  bool isDark_;
  SendHook onSend_;
  AnswerDecider decider_;
  AnswerDecision decision_;
  bool presented_ = false;
  bool themeCheckQueued_ = false;
  QVBoxLayout* layout_;
  md::BlockSelection* selection_;
  _MarkdownBody* body_ = nullptr;
  _MarkdownBody* before_ = nullptr;
  _MarkdownBody* after_ = nullptr;
  QWidget* block_ = nullptr;
  std::shared_ptr<HvUiRendererState> uiState_;
  UiStateSlot uiStateSlot_;
  PlanRunSlot planRunSlot_;
};

}  // namespace hv
