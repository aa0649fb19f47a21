#include "window/ui/chat_agents_panel.h"

#include "chat/chat_cubit.h"
#include "chat_history/chat_history_cubit.h"
#include "meetings/board_meeting_cubit.h"
#include "services/vision_chat_callback_server.h"
#include "shared/ui/composer_icons.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"
#include "window/ui/chat_history_surface.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hv {

RailIcon::RailIcon(Glyph glyph, const QString& label, QWidget* parent) : QAbstractButton(parent), glyph_(glyph) {
  setToolTip(label);
  setAccessibleName(label);
  setCheckable(false);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setProperty("hvAccessibleRole", int(QAccessible::PageTab));
  setAccessibleSelected(this, false);
  setProperty("hvFocusRadius", 10);
}

void RailIcon::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  setAccessibleSelected(this, selected);
  update();
}

void RailIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = AppTheme::isDark(this);
  // A 36-pixel tile with 4 px beside it and 3 px above and below.
  const QRectF tile(4, 3, 36, 36);
  if (selected_) {
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(AppTheme::primary(dark), 0.15));
    p.drawRoundedRect(tile, 10, 10);
  } else if (underMouse()) {
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::themeFor(this).hoverOverlay);
    p.drawRoundedRect(tile, 10, 10);
  }
  const QColor color = selected_ ? AppTheme::primary(dark) : AppTheme::faint(dark);
  const ComposerIcon icon = glyph_ == Glyph::Chat ? ComposerIcon::ChatBubble : ComposerIcon::History;
  p.drawPixmap(QRectF(tile.center().x() - 9, tile.center().y() - 9, 18, 18).toRect(), composerPixmap(icon, 18, color));
}

ChatAgentsPanel::ChatAgentsPanel(ChatPanelContainers containers, ChatHistoryCubit& history,
                                 std::function<void()> onCollapse, QWidget* parent)
    : QWidget(parent),
      c_(containers),
      history_(history),
      onCollapse_(std::move(onCollapse)),
      stack_(new QStackedWidget(this)),
      // Built inside the stack they end up in, so the built surface is not restyled again
      // by a move to another parent.
      chat_(new ChatSurfacePanel(containers, false, stack_)),
      filler_(new QWidget(stack_)),
      chatIcon_(new RailIcon(RailIcon::Glyph::Chat, tr("Chat"), this)),
      historyIcon_(new RailIcon(RailIcon::Glyph::History, tr("History"), this)) {
  setObjectName(QStringLiteral("ChatAgentsPanel"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  stack_->addWidget(chat_);
  stack_->addWidget(filler_);  // the history surface is made when first shown
  row->addWidget(stack_, 1);

  auto* rail = new QFrame(this);
  rail->setObjectName(QStringLiteral("chatRail"));
  rail->setFixedWidth(44);
  auto paintRail = [rail] {
    const ThemeData& theme = AppTheme::themeFor(rail);
    rail->setStyleSheet(QStringLiteral("#chatRail { background: %1; border: none; border-left: 0.5px solid %2; }")
                            .arg(AppTheme::surface(theme.isDark).name(QColor::HexArgb),
                                 theme.colorScheme.outline.name(QColor::HexArgb)));
  };
  paintRail();
  connect(AppTheme::notifier(), &ThemeNotifier::changed, rail, paintRail);
  auto* railColumn = new QVBoxLayout(rail);
  railColumn->setContentsMargins(0, 8, 0, 0);
  railColumn->setSpacing(0);
  railColumn->addWidget(chatIcon_);
  railColumn->addWidget(historyIcon_);
  railColumn->addStretch();
  row->addWidget(rail);

  connect(chatIcon_, &QAbstractButton::clicked, this, [this] { switchTo(0); });
  connect(historyIcon_, &QAbstractButton::clicked, this, [this] { switchTo(1); });
  connect(&c_.meeting, &CubitBase::changed, this, &ChatAgentsPanel::onMeeting);
  // Cancelled with this panel: a signal after it is gone reaches nobody.
  connect(&VisionChatCallbackServer::instance().onOpenVisionAgent(), &Notifier::notified, this,
          &ChatAgentsPanel::onPlanner);
  showSurface(0);
}

ChatHistorySurface* ChatAgentsPanel::historySurface() const { return historySurface_.data(); }

void ChatAgentsPanel::showSurface(int index) {
  built_.insert(index);
  mode_ = index;
  if (index == 1 && !historySurface_) {
    historySurface_ = new ChatHistorySurface(
        history_, c_.chat, c_.home, [this] { switchTo(0); }, stack_);
    stack_->insertWidget(1, historySurface_);
    stack_->removeWidget(filler_);
    filler_->deleteLater();
  }
  stack_->setCurrentIndex(index);
  chatIcon_->setSelected(index == 0);
  historyIcon_->setSelected(index == 1);
}

void ChatAgentsPanel::switchTo(int index) {
  if (index == mode_) {
    // Tapping the shown surface's icon folds the panel away.
    if (onCollapse_) onCollapse_();
    return;
  }
  showSurface(index);
  if (index == 1) (void)history_.initChatHistory();  // from its first page, every time
}

void ChatAgentsPanel::onMeeting() {
  const BoardMeetingState& state = c_.meeting.state();
  const bool needsChat =
      std::holds_alternative<BoardMeetingStarting>(state) || std::holds_alternative<BoardMeetingGroupPending>(state);
  if (needsChat && mode_ != 0) showSurface(0);
}

void ChatAgentsPanel::onPlanner() {
  if (mode_ != 0) showSurface(0);
  c_.chat.switchAgent(QStringLiteral("project-planner"));
}

}  // namespace hv
