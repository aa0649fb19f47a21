#include "services/vision_chat_callback_server.h"

namespace hv {

VisionChatCallbackServer& VisionChatCallbackServer::instance() {
  static VisionChatCallbackServer server;
  return server;
}

void VisionChatCallbackServer::notify() {
  QMetaObject::invokeMethod(
      &notifier_, [n = &notifier_] { n->notify(); }, Qt::QueuedConnection);
}

}  // namespace hv
