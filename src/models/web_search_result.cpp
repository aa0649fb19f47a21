#include "models/web_search_result.h"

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
  if (const Json* sources = json::optArray(map, "sources")) {
    r.sources.reserve(static_cast<qsizetype>(sources->size()));
    for (const Json& s : *sources) r.sources.push_back(SearchSource::fromJson(s));
  }
  return r;
}

Json WebSearchResult::toJson() const {
  Json list = Json::array();
  for (const auto& s : sources) list.push_back(s.toJson());
  Json out = Json::object();
  out["summary"] = json::toStd(summary);
  out["sources"] = std::move(list);
  return out;
}

}  // namespace hv
