#include "models/chat_session.h"

#include "models/chat_timestamp.h"

namespace hv {

namespace {
constexpr const char* kWrongDateType = "Invalid date format";

// An integer as it is; anything else read from its text form as a decimal integer
// (so "12" counts, while 3.0, "twelve" and an absent key give none).
std::optional<std::int64_t> lenientInteger(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return std::nullopt;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number_unsigned()) {
    const auto u = it->get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(u);
    return std::nullopt;
  }
  const QString s = chat_time::textForm(*it).trimmed();
  bool ok = false;
  const qlonglong value = s.toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}
}  // namespace

ChatSession ChatSession::fromJson(const Json& map) {
  json::requireObject(map, "session");
  ChatSession s;
  s.title = json::text(map, "title", QStringLiteral("New Chat"));
  auto idIt = map.find("id");
  if (idIt == map.end() || idIt->is_null()) idIt = map.find("chatId");
  s.id = idIt == map.end() ? QString() : chat_time::textForm(*idIt);
  const auto userIt = map.find("userId");
  s.userId = userIt == map.end() ? QString() : chat_time::textForm(*userIt);
  s.startTime = chat_time::read(map, "startTime", kWrongDateType);
  s.endTime = chat_time::readOptional(map, "endTime", kWrongDateType);
  s.numTurns = lenientInteger(map, "numTurns");
  s.agentName = json::optText(map, "agentName");
  s.projectId = json::optText(map, "projectId");
  return s;
}

Json ChatSession::toJson() const {
  Json out = Json::object();
  out["title"] = json::toStd(title);
  out["id"] = json::toStd(id);
  out["userId"] = json::toStd(userId);
  out["startTime"] = json::toStd(chat_time::toIso(startTime));
  out["endTime"] = endTime ? Json(json::toStd(chat_time::toIso(*endTime))) : Json(nullptr);
  out["numTurns"] = numTurns ? Json(*numTurns) : Json(nullptr);
  if (agentName) out["agentName"] = json::toStd(*agentName);
  if (projectId) out["projectId"] = json::toStd(*projectId);
  return out;
}

}  // namespace hv
