#include "models/web_search_result.h"

#include "models/wire_values.h"

namespace hv {

SearchSource SearchSource::fromJson(const Json& map) {
  json::requireObject(map, "source");
  return SearchSource{json::text(map, "title"), json::text(map, "url"), json::text(map, "snippet")};
}

Json SearchSource::toJson() const {
  Json out = Json::object();
  out["title"] = json::toStd(title);
  out["url"] = json::toStd(url);
  out["snippet"] = json::toStd(snippet);
  return out;
}

WebSearchResult WebSearchResult::fromJson(const Json& map) {
  json::requireObject(map, "web search");
  WebSearchResult r;
  r.summary = json::text(map, "summary");
  r.sources = wire::records<SearchSource>(map, "sources");
  return r;
}

Json WebSearchResult::toJson() const {
  Json out = Json::object();
  out["summary"] = json::toStd(summary);
  out["sources"] = wire::recordArray(sources);
  return out;
}

}  // namespace hv
