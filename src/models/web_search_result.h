#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

namespace hv {

/// One source of a web search.
struct SearchSource {
  QString title;
  QString url;
  QString snippet;

  /// "title", "url" and "snippet", each text or absent.
  [[nodiscard]] static SearchSource fromJson(const Json& map);
  [[nodiscard]] Json toJson() const;

  bool operator==(const SearchSource&) const = default;
};

/// A web-search block of an answer: a summary and its sources.
struct WebSearchResult {
  QString summary;
  QList<SearchSource> sources;

  /// "summary" (text or absent) and "sources" (a list of objects, or absent); a wrong
  /// type anywhere throws JsonFormatError.
  [[nodiscard]] static WebSearchResult fromJson(const Json& map);
  [[nodiscard]] Json toJson() const;

  bool operator==(const WebSearchResult&) const = default;
};

}  // namespace hv
