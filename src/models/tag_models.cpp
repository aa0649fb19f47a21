#include "models/tag_models.h"

#include "models/wire_values.h"

#include <limits>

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

int intOf(const Json& obj, std::string_view key, int fallback) {
  const std::int64_t v = json::integer(obj, key, fallback);
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    throw JsonFormatError("\"" + std::string(key) + "\": out of range");
  return static_cast<int>(v);
}

}  // namespace

TagSummary TagSummary::fromJson(const Json& json) {
  json::requireObject(json, "tag");
  TagSummary t;
  t.name = json::text(json, "name");
  t.count = intOf(json, "count", 0);
  t.entityTypes = strList(json, "entityTypes");
  return t;
}

TagEntry TagEntry::fromJson(const Json& json) {
  json::requireObject(json, "tag entry");
  TagEntry e;
  e.entityId = json::text(json, "entityId");
  e.entityLabel = json::optText(json, "entityLabel");
  // Not kept, but a present value must be whole milliseconds.
  (void)wire::optEpochMillis(json, "createdAt");
  return e;
}

}  // namespace hv
