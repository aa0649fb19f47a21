#include "answer/llm_response_widget.h"

#include "answer/markdown_body.h"
#include "answer/plan_confirm_card.h"
#include "answer/web_search_card.h"
#include "core/log.h"
#include "hv_ui_kit/hv_ui_renderer.h"
#include "hv_ui_kit/hv_ui_renderer_state.h"
#include "shared/markdown/block_selection.h"
#include "shared/markdown/column_layout.h"
#include "theme/app_theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr int kBlockGap = 10;
constexpr int kWebSearchGap = 12;

}  // namespace

LLMResponseWidget::LLMResponseWidget(const QString& text, std::optional<AnswerGlossary> glossary, QWidget* parent)
    : QWidget(parent),
      glossary_(std::move(glossary)),
      isDark_(parent ? AppTheme::themeFor(parent).isDark : AppTheme::current().isDark) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  // Draws nothing itself and grows at its end as the answer streams: a resize repaints what
  // it uncovers, not the whole answer in view.
  setAttribute(Qt::WA_StaticContents);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  // The column keeps to the top through a stretch after it (see relayout), not through the
  // layout's alignment: an aligned layout is given the height of its size hint, which for
  // wrapped text is measured at about 80 characters a line, so a long paragraph in a
  // narrower panel was laid out in half its height and the rest of the answer cut off.
  selection_ = new md::BlockSelection(this);
  setText(text);
}

LLMResponseWidget::~LLMResponseWidget() = default;

QSize LLMResponseWidget::sizeHint() const { return md::layoutHint(this); }

void LLMResponseWidget::setText(const QString& text) {
  text_ = text;
  present(decider_.update(text_));
}

HvUiRenderer* LLMResponseWidget::uiRenderer() const {
  return decision_.kind == AnswerDecision::Kind::Ui ? qobject_cast<HvUiRenderer*>(block_) : nullptr;
}

_PlanConfirmCard* LLMResponseWidget::planCard() const {
  return decision_.kind == AnswerDecision::Kind::Plan ? qobject_cast<_PlanConfirmCard*>(block_) : nullptr;
}

_WebSearchCard* LLMResponseWidget::webCard() const {
  return decision_.kind == AnswerDecision::Kind::WebSearch ? qobject_cast<_WebSearchCard*>(block_) : nullptr;
}

int LLMResponseWidget::gapBefore() const { return block_ && before_ ? kBlockGap : 0; }

int LLMResponseWidget::gapAfter() const {
  if (!block_ || !after_) return 0;
  return decision_.kind == AnswerDecision::Kind::WebSearch ? kWebSearchGap : kBlockGap;
}

void LLMResponseWidget::present(AnswerDecision decision) {
  const bool sameBlock = presented_ && decision.kind == decision_.kind && decision.payload == decision_.payload;
  decision_ = std::move(decision);
  presented_ = true;
  if (!sameBlock) {
    clearBlock();
    buildBlock();
  }
  switch (decision_.kind) {
    case AnswerDecision::Kind::Markdown:
      placeBody(before_, {}, std::nullopt);
      placeBody(after_, {}, std::nullopt);
      // The whole text, untrimmed, and the only body that gets the glossary.
      if (body_) {
        if (body_->text() != text_) body_->setText(text_);
      } else {
        body_ = new _MarkdownBody(text_, isDark_, glossary_, this);
        watch(body_);
      }
      break;
    case AnswerDecision::Kind::Ui:
    case AnswerDecision::Kind::Plan:
      placeBody(body_, {}, std::nullopt);
      placeBody(before_, decision_.before, std::nullopt);
      placeBody(after_, decision_.after, std::nullopt);
      break;
    case AnswerDecision::Kind::WebSearch:
      placeBody(body_, {}, std::nullopt);
      placeBody(before_, {}, std::nullopt);
      placeBody(after_, decision_.after, std::nullopt);
      break;
  }
  arrange();
}

void LLMResponseWidget::placeBody(_MarkdownBody*& slot, const QString& text, std::optional<AnswerGlossary> glossary) {
  if (text.isEmpty()) {
    if (slot) {
      slot->hide();
      slot->deleteLater();
      slot = nullptr;
    }
    return;
  }
  if (slot) {
    if (slot->text() != text) slot->setText(text);
    return;
  }
  slot = new _MarkdownBody(text, isDark_, std::move(glossary), this);
  watch(slot);
}

void LLMResponseWidget::watch(_MarkdownBody* body) {
  selection_->adopt(body);
  connect(body, &_MarkdownBody::blocksBuilt, selection_, qOverload<const QList<QWidget*>&>(&md::BlockSelection::adopt));
}

void LLMResponseWidget::clearBlock() {
  if (block_) {
    // Later: the block may be the sender of the signal that led here.
    block_->hide();
    block_->deleteLater();
    block_ = nullptr;
  }
  uiState_.reset();
}

void LLMResponseWidget::buildBlock() {
  switch (decision_.kind) {
    case AnswerDecision::Kind::Markdown:
      return;
    case AnswerDecision::Kind::Ui: {
      try {
        if (uiStateSlot_) uiState_ = uiStateSlot_();
        if (!uiState_) {
          uiState_ = HvUiRendererState::create(decision_.payload);
          if (uiStateSlot_) uiStateSlot_() = uiState_;
        }
      } catch (const std::exception& e) {
        // The decider only passes blocks the kit reads; this is the last guard.
        hvLog("LLMResponseWidget") << "UI block not drawn: " << e.what();
        decision_ = AnswerDecision();
        return;
      }
      auto* renderer = new HvUiRenderer(uiState_, this);
      connect(renderer, &HvUiRenderer::sendRequested, this, &LLMResponseWidget::sendFromUi);
      block_ = renderer;
      return;
    }
    case AnswerDecision::Kind::Plan: {
      auto* card = new _PlanConfirmCard(decision_.payload, isDark_, this);
      // The chat's send is queued, as the composer's is: it changes the transcript, which
      // may drop this row (card included) while the card's click is still being handled.
      card->setSend([this](const QString& message) {
        if (!onSend_) throw std::runtime_error("There is no chat to send the message to.");
        QTimer::singleShot(0, qApp, [hook = onSend_, message] { hook(message); });
      });
      card->setRunStateSlot(planRunSlot_);
      block_ = card;
      return;
    }
    case AnswerDecision::Kind::WebSearch:
      block_ = new _WebSearchCard(decision_.payload, isDark_, this);
      return;
  }
}

void LLMResponseWidget::arrange() {
  QList<QWidget*> order;
  QList<int> gaps;  // gap before each widget of `order`
  const auto add = [&](QWidget* widget, int gap) {
    if (!widget) return;
    order << widget;
    gaps << (order.size() > 1 ? gap : 0);
  };
  add(before_, 0);
  add(block_, kBlockGap);
  add(after_, decision_.kind == AnswerDecision::Kind::WebSearch ? kWebSearchGap : kBlockGap);
  add(body_, 0);

  // Only a change of what stands in the column re-lays it out; chunks that only grow a
  // text leave it alone.
  QList<QWidget*> current;
  QList<int> currentGaps;
  int pendingGap = 0;
  for (int i = 0; i < layout_->count(); ++i) {
    QLayoutItem* item = layout_->itemAt(i);
    if (item->widget()) {
      current << item->widget();
      currentGaps << (current.size() > 1 ? pendingGap : 0);
      pendingGap = 0;
    } else if (item->spacerItem()) {
      pendingGap = item->spacerItem()->sizeHint().height();
    }
  }
  if (current == order && currentGaps == gaps) return;

  while (QLayoutItem* item = layout_->takeAt(0)) delete item;
  for (int i = 0; i < order.size(); ++i) {
    if (gaps[i] > 0) layout_->addSpacing(gaps[i]);
    QWidget* widget = order[i];
    const bool card = widget == block_ && decision_.kind == AnswerDecision::Kind::Plan;
    layout_->addWidget(widget, 0, card ? Qt::AlignLeft : Qt::Alignment());
    // Not shown yet, this answer shows its parts with itself: shown now, before it has a
    // width, a part would lay its text out for a default width first.
    if (isVisible() || widget->testAttribute(Qt::WA_WState_ExplicitShowHide)) widget->show();
  }
  layout_->addStretch();
}

void LLMResponseWidget::sendFromUi(const QString& text) {
  if (text.isEmpty()) return;
  // Queued: sending re-renders the chat, which may replace this answer's row while the
  // block that asked is still inside its signal.
  QMetaObject::invokeMethod(
      this,
      [this, text] {
        if (!onSend_) {
          hvLog("LLMResponseWidget") << "A UI block asked to send, but no chat is attached";
          return;
        }
        try {
          onSend_(text);
        } catch (const std::exception& e) {
          hvLog("LLMResponseWidget") << "Sending from a UI block failed: " << e.what();
        }
      },
      Qt::QueuedConnection);
}

void LLMResponseWidget::setDark(bool isDark) {
  if (isDark == isDark_) return;
  isDark_ = isDark;
  for (_MarkdownBody* body : {body_, before_, after_})
    if (body) body->setDark(isDark);
  if (auto* card = planCard()) card->setDark(isDark);
  if (auto* card = webCard()) card->setDark(isDark);
}

void LLMResponseWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::PaletteChange && event->type() != QEvent::StyleChange &&
      event->type() != QEvent::ParentChange)
    return;
  // Later, once: a theme change arrives while the application restyles every widget, and
  // the markdown bodies rebuild their children for the other brightness, which must not
  // happen under that walk.
  if (themeCheckQueued_) return;
  themeCheckQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        themeCheckQueued_ = false;
        setDark(AppTheme::themeFor(this).isDark);
      },
      Qt::QueuedConnection);
}

}  // namespace hv
