#include "models/project_search_result.h"

#include "models/wire_values.h"

namespace hv {

ProjectSearchResult ProjectSearchResult::fromJson(const Json& object) {
  json::requireObject(object, "search result");
  ProjectSearchResult hit;
  hit.type = json::text(object, "type");
  hit.title = json::text(object, "title");
  hit.preview = json::optText(object, "preview");
  hit.createdAt = wire::optEpochMillis(object, "createdAt");
  for (const char* key : {"id", "sourceType", "sourceId", "sourceTitle"}) (void)json::optText(object, key);
  (void)wire::anyTextList(object, "tags");
  return hit;
}

ProjectSearchResponse ProjectSearchResponse::fromJson(const Json& object) {
  json::requireObject(object, "search reply");
  ProjectSearchResponse response;
  if (const Json* list = json::optArray(object, "results")) {
    response.results.reserve(static_cast<qsizetype>(list->size()));
    for (const auto& element : *list) response.results.push_back(ProjectSearchResult::fromJson(element));
  }
  response.totalResults = json::integer(object, "totalResults");
  (void)json::optText(object, "query");
  return response;
}

}  // namespace hv
