#pragma once

#include "window/ui/chat_surface_panel.h"
#include "workspace/workspace_host.h"

namespace hv {

class ChatHistoryCubit;
class NotificationsCubit;

/// What the window holds that the workspace panel needs from the layers above the
/// projects library.
struct WorkspacePanelBindingSources {
  /// The chat surfaces' containers (the floating chat of the focus shell).
  ChatPanelContainers chat;
  ChatHistoryCubit& history;
  NotificationsCubit& notifications;
  PreferencesStore* preferences = nullptr;
};

/// The workspace panel's host over the window's chat, history, notification centre and
/// focus switchboard; the window adds its own tab views to `tabViews`.
[[nodiscard]] WorkspacePanelHost workspacePanelHostFor(WorkspacePanelBindingSources sources);

}  // namespace hv
