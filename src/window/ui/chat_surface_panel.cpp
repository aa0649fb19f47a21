#include "window/ui/chat_surface_panel.h"

#include "agents/agents_cubit.h"
#include "chat/chat_cubit.h"
#include "chat/focus_nav.h"
#include "meetings/board_meeting_cubit.h"
#include "meetings/group_chat_widget.h"
#include "meetings/group_pending_view.h"
#include "models/agent_display_name.h"
#include "projects/project_cubit.h"
#include "shared/ui/composer_icons.h"
#include "shared/ui/glyph_icons.h"
#include "theme/app_theme.h"
#include "window/ui/inline_agent_picker.h"
#include "window/ui/panel_header.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

const QString kGeneralAgent = QStringLiteral("chat-agent");

std::optional<Project> openProjectOf(const ProjectCubit* projects) {
  if (!projects) return std::nullopt;
  if (const auto* loaded = std::get_if<ProjectDetailLoaded>(&projects->state())) return loaded->project;
  return std::nullopt;
}

/// A 28-pixel square action of the header: the icon in the primary colour on a faint
/// primary fill.
QToolButton* headerAction(ComposerIcon icon, const QString& tip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  auto paint = [button, icon] { button->setIcon(composerIcon(icon, 16, AppTheme::primary(AppTheme::isDark(button)))); };
  paint();
  QObject::connect(AppTheme::notifier(), &ThemeNotifier::changed, button, paint);
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  button->setFixedSize(28, 28);
  button->setCursor(Qt::PointingHandCursor);
  button->setProperty("hvRole", QStringLiteral("tint"));
  return button;
}

/// A one-line label that ends in "…" when its text does not fit.
class ElidedTitle : public QLabel {
 public:
  using QLabel::QLabel;
  [[nodiscard]] QSize minimumSizeHint() const override { return {24, QLabel::minimumSizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    p.drawText(contentsRect(), Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()));
  }
};

}  // namespace

ChatHeaderLook chatHeaderFor(const std::optional<QString>& chatAgent, const std::optional<QString>& listSelectedAgent,
                             const std::optional<Project>& openProject) {
  std::optional<QString> effective;
  if (chatAgent && !chatAgent->isEmpty())
    effective = chatAgent;
  else if (listSelectedAgent)
    effective = listSelectedAgent;
  if (effective && *effective != kGeneralAgent) return {agentDisplayName(*effective), true};
  if (openProject && openProject->projectId != QLatin1String("__default__"))
    return {openProject->name + QStringLiteral("'s Assistant"), false};
  return {QStringLiteral("Halvenor AI Assistant"), false};
}

ChatSurfacePanel::ChatSurfacePanel(ChatPanelContainers containers, bool floating, QWidget* parent)
    : QWidget(parent),
      c_(std::move(containers)),
      stack_(new QStackedWidget(this)),
      // Built inside the stack it ends up in: moving a built tree to another parent would
      // restyle every widget in it once more.
      normal_(new QWidget(stack_)) {
  setObjectName(QStringLiteral("ChatSurfacePanel"));
  if (!c_.focusNav) c_.focusNav = &FocusNav::instance();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(stack_);

  // The normal chat: the header over the chat window.
  auto* column = new QVBoxLayout(normal_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QFrame* header = panelHeaderBar(normal_);
  header->setObjectName(QStringLiteral("chatHeader"));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(8, 6, 8, 6);
  row->setSpacing(6);
  back_ = new QToolButton(header);
  back_->setToolTip(tr("Back to Halvenor AI"));
  back_->setAccessibleName(back_->toolTip());
  back_->setAutoRaise(true);
  row->addWidget(back_);
  auto* robot = new QLabel(header);
  row->addWidget(robot);
  // The header's glyphs are pictures in the primary colour: made again for the other look.
  auto paintGlyphs = [this, robot] {
    const QColor primary = AppTheme::primary(AppTheme::isDark(this));
    back_->setIcon(glyphIcon(GlyphIcon::ArrowBack, 16, primary));
    robot->setPixmap(glyphPixmap(GlyphIcon::SmartToy, 16, primary));
  };
  paintGlyphs();
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, paintGlyphs);
  title_ = new ElidedTitle(header);
  title_->setProperty("hvText", QStringLiteral("titleSmall"));
  title_->setProperty("hvTone", QStringLiteral("primary"));
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(title_, 1);
  switchAgent_ = headerAction(ComposerIcon::ManageAccounts, tr("Switch Agent"), header);
  newChat_ = headerAction(ComposerIcon::Add, tr("New Chat"), header);
  row->addWidget(switchAgent_);
  row->addWidget(newChat_);
  column->addWidget(header);
  column->addWidget(panelHeaderDivider(normal_));
  chatWidget_ = new ChatWidget(
      {.chat = c_.chat,
       .agents = c_.agents,
       .settings = c_.settings,
       .userId = c_.userId,
       .userNames = c_.userNames,
       .projects = c_.project,
       .indexing = c_.indexing},
      floating, {.answerView = &responseAnswerView, .reloadNotes = c_.reloadNotes, .openSettings = c_.openSettings},
      normal_);
  column->addWidget(chatWidget_, 1);
  stack_->addWidget(normal_);

  connect(back_, &QToolButton::clicked, this, [this] {
    c_.agents.selectAgent(AgentsCubit::builtinAgents().first(), c_.home);
    c_.chat.switchAgent(kGeneralAgent);
  });
  connect(switchAgent_, &QToolButton::clicked, this, &ChatSurfacePanel::openPicker);
  connect(newChat_, &QToolButton::clicked, this, [this] { c_.chat.newChat(); });
  connect(&c_.chat, &CubitBase::changed, this, &ChatSurfacePanel::renderHeader);
  connect(&c_.agents, &CubitBase::changed, this, &ChatSurfacePanel::renderHeader);
  if (c_.project) connect(c_.project, &CubitBase::changed, this, &ChatSurfacePanel::renderHeader);
  connect(&c_.meeting, &CubitBase::changed, this, &ChatSurfacePanel::renderSurface);
  connect(&c_.focusNav->agentPickerRequest, &ObservableBase::changed, this, &ChatSurfacePanel::maybeOpenPicker);
  // A request made before this surface existed is served once, after the first frame.
  QTimer::singleShot(0, this, &ChatSurfacePanel::maybeOpenPicker);
  renderHeader();
  renderSurface();
}

ChatSurfacePanel::~ChatSurfacePanel() {
  if (pickerOpen_) c_.focusNav->agentPickerOpen.set(false);
}

QString ChatSurfacePanel::currentAgent() const {
  const auto& name = c_.chat.getStateRepo().selectedAgentName;
  return name ? *name : kGeneralAgent;
}

QString ChatSurfacePanel::headerTitle() const { return title_->text(); }

InlineAgentPicker* ChatSurfacePanel::picker() const { return picker_.data(); }

void ChatSurfacePanel::renderHeader() {
  std::optional<QString> listed;
  if (const auto* loaded = std::get_if<AgentsLoaded>(&c_.agents.state()); loaded && loaded->selected)
    listed = loaded->selected->agentName;
  const ChatHeaderLook look =
      chatHeaderFor(c_.chat.getStateRepo().selectedAgentName, listed, openProjectOf(c_.project));
  title_->setText(look.title);
  title_->setAccessibleName(look.title);
  back_->setVisible(look.showBack);
}

void ChatSurfacePanel::maybeOpenPicker() {
  const std::optional<bool> request = c_.focusNav->agentPickerRequest.value();
  if (!request) return;
  c_.focusNav->agentPickerRequest.set(std::nullopt);  // consumed
  if (*request)
    openPicker();
  else
    closePicker();
}

void ChatSurfacePanel::openPicker() {
  const std::optional<Project> open = openProjectOf(c_.project);
  (void)c_.agents.init(open ? open->projectId : QString());  // its states reach the picker
  c_.focusNav->agentPickerOpen.set(true);
  if (!pickerOpen_) {
    pickerOpen_ = true;
    // A fresh picker, with an empty search, each time it opens.
    picker_ = new InlineAgentPicker(
        c_.agents, c_.chat, c_.home, currentAgent(), [this] { closePicker(); }, stack_);
    stack_->addWidget(picker_);
  }
  renderSurface();
}

void ChatSurfacePanel::closePicker() {
  c_.focusNav->agentPickerOpen.set(false);
  pickerOpen_ = false;
  if (picker_) picker_->deleteLater();
  picker_ = nullptr;
  renderSurface();
}

QString ChatSurfacePanel::shownSurface() const {
  QWidget* shown = stack_->currentWidget();
  if (shown && shown == picker_.data()) return QStringLiteral("picker");
  if (shown && shown == pending_.data()) return QStringLiteral("pending");
  if (shown && shown == groupChat_.data()) return QStringLiteral("meeting");
  return QStringLiteral("chat");
}

void ChatSurfacePanel::renderSurface() {
  // Keyboard focus inside the page that goes away moves to the page that comes.
  QWidget* focused = QApplication::focusWidget();
  const bool hadFocus = focused && isAncestorOf(focused);
  showPageFor(c_.meeting.state());
  QWidget* page = stack_->currentWidget();
  if (!hadFocus || !page || (focused && page->isAncestorOf(focused))) return;
  for (QWidget* child : page->findChildren<QWidget*>()) {
    if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(page) && child->isEnabled()) {
      child->setFocus(Qt::OtherFocusReason);
      break;
    }
  }
}

void ChatSurfacePanel::showPageFor(const BoardMeetingState& state) {
  if (const auto* pending = std::get_if<BoardMeetingGroupPending>(&state)) {
    // Each group gets its own start view; the same group keeps the one it has, with the
    // topic and references typed so far (the surface re-renders for other reasons too).
    if (!pending_ || pending_->group().groupId != pending->group.groupId) {
      if (pending_) pending_->deleteLater();
      pending_ = new GroupPendingView(
          pending->group, c_.meeting, [this] { c_.meeting.reset(); }, stack_);
      stack_->addWidget(pending_);
    }
    stack_->setCurrentWidget(pending_);
    return;
  }
  if (pending_) {
    pending_->deleteLater();
    pending_ = nullptr;
  }
  if (std::holds_alternative<BoardMeetingIdle>(state)) {
    if (groupChat_) {
      groupChat_->deleteLater();
      groupChat_ = nullptr;
    }
    stack_->setCurrentWidget(pickerOpen_ && picker_ ? static_cast<QWidget*>(picker_) : normal_);
    return;
  }
  if (!groupChat_) {
    groupChat_ = new GroupChatWidget(
        c_.meeting, [this] { c_.meeting.reset(); }, stack_);
    stack_->addWidget(groupChat_);
  }
  stack_->setCurrentWidget(groupChat_);
}

}  // namespace hv
