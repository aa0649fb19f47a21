#include "chat_window/message_row.h"

#include "chat_window/chat_pieces.h"
#include "chat_window/thinking_block.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace hv {

AgentBubbleKind agentBubbleKind(const Message& message, bool isLast, bool waiting) {
  if (message.messageType == QLatin1String("error")) return AgentBubbleKind::Error;
  if (isLast && waiting) return message.content.isEmpty() ? AgentBubbleKind::WaitingEmpty : AgentBubbleKind::Streaming;
  return AgentBubbleKind::Finished;
}

MessageRow::MessageRow(Context context, QWidget* parent) : QWidget(parent), context_(std::move(context)) {
  if (!context_.clock) context_.clock = &Clock::system();
  context_.segments.clock = context_.clock;
  context_.segments.floating = context_.floating;
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void MessageRow::clear() {
  delete content();
  user_ = nullptr;
  error_ = nullptr;
  card_ = nullptr;
  header_ = nullptr;
  segments_ = nullptr;
  chip_ = nullptr;
  thinking_ = nullptr;
  pinRow_ = nullptr;
  pin_ = nullptr;
  shape_ = Shape::None;
}

QWidget* MessageRow::content() const {
  if (user_) return user_;
  if (error_) return error_;
  return card_;
}

void MessageRow::setLook(const RowLook& look) {
  if (shape_ != Shape::None && look == look_) return;
  const Shape shape = look.mine ? Shape::User : look.kind == AgentBubbleKind::Error ? Shape::Error : Shape::Agent;
  const bool sameMessage = look.message.id == look_.message.id;
  look_ = look;
  if (shape != shape_ || !sameMessage) {
    clear();
    shape_ = shape;
    if (shape == Shape::User) {
      user_ = new UserMessageBubble(look.message.content, look.message.attachmentLabels, this);
    } else if (shape == Shape::Error) {
      error_ = new ErrorBubble(look.message.content, this);
      connect(error_, &ErrorBubble::addProviderRequested, this, &MessageRow::addProviderRequested);
    } else {
      buildAgent();
    }
    content()->show();
    content()->installEventFilter(this);
    // The new card takes its width now, before an answer is set in it: an answer set
    // first is laid out for the width of a widget not placed yet, and again once placed.
    place();
  } else if (shape == Shape::User) {
    user_->setContent(look.message.content, look.message.attachmentLabels);
  } else if (shape == Shape::Error) {
    error_->setText(look.message.content);
  }
  if (shape == Shape::Agent) updateAgent();
  place();
  updateGeometry();
}

void MessageRow::buildAgent() {
  card_ = new AgentCard(context_.floating, this);
  card_->setAccessibleName(tr("Answer"));
  segments_ = new SegmentsView(context_.segments, card_);
  segments_->setWindowSize(window_);
  card_->bodySlot()->addWidget(segments_);
}

void MessageRow::updateAgent() {
  const bool live = look_.kind == AgentBubbleKind::WaitingEmpty || look_.kind == AgentBubbleKind::Streaming;
  if (!header_ || header_->animated() != live) {
    delete header_;
    header_ = live ? new AnimatedHalvenorHeader(look_.agentName, *context_.clock, card_)
                   : new AgentCardHeader(look_.agentName, false, *context_.clock, card_);
    card_->headerSlot()->addWidget(header_);
    header_->show();
  }
  header_->setName(look_.agentName);

  segments_->setContent(look_.kind == AgentBubbleKind::WaitingEmpty ? QString() : look_.message.content,
                        look_.kind == AgentBubbleKind::Streaming);

  // The waiting body: the status in its chip, else the thinking label.
  const bool showChip = live && !look_.status.isEmpty();
  const bool showThinking = look_.kind == AgentBubbleKind::WaitingEmpty && look_.status.isEmpty();
  if (showChip && !chip_) {
    chip_ = new StreamingStatusChip(look_.status, *context_.clock, card_);
    card_->bodySlot()->addWidget(chip_, 0, Qt::AlignLeft);
    chip_->show();
  }
  if (chip_ && !showChip) {
    delete chip_;
    chip_ = nullptr;
  }
  if (chip_) {
    chip_->setText(look_.status);
    // 8 px under the answer's text; none when it stands alone.
    chip_->setContentsMargins(0, 0, 0, 0);
    card_->bodySlot()->setSpacing(look_.kind == AgentBubbleKind::Streaming ? 8 : 0);
  }
  if (showThinking && !thinking_) {
    thinking_ = new AnimatedThinkingLabel(*context_.clock, card_);
    card_->bodySlot()->addWidget(thinking_);
    thinking_->show();
  }
  if (thinking_ && !showThinking) {
    delete thinking_;
    thinking_ = nullptr;
  }

  const bool finished = look_.kind == AgentBubbleKind::Finished;
  if (finished && !pinRow_) {
    pinRow_ = new QWidget(card_);
    auto* row = new QHBoxLayout(pinRow_);
    row->setContentsMargins(0, 3, 0, 0);
    pin_ = new PinButton(*context_.clock, pinRow_);
    row->addWidget(pin_);
    row->addStretch(1);
    card_->bodySlot()->addWidget(pinRow_);
    pinRow_->show();
    connect(pin_, &PinButton::clicked, this, [this] { emit pinRequested(look_.message.id, look_.message.content); });
  }
  if (pinRow_ && !finished) {
    delete pinRow_;
    pinRow_ = nullptr;
    pin_ = nullptr;
  }
  if (pin_) pin_->setLook(look_.pinning, look_.pinned);
  if (!finished)
    card_->bodySlot()->setSpacing(look_.kind == AgentBubbleKind::Streaming ? 8 : 0);
  else
    card_->bodySlot()->setSpacing(0);
}

bool MessageRow::eventFilter(QObject* watched, QEvent* event) {
  // The content settles its layout: the row tells the list (which measures it again) and
  // places the content at its new height.
  if (event->type() == QEvent::LayoutRequest && watched == content())
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
  return QWidget::eventFilter(watched, event);
}

bool MessageRow::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) place();
  return QWidget::event(event);
}

void MessageRow::setWindowSize(QSize size) {
  if (size == window_) return;
  window_ = size;
  if (segments_) segments_->setWindowSize(size);
  place();
  updateGeometry();
}

QRect MessageRow::contentRect(int width) const {
  const int windowWidth = window_.width() > 0 ? window_.width() : width;
  if (user_) {
    const int w = user_->preferredWidth(std::min(width, int(windowWidth * 0.70)));
    return {width - w, 6, w, user_->heightForWidth(w)};
  }
  QWidget* c = content();
  if (!c) return {0, 6, width, 0};
  const int w = context_.floating ? width : std::min(width, int(windowWidth * 0.90));
  return {0, 6, w, c->heightForWidth(w)};
}

int MessageRow::heightForWidth(int width) const { return contentRect(width).height() + 12; }

void MessageRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void MessageRow::place() {
  if (QWidget* c = content()) c->setGeometry(contentRect(width()));
}

}  // namespace hv
