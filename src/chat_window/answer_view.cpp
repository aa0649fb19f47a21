#include "chat_window/answer_view.h"

#include "chat_window/chat_pieces.h"

#include "answer/llm_response_widget.h"
#include "answer/plan_confirm_card.h"
#include "chat_window/selectable_text_view.h"
#include "core/json.h"
#include "core/log.h"
#include "hv_ui_kit/hv_ui_renderer.h"
#include "hv_ui_kit/hv_ui_renderer_state.h"

#include <QPointer>
#include <QVBoxLayout>

namespace hv {

namespace {

/// An answer's text cut around its UI block: the text before, the block's JSON line and
/// the text after. No block: everything is `before`.
struct AnswerParts {
  QString before;
  std::optional<Json> block;
  QString after;
};

AnswerParts partsOf(const QString& text) {
  // The chat stores a UI block as its compact JSON on a line of its own.
  if (!text.contains(QLatin1String("\"hv_ui\""))) return {text, std::nullopt, {}};
  qsizetype pos = 0;
  while (pos < text.size()) {
    qsizetype end = text.indexOf(QLatin1Char('\n'), pos);
    if (end < 0) end = text.size();
    const QStringView line = QStringView(text).mid(pos, end - pos).trimmed();
    if (line.startsWith(u'{') && line.endsWith(u'}') && line.contains(u"\"__type\"")) {
      const std::optional<Json> json = json::tryParse(line.toUtf8());
      if (json && json->is_object() && json->value("__type", Json()) == "hv_ui")
        return {text.left(pos).trimmed(), json, text.mid(end).trimmed()};
    }
    pos = end + 1;
  }
  return {text, std::nullopt, {}};
}

/// The default answer: markdown with selectable text, and the answer's UI block (kept in
/// the row's memory) between the text before and after it.
class DefaultAnswerWidget : public QWidget {
 public:
  DefaultAnswerWidget(AnswerViewContext context, QWidget* parent)
      : QWidget(parent), context_(std::move(context)), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    before_ = new SelectableTextView(true, this);
    column_->addWidget(before_);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }

  void setText(const QString& text) {
    AnswerParts parts = partsOf(text);
    before_->setText(parts.before);
    before_->setVisible(!parts.before.isEmpty() || !parts.block);
    if (parts.block && !ui_) {
      const QString key = context_.key + QStringLiteral(":ui");
      std::shared_ptr<HvUiRendererState> state = context_.state ? context_.state->uiBlocks.value(key) : nullptr;
      if (!state) {
        try {
          state = HvUiRendererState::create(*parts.block);
        } catch (const std::exception& e) {
          // A block the kit cannot read is shown as the text it is.
          hvWarn("ChatLists") << "UI block not drawn: " << e.what();
          before_->setText(text);
          return;
        }
        if (context_.state) context_.state->uiBlocks.insert(key, state);
      }
      ui_ = new HvUiRenderer(state, this);
      column_->insertWidget(1, ui_);
      ui_->show();
      if (context_.onSend)
        connect(ui_, &HvUiRenderer::sendRequested, this, [send = context_.onSend](const QString& t) { send(t); });
    }
    if (!parts.after.isEmpty() && !after_) {
      after_ = new SelectableTextView(true, this);
      column_->addWidget(after_);
      after_->show();
    }
    if (after_) {
      after_->setText(parts.after);
      after_->setVisible(!parts.after.isEmpty());
    }
    updateGeometry();
  }

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override { return layoutHeightForWidth(column_, width); }

 private:
  AnswerViewContext context_;
  QVBoxLayout* column_;
  SelectableTextView* before_;
  QPointer<HvUiRenderer> ui_;
  SelectableTextView* after_ = nullptr;
};

}  // namespace

AnswerView defaultAnswerView(const QString& text, const AnswerViewContext& context, QWidget* parent) {
  auto* widget = new DefaultAnswerWidget(context, parent);
  widget->setText(text);
  QPointer<DefaultAnswerWidget> guard(widget);
  return {.widget = widget,
          .setText =
              [guard](const QString& t) {
                if (guard) guard->setText(t);
              },
          .setDark =
              [guard](bool) {
                if (guard) guard->update();
              }};
}

AnswerView responseAnswerView(const QString& text, const AnswerViewContext& context, QWidget* parent) {
  auto* widget = new LLMResponseWidget(QString(), std::nullopt, parent);
  widget->setDark(context.dark);
  if (context.onSend) widget->setOnSend(context.onSend);
  if (context.state) {
    widget->setUiStateSlot(
        [state = context.state, key = context.key + QStringLiteral(":ui")]() -> std::shared_ptr<HvUiRendererState>& {
          return state->uiBlocks[key];
        });
    widget->setPlanRunSlot([state = context.state, key = context.key + QStringLiteral(":plan")]() -> _RunState& {
      return state->planRuns[key];
    });
  }
  widget->setText(text);
  QPointer<LLMResponseWidget> guard(widget);
  return {.widget = widget,
          .setText =
              [guard](const QString& t) {
                if (guard) guard->setText(t);
              },
          .setDark =
              [guard](bool dark) {
                if (guard) guard->setDark(dark);
              }};
}

}  // namespace hv
