#include "window/ui/workspace_panel_binding.h"

#include "chat/chat_cubit.h"
#include "chat/focus_nav.h"
#include "chat_history/chat_history_cubit.h"
#include "notifications/notifications_cubit.h"
#include "vision/vision_cubit.h"
#include "window/ui/chat_history_surface.h"
#include "workspace/workspace_views.h"

#include <QPointer>

namespace hv {

WorkspacePanelHost workspacePanelHostFor(WorkspacePanelBindingSources sources) {
  WorkspacePanelHost host;
  ChatCubit* chat = &sources.chat.chat;
  ChatHistoryCubit* history = &sources.history;
  NotificationsCubit* notifications = &sources.notifications;
  FocusNav* nav = sources.chat.focusNav ? sources.chat.focusNav : &FocusNav::instance();
  host.projects = sources.chat.project;
  host.meetings = &sources.chat.meeting;
  host.preferences = sources.preferences;
  host.pinnedHostPath = [chat] { return chat->pinnedHostPath(); };
  host.setPinnedHostPath = [chat](std::optional<QString> path) { chat->setPinnedHostPath(std::move(path)); };
  host.activeStreamId = [chat] { return chat->getStateRepo().activeStreamId; };
  host.chatSessionId = [chat] { return chat->getStateRepo().sessionId; };
  host.onChatChanged = [chat = QPointer<ChatCubit>(chat)](QObject* context, std::function<void()> onChange) {
    if (chat) QObject::connect(chat, &CubitBase::changed, context, std::move(onChange));
  };
  host.sendMessageToCloud = [chat](QString text) { [[maybe_unused]] auto t = chat->sendMessageToCloud(text); };
  host.sendMessageTask = [chat](QString text) { return chat->sendMessageToCloud(std::move(text)); };
  host.switchAgent = [chat](QString name) { chat->switchAgent(name); };
  host.initChatHistory = [history] { [[maybe_unused]] auto t = history->initChatHistory(); };
  host.focusNav = &nav->onNav();
  host.historyPaneActive = &nav->historyPaneActive;
  host.pushNotice = [notifications](const WorkspaceNotice& n) {
    AppNotification out;
    out.id = n.id;
    out.type = n.failed ? NotificationType::failed : NotificationType::done;
    out.title = n.title;
    out.subtitle = n.subtitle;
    out.createdAt = n.time;
    out.action = NotificationAction::none;
    notifications->push(out);
  };
  // Each open project's vision, read by its autopilot tab.
  host.makeVision = [](const QString& projectId) -> std::unique_ptr<WorkspaceContainer> {
    return std::make_unique<VisionCubit>(projectId);
  };
  ChatPanelContainers chatContainers = sources.chat;
  host.makeChatSurface = [chatContainers](QWidget* parent) -> QWidget* {
    return new ChatSurfacePanel(chatContainers, /*floating=*/true, parent);
  };
  host.makeHistorySurface = [history, chatContainers](std::function<void()> onClose, QWidget* parent) -> QWidget* {
    return new ChatHistorySurface(*history, chatContainers.chat, chatContainers.home, std::move(onClose), parent);
  };
  AgentsCubit* agents = &sources.chat.agents;
  HomeCubit* home = &sources.chat.home;
  host.tabViews.agents = agentsTabView(agents, home, [chat = QPointer<ChatCubit>(chat)](const QString& name) {
    if (chat) chat->switchAgent(name);
  });
  host.tabViews.groups = groupsTabView(agents);
  host.tabViews.canvas = canvasTabView();
  host.tabViews.course = courseTabView(LessonChat{
      .askTovrin =
          [chat = QPointer<ChatCubit>(chat)](const QString& text) {
            if (!chat) throw std::runtime_error("no chat");
            chat->askTovrin(text);
          },
      .addTovrinContext =
          [chat = QPointer<ChatCubit>(chat)](const AttachmentDraft& draft) {
            if (!chat) throw std::runtime_error("no chat");
            return chat->addTovrinContext(draft);
          },
  });
  return host;
}

}  // namespace hv
