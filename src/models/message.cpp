#include "models/message.h"

#include "models/chat_timestamp.h"

namespace hv {

namespace {
// "key", else "fallbackKey", as text; the empty text when both are absent or null.
QString textFormOf(const Json& map, const char* key, const char* fallbackKey = nullptr) {
  auto it = map.find(key);
  if ((it == map.end() || it->is_null()) && fallbackKey) it = map.find(fallbackKey);
  if (it == map.end()) return {};
  return chat_time::textForm(*it);
}
}  // namespace

Message Message::fromJson(const Json& map) {
  json::requireObject(map, "message");
  Message m;
  m.id = textFormOf(map, "id", "messageId");
  m.senderId = textFormOf(map, "senderId");
  m.sessionId = textFormOf(map, "sessionId", "chatId");
  m.content = json::text(map, "content");
  m.timestamp = chat_time::read(map, "timestamp", "Invalid timestamp format");
  m.isRead = json::boolean(map, "isRead", false);
  m.messageType = json::text(map, "messageType", QStringLiteral("text"));
  return m;
}

Json Message::toJson() const {
  Json out = Json::object();
  out["id"] = json::toStd(id);
  out["senderId"] = json::toStd(senderId);
  out["sessionId"] = sessionId ? Json(json::toStd(*sessionId)) : Json(nullptr);
  out["content"] = json::toStd(content);
  out["timestamp"] = json::toStd(chat_time::toIso(timestamp));
  out["isRead"] = isRead;
  out["messageType"] = json::toStd(messageType);
  return out;
}

}  // namespace hv
