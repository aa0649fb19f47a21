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
  response.results = wire::records<ProjectSearchResult>(object, "results");
  response.totalResults = json::integer(object, "totalResults");
  (void)json::optText(object, "query");
  return response;
}

}  // namespace hv
