#pragma once

#include "core/notifier.h"

namespace hv {

/// Carries "open the planner agent" requests to the window: from the bridge's
/// "/open-planner" call, from the chat and from the vision panel. It listens on no port.
class VisionChatCallbackServer {
 public:
  static VisionChatCallbackServer& instance();

  /// Asks the window to open the planner; listeners hear it on the next turn of the
  /// event loop, and with no listener the request is dropped.
  void notify();
  /// The requests; connect to Notifier::notified.
  [[nodiscard]] Notifier& onOpenVisionAgent() { return notifier_; }

 private:
  Notifier notifier_;
};

}  // namespace hv
