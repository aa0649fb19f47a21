#include "courses/tovrin_models.h"

#include "models/wire_values.h"

namespace hv {

namespace {

/// The value under `key` as text: text as itself, other values in their JSON form;
/// missing or null gives none.
std::optional<QString> textAt(const Json& obj, const char* key) {
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return std::nullopt;
  return wire::textOf(*it);
}

/// An object of text values (null as ""); anything but an object gives an empty map.
OrderedTextMap textMapAt(const Json& obj, const char* key) {
  OrderedTextMap out;
  const auto it = obj.find(key);
  if (it == obj.end() || !it->is_object()) return out;
  for (auto entry = it->begin(); entry != it->end(); ++entry) {
    out.append({json::toQ(entry.key()), entry.value().is_null() ? QString() : wire::textOf(entry.value())});
  }
  return out;
}

QList<QMap<QString, QString>> sourcesOf(const Json& obj) {
  QList<QMap<QString, QString>> out;
  const auto research = obj.find("research");
  if (research == obj.end() || !research->is_object()) return out;
  const auto sources = research->find("sources");
  if (sources == research->end() || !sources->is_array()) return out;
  for (const Json& source : *sources) {
    if (!source.is_object()) continue;
    QMap<QString, QString> entry;
    for (const char* key : {"title", "url", "snippet"})
      entry.insert(QString::fromLatin1(key), textAt(source, key).value_or(QString()));
    out.append(entry);
  }
  return out;
}

}  // namespace

std::optional<QString> valueOf(const OrderedTextMap& map, const QString& key) {
  for (const auto& [k, v] : map)
    if (k == key) return v;
  return std::nullopt;
}

TovrinTopic TovrinTopic::fromJson(const Json& json) {
  json::requireObject(json, "topic");
  TovrinTopic t;
  t.topicId = textAt(json, "topicId").value_or(QString());
  t.courseId = textAt(json, "courseId");
  t.slug = textAt(json, "slug");
  t.title = textAt(json, "title").value_or(QStringLiteral("Untitled topic"));
  t.description = textAt(json, "description");
  t.status = textAt(json, "status");
  t.facets = textMapAt(json, "facets");
  t.toolExamples = textMapAt(json, "toolExamples");
  t.facetKeys = wire::anyTextList(json, "facetKeys");
  if (t.facetKeys.isEmpty())
    for (const auto& [key, value] : t.facets) t.facetKeys.append(key);
  t.sources = sourcesOf(json);
  if (const auto it = json.find("updatedAt"); it != json.end() && it->is_number_integer()) {
    t.updatedAt = it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)
                      ? std::nullopt
                      : std::optional<qint64>(it->get<std::int64_t>());
  }
  return t;
}

bool TovrinTopic::isComplete() const {
  return status && (*status == QLatin1String("complete") || *status == QLatin1String("partial"));
}

TovrinCourse TovrinCourse::fromJson(const Json& json) {
  json::requireObject(json, "course");
  TovrinCourse c;
  c.courseId = textAt(json, "courseId").value_or(QString());
  c.projectId = textAt(json, "projectId");
  c.title = textAt(json, "title").value_or(QStringLiteral("Untitled course"));
  c.summary = textAt(json, "summary");
  c.outlineYaml = textAt(json, "outlineYaml");
  return c;
}

}  // namespace hv
