#include "models/vision_models.h"

#include "models/project_models.h"
#include "models/wire_values.h"

namespace hv {

namespace {

using project_json::_list;
using project_json::_strList;
using project_json::skipText;
using wire::optEpochMillis;

// `_strings` of the vision records: `_strList` by another name.
QStringList _strings(const Json& obj, std::string_view key) { return _strList(obj, key); }

}  // namespace

namespace vision_json {

QString printed(const Json& value) {
  if (value.is_string()) return json::toQ(value.get_ref<const std::string&>());
  if (value.is_array()) {
    QStringList parts;
    for (const auto& element : value) parts << printed(element);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
  }
  if (value.is_object()) {
    QStringList parts;
    for (const auto& [name, member] : value.items()) parts << json::toQ(name) + QStringLiteral(": ") + printed(member);
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
  }
  return wire::textOf(value);
}

}  // namespace vision_json

ProjectVision ProjectVision::fromJson(const Json& o) {
  json::requireObject(o, "vision");
  ProjectVision v;
  v.visionStatement = json::optText(o, "visionStatement");
  v.problemStatement = json::optText(o, "problemStatement");
  v.targetUsers = _strings(o, "targetUsers");
  v.successMetrics = _strings(o, "successMetrics");
  v.constraints = _strings(o, "constraints");
  v.assumptions = _strings(o, "assumptions");
  skipText(o, {"projectId"});
  (void)json::optInteger(o, "version");
  (void)optEpochMillis(o, "updatedAt");
  (void)optEpochMillis(o, "createdAt");
  return v;
}

Json ProjectVision::toJson() const {
  Json out = Json::object();
  wire::putOptional(out, "visionStatement", visionStatement);
  wire::putOptional(out, "problemStatement", problemStatement);
  out["targetUsers"] = wire::textArray(targetUsers);
  out["successMetrics"] = wire::textArray(successMetrics);
  out["constraints"] = wire::textArray(constraints);
  out["assumptions"] = wire::textArray(assumptions);
  return out;
}

ScopeItem ScopeItem::fromJson(const Json& o) {
  json::requireObject(o, "scope item");
  return ScopeItem{json::optText(o, "id"), json::optText(o, "description"), json::optText(o, "category")};
}

Json ScopeItem::toJson() const {
  Json out = Json::object();
  wire::putOptional(out, "id", id);
  wire::putOptional(out, "description", description);
  wire::putOptional(out, "category", category);
  return out;
}

ProjectScope ProjectScope::fromJson(const Json& o) {
  json::requireObject(o, "scope");
  ProjectScope s;
  s.inScope = _list<ScopeItem>(o, "inScope");
  s.outOfScope = _list<ScopeItem>(o, "outOfScope");
  s.boundaries = _strings(o, "boundaries");
  s.openQuestions = _strings(o, "openQuestions");
  skipText(o, {"projectId"});
  (void)json::optInteger(o, "version");
  (void)optEpochMillis(o, "updatedAt");
  return s;
}

Json ProjectScope::toJson() const {
  return Json{{"inScope", wire::recordArray(inScope)},
              {"outOfScope", wire::recordArray(outOfScope)},
              {"boundaries", wire::textArray(boundaries)},
              {"openQuestions", wire::textArray(openQuestions)}};
}

ProjectTechStack ProjectTechStack::fromJson(const Json& o) {
  json::requireObject(o, "tech stack");
  ProjectTechStack t;
  // The stack arrives as JSON inside a text; anything unreadable leaves the map empty.
  if (const auto it = o.find("techStackJson");
      it != o.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) {
    const auto decoded = json::tryParse(QByteArray::fromStdString(it->get<std::string>()));
    if (decoded && decoded->is_object())
      for (const auto& [name, value] : decoded->items())
        t.stack.emplace_back(json::toQ(name), vision_json::printed(value));
  }
  t.summary = json::optText(o, "summary");
  if (const auto it = o.find("frozenAt"); it != o.end() && !it->is_null()) t.frozen = true;
  skipText(o, {"projectId"});
  (void)json::optInteger(o, "version");
  (void)optEpochMillis(o, "updatedAt");
  return t;
}

ChecklistItem ChecklistItem::fromJson(const Json& o) {
  json::requireObject(o, "checklist item");
  ChecklistItem c;
  c.id = json::optText(o, "id");
  c.text = json::optText(o, "text");
  c.done = json::boolean(o, "done");
  c.completedAt = optEpochMillis(o, "completedAt");
  return c;
}

Json ChecklistItem::toJson() const {
  Json out = Json::object();
  wire::putOptional(out, "id", id);
  wire::putOptional(out, "text", text);
  out["done"] = done;
  return out;
}

ChecklistItem ChecklistItem::copyWithDone(bool value) const {
  ChecklistItem copy = *this;
  copy.done = value;
  return copy;
}

ProjectMilestone ProjectMilestone::fromJson(const Json& o) {
  json::requireObject(o, "milestone");
  ProjectMilestone m;
  m.milestoneId = json::text(o, "milestoneId");
  m.projectId = json::optText(o, "projectId");
  m.title = json::optText(o, "title");
  m.description = json::optText(o, "description");
  m.status = json::optText(o, "status");
  m.priority = json::optText(o, "priority");
  m.targetDate = optEpochMillis(o, "targetDate");
  m.completedAt = optEpochMillis(o, "completedAt");
  m.checklistItems = _list<ChecklistItem>(o, "checklistItems");
  m.updatedAt = optEpochMillis(o, "updatedAt");
  m.createdAt = optEpochMillis(o, "createdAt");
  m.weight = json::optInteger(o, "weight");
  m.frozenAt = optEpochMillis(o, "frozenAt");
  m.acceptanceCriteria = _strings(o, "acceptanceCriteria");
  m.dependsOn = _strings(o, "dependsOn");
  m.sortOrder = json::optInteger(o, "sortOrder");
  return m;
}

ProjectMilestone ProjectMilestone::copyWith(QList<ChecklistItem> items) const {
  ProjectMilestone copy = *this;
  copy.checklistItems = std::move(items);
  return copy;
}

BrainstormSession BrainstormSession::fromJson(const Json& o) {
  json::requireObject(o, "brainstorm");
  BrainstormSession b;
  b.brainstormId = json::text(o, "brainstormId");
  b.topic = json::optText(o, "topic");
  b.summary = json::optText(o, "summary");
  b.createdAt = optEpochMillis(o, "createdAt");
  skipText(o, {"projectId", "status"});
  project_json::skipTextList(o, {"insights", "keyDecisions"});
  return b;
}

}  // namespace hv
