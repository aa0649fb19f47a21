#include "meetings/agent_group_models.h"

#include "models/wire_values.h"

#include <limits>
#include <stdexcept>

namespace hv {

namespace {

/// A loosely typed list of names: anything but a list reads as empty, elements of
/// any type become their text.
QStringList strList(const Json& obj, std::string_view key) {
  const auto it = obj.find(std::string(key));
  if (it == obj.end() || !it->is_array()) return {};
  QStringList out;
  out.reserve(static_cast<qsizetype>(it->size()));
  for (const Json& element : *it) out.push_back(wire::textOf(element));
  return out;
}

/// The wire time rule, forgiving: what does not read as a time is `now`.
QDateTime timeOr(const Json& obj, std::string_view key, const Clock& clock) {
  try {
    if (auto t = json::optTimestamp(obj, key); t && t->isValid()) return *t;
  } catch (const JsonFormatError&) {
  } catch (const std::out_of_range&) {
  }
  return clock.now();
}

int intOf(const Json& obj, std::string_view key, int fallback) {
  const std::int64_t v = json::integer(obj, key, fallback);
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    throw JsonFormatError("\"" + std::string(key) + "\": out of range");
  return static_cast<int>(v);
}

/// The records under `key`; null counts as absent, elements must be objects.
template <typename Record, typename Read>
QList<Record> objectsOf(const Json& obj, std::string_view key, Read read) {
  QList<Record> out;
  const Json* list = json::optArray(obj, key);
  if (!list) return out;
  for (const Json& element : *list) {
    json::requireObject(element, key);
    out.push_back(read(element));
  }
  return out;
}

}  // namespace

AgentGroup AgentGroup::fromJson(const Json& json) {
  json::requireObject(json, "group");
  AgentGroup g;
  g.groupId = json::text(json, "groupId");
  g.name = json::text(json, "name");
  g.description = json::optText(json, "description");
  g.memberAgentNames = strList(json, "memberAgentNames");
  g.synthesizerAgentName = json::optText(json, "synthesizerAgentName");
  g.discussionRounds = intOf(json, "discussionRounds", 2);
  g.autoTrigger = json::boolean(json, "autoTrigger", false);
  g.projectId = json::optText(json, "projectId");
  g.savedTopics = strList(json, "savedTopics");
  g.tags = strList(json, "tags");
  return g;
}

Json AgentGroup::toJson() const {
  Json out = Json::object();
  out["name"] = json::toStd(name);
  wire::putOptional(out, "description", description);
  out["memberAgentNames"] = wire::textArray(memberAgentNames);
  wire::putOptional(out, "synthesizerAgentName", synthesizerAgentName);
  out["discussionRounds"] = discussionRounds;
  out["autoTrigger"] = autoTrigger;
  wire::putOptional(out, "projectId", projectId);
  if (!savedTopics.isEmpty()) out["savedTopics"] = wire::textArray(savedTopics);
  if (!tags.isEmpty()) out["tags"] = wire::textArray(tags);
  return out;
}

BoardMessage BoardMessage::fromJson(const Json& json, const Clock& clock) {
  json::requireObject(json, "transcript");
  BoardMessage m;
  m.role = json::text(json, "role");
  m.roleLabel = json::text(json, "roleLabel");
  m.round = intOf(json, "round", 0);
  m.content = json::text(json, "content");
  m.timestamp = timeOr(json, "timestamp", clock);
  return m;
}

BoardArtifact BoardArtifact::fromJson(const Json& json) {
  json::requireObject(json, "artifacts");
  BoardArtifact a;
  a.artifactType = json::text(json, "artifactType", QStringLiteral("plan"));
  a.title = json::text(json, "title");
  a.priority = json::optText(json, "priority");
  return a;
}

BoardMeeting BoardMeeting::fromJson(const Json& json, const Clock& clock) {
  json::requireObject(json, "meeting");
  BoardMeeting m;
  m.meetingId = json::text(json, "meetingId");
  m.groupName = json::optText(json, "groupName");
  m.topic = json::optText(json, "topic");
  m.status = json::text(json, "status", QStringLiteral("running"));
  m.failureReason = json::optText(json, "failureReason");
  m.transcript =
      objectsOf<BoardMessage>(json, "transcript", [&clock](const Json& e) { return BoardMessage::fromJson(e, clock); });
  m.artifacts = objectsOf<BoardArtifact>(json, "artifacts", [](const Json& e) { return BoardArtifact::fromJson(e); });
  m.startedAt = timeOr(json, "startedAt", clock);
  return m;
}

int BoardMeeting::countOf(const QString& type) const {
  int n = 0;
  for (const BoardArtifact& a : artifacts)
    if (a.artifactType == type) ++n;
  return n;
}

QString BoardMeeting::artifactSummary() const {
  QStringList entries;
  const auto add = [&entries](int count, const char* word) {
    if (count <= 0) return;
    entries << QStringLiteral("%1 %2%3").arg(count).arg(QLatin1String(word)).arg(count == 1 ? "" : "s");
  };
  add(planCount(), "plan");
  add(taskCount(), "task");
  add(decisionCount(), "decision");
  add(noteCount(), "note");
  return entries.isEmpty() ? QStringLiteral("No artifacts") : entries.join(QStringLiteral(" · "));
}

}  // namespace hv
