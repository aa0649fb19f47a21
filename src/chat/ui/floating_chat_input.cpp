#include "chat/ui/floating_chat_input.h"

#include "chat/chat_cubit.h"
#include "chat/focus_nav.h"
#include "chat/last_user_message.h"
#include "chat/ui/chat_input_field.h"
#include "chat/ui/composer_text_box.h"
#include "chat/ui/floating_card_parts.h"
#include "theme/app_theme.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr int kHandleHeight = 30;
constexpr int kFabSize = 56;
constexpr int kRadius = 16;

// Takes every click meant for what lies under it.
class ClickBlocker : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
};

}  // namespace

FloatingChatInput::FloatingChatInput(FloatingChatInputOptions options, QWidget* area)
    : QWidget(area),
      o_(std::move(options)),
      chat_(*o_.chat),
      nav_(o_.focusNav != nullptr ? *o_.focusNav : FocusNav::instance()) {
  card_ = static_cast<QFrame*>(buildCard());

  fab_ = new QToolButton(this);
  fab_->setToolTip(QStringLiteral("Open composer"));
  fab_->setCursor(Qt::PointingHandCursor);
  fab_->setIconSize(QSize(24, 24));
  connect(fab_, &QToolButton::clicked, this, [this] { setCollapsed(false); });
  pulse_ = new PulseDot(fab_);
  pulse_->move(kFabSize - 2 - pulse_->width(), 2);
  pulse_->hide();
  fab_->hide();

  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(24);
  shadow->setOffset(0, 6);
  setGraphicsEffect(shadow);

  area->installEventFilter(this);
  if (window() != nullptr && window() != area) window()->installEventFilter(this);
  connect(&chat_, &CubitBase::changed, this, &FloatingChatInput::render);
  connect(&chat_.showPreviousMessages, &ObservableBase::changed, this, &FloatingChatInput::render);
  connect(&chat_.composerPrefill, &ObservableBase::changed, this, &FloatingChatInput::applyPrefill);
  connect(&nav_.agentPickerOpen, &ObservableBase::changed, this, &FloatingChatInput::render);
  connect(&nav_.historyPaneActive, &ObservableBase::changed, this, &FloatingChatInput::render);
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &FloatingChatInput::restyle);
  restyle();
  render();
  applyPrefill();  // text put there before the card existed is not lost
  relayout();
  show();
  raise();
}

FloatingChatInput::~FloatingChatInput() = default;

QWidget* FloatingChatInput::buildCard() {
  auto* card = new QFrame(this);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildHandle());

  lastBar_ = new LastUserMessageBar;
  newChat_ = new ControlChip(ComposerIcon::Add, QStringLiteral("New chat"), 24);
  connect(newChat_, &ControlChip::clicked, this, [this] { chat_.newChat(); });
  previous_ = new ControlChip(ComposerIcon::UnfoldMore, QString(), 16);
  connect(previous_, &ControlChip::clicked, this,
          [this] { chat_.showPreviousMessages.set(!chat_.showPreviousMessages.value()); });
  agent_ = new ControlChip(ComposerIcon::ManageAccounts, QStringLiteral("Switch agent"), 16);
  connect(agent_, &ControlChip::clicked, this, [this] { nav_.toggleAgentPicker(); });
  history_ = new ControlChip(ComposerIcon::History, QStringLiteral("History"), 16);
  connect(history_, &ControlChip::clicked, this, [this] { nav_.go(QStringLiteral("history")); });

  composer_ = new ChatInputField({.floating = true,
                                  .headerBar = lastBar_,
                                  .leadingChip = newChat_,
                                  .extraLeadingControls = {previous_},
                                  .extraTrailingControls = {agent_, history_}});
  if (o_.bindComposer) {
    o_.bindComposer(*composer_);
  } else {
    connect(composer_, &ChatInputField::sendRequested, this,
            [this](const QString& text) { (void)chat_.sendMessageToCloud(text); });
  }
  composer_->installEventFilter(this);

  scroll_ = new QScrollArea(card);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // No bar: its appearing and going would change the width the composer wraps at, and
  // with it the height that needs the bar. The wheel still scrolls an overflowing card.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidget(composer_);
  scroll_->viewport()->setAutoFillBackground(false);
  composer_->setAutoFillBackground(false);
  // The composer sits at the bottom of its scroll view, like a chat.
  connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this,
          [this](int, int max) { scroll_->verticalScrollBar()->setValue(max); });
  column->addWidget(scroll_, 1);

  blocker_ = new ClickBlocker(card);
  blocker_->hide();
  return card;
}

QWidget* FloatingChatInput::buildHandle() {
  handle_ = new QWidget;
  handle_->setFixedHeight(kHandleHeight);
  handle_->setCursor(Qt::SizeAllCursor);
  handle_->installEventFilter(this);
  auto* row = new QHBoxLayout(handle_);
  row->setContentsMargins(8, 0, 8, 0);
  row->setSpacing(4);
  handleIcon_ = new QLabel(handle_);
  handleIcon_->setFixedSize(16, 16);
  row->addWidget(handleIcon_);
  handleLabel_ = new QLabel(QStringLiteral("Ask Halvenor"), handle_);
  handleLabel_->setProperty("hvText", QStringLiteral("labelSmall"));
  row->addWidget(handleLabel_);
  row->addStretch(1);
  collapse_ = new QToolButton(handle_);
  collapse_->setAutoRaise(true);
  collapse_->setToolTip(QStringLiteral("Collapse"));
  collapse_->setIconSize(QSize(16, 16));
  collapse_->setFixedSize(22, 22);
  collapse_->setCursor(Qt::PointingHandCursor);
  collapse_->setStyleSheet(QStringLiteral("QToolButton { padding: 3px; }"));
  connect(collapse_, &QToolButton::clicked, this, [this] { setCollapsed(true); });
  row->addWidget(collapse_);
  return handle_;
}

bool FloatingChatInput::isInputBlocked() const {
  const ChatRepository& repo = chat_.getStateRepo();
  return repo.displayIndicator && !repo.activeStreamId;
}

QRect FloatingChatInput::blockedRect() const {
  // The text box ignores the pointer until the stream id arrives; the Stop button
  // beside it stays within reach.
  const QWidget* box = composer_->textBox();
  return QRect(box->mapTo(card_, QPoint()), box->size()).intersected(scroll_->geometry());
}

void FloatingChatInput::render() {
  const ChatRepository& repo = chat_.getStateRepo();
  const QString uid = o_.userId ? o_.userId() : QString();
  const LastUserMessage last = lastUserAndPrevCount(*repo.messages, uid);
  const bool hasBar = last.content && !last.content->isEmpty();
  lastBar_->setVisible(hasBar);
  if (hasBar) lastBar_->setText(*last.content);

  const bool shown = chat_.showPreviousMessages.value();
  previous_->setVisible(last.previousCount > 0);
  previous_->setIcon(shown ? ComposerIcon::UnfoldLess : ComposerIcon::UnfoldMore);
  previous_->setBadge(shown ? std::nullopt : std::optional<QString>(QString::number(last.previousCount)));
  previous_->setLabel(previousMessagesTooltip(last.previousCount, shown));

  agent_->setActive(nav_.agentPickerOpen.value());
  history_->setActive(nav_.historyPaneActive.value());

  blocker_->setVisible(isInputBlocked());
  if (blocker_->isVisible()) {
    blocker_->setGeometry(blockedRect());
    blocker_->raise();
  }
  pulse_->setVisible(repo.displayIndicator || repo.activeStreamId.has_value());
  relayout();
}

void FloatingChatInput::restyle() {
  const bool dark = AppTheme::isDark(this);
  const ColorScheme& scheme = AppTheme::themeFor(this).colorScheme;
  const QColor faint = withOpacity(scheme.onSurface, 0.4);
  handleIcon_->setPixmap(composerPixmap(ComposerIcon::DragIndicator, 16, faint, devicePixelRatioF()));
  handleLabel_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(faint.name(QColor::HexArgb)));
  collapse_->setIcon(composerIcon(ComposerIcon::Remove, 16, faint));
  fab_->setIcon(composerIcon(ComposerIcon::ChatBubble, 24, scheme.onPrimary));
  fab_->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; border: none; border-radius: %2px; }")
                          .arg(AppTheme::primary(dark).name())
                          .arg(kFabSize / 2));
  pulse_->setColor(scheme.error);
  if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect()))
    shadow->setColor(withOpacity(QColor(Qt::black), dark ? 0.5 : 0.25));
  update();
}

void FloatingChatInput::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) restyle();
  QWidget::changeEvent(event);
}

void FloatingChatInput::paintEvent(QPaintEvent*) {
  if (collapsed_) return;
  const bool dark = AppTheme::isDark(this);
  const ColorScheme& scheme = AppTheme::themeFor(this).colorScheme;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
  QPainterPath outline;
  outline.addRoundedRect(box, kRadius, kRadius);
  p.fillPath(outline, AppTheme::cardBg(dark));
  // The handle's band, rounded with the card at the top.
  p.save();
  p.setClipPath(outline);
  p.fillRect(QRectF(0, 0, width(), kHandleHeight), withOpacity(scheme.surfaceContainerHighest, 0.5));
  p.restore();
  p.setPen(QPen(withOpacity(scheme.outline, 0.5), 0.5));
  p.drawPath(outline);
}

QSizeF FloatingChatInput::areaSize() const {
  return parentWidget() != nullptr ? QSizeF(parentWidget()->size()) : QSizeF(size());
}

double FloatingChatInput::maxCardHeight() const {
  return floating::maxHeight(areaSize().height(), anchors_, dragTopLeft_);
}

QSizeF FloatingChatInput::cardSize() const {
  if (collapsed_) return {kFabSize, kFabSize};
  const QWidget* top = window() != this ? window() : parentWidget();
  const double width = floating::cardWidth(top != nullptr ? top->width() : 720);
  const int inner =
      composer_->hasHeightForWidth() ? composer_->heightForWidth(int(width)) : composer_->sizeHint().height();
  return {width, std::min<double>(kHandleHeight + inner + 2, maxCardHeight())};
}

void FloatingChatInput::relayout() {
  const QSizeF size = cardSize();
  const QRectF frame = floating::place(areaSize(), size, anchors_, dragTopLeft_);
  setGeometry(frame.toRect());
  card_->setGeometry(rect());
  fab_->setGeometry(rect());
  card_->setVisible(!collapsed_);
  fab_->setVisible(collapsed_);
  if (blocker_->isVisible()) blocker_->setGeometry(blockedRect());
  update();
}

void FloatingChatInput::setCollapsed(bool collapsed) {
  if (collapsed == collapsed_) return;
  collapsed_ = collapsed;
  relayout();
}

void FloatingChatInput::beginDrag() { dragTopLeft_ = floating::place(areaSize(), cardSize(), anchors_, {}).topLeft(); }

void FloatingChatInput::dragBy(QPointF delta) {
  dragTopLeft_ = floating::dragTo(areaSize(), cardSize(), anchors_, dragTopLeft_, delta);
  relayout();
}

void FloatingChatInput::endDrag() {
  if (!dragTopLeft_) return;
  anchors_ = floating::dropAt(areaSize(), cardSize(), *dragTopLeft_);
  dragTopLeft_.reset();
  relayout();
}

void FloatingChatInput::applyPrefill() {
  const std::optional<QString> prefill = chat_.composerPrefill.value();
  if (!prefill || prefill->isEmpty()) return;
  ComposerTextBox* box = composer_->textBox();
  box->setPlainText(*prefill);
  QTextCursor cursor = box->textCursor();
  cursor.movePosition(QTextCursor::End);
  box->setTextCursor(cursor);
  chat_.composerPrefill.set(std::nullopt);
  setCollapsed(false);
  box->setFocus(Qt::OtherFocusReason);
}

bool FloatingChatInput::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == parentWidget() || watched == window()) && event->type() == QEvent::Resize) {
    relayout();
  } else if (watched == composer_ && event->type() == QEvent::LayoutRequest) {
    relayout();
  } else if (watched == handle_) {
    // Only the three mouse cases read it: the handle sees other events too.
    const auto mouse = [event] { return static_cast<QMouseEvent*>(event); };
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        if (mouse()->button() == Qt::LeftButton) {
          dragPointer_ = mouse()->globalPosition();
          beginDrag();
          return true;
        }
        break;
      case QEvent::MouseMove:
        if (dragPointer_) {
          const QPointF now = mouse()->globalPosition();
          dragBy(now - *dragPointer_);
          dragPointer_ = now;
          return true;
        }
        break;
      case QEvent::MouseButtonRelease:
        if (dragPointer_ && mouse()->button() == Qt::LeftButton) {
          dragPointer_.reset();
          endDrag();
          return true;
        }
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace hv
