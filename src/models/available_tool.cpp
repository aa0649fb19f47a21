#include "models/available_tool.h"

namespace hv {

AvailableTool AvailableTool::fromJson(const Json& map) {
  json::requireObject(map, "tool");
  AvailableTool t;
  t.key = json::text(map, "key");
  t.displayName = json::text(map, "displayName");
  t.description = json::text(map, "description");
  t.category = json::text(map, "category");
  t.available = json::boolean(map, "available", false);
  return t;
}

}  // namespace hv
