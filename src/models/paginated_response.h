#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace hv {

/// One page of a paged list: the items keyed by id in display order, whether it is the
/// last page, how many pages there are, and which page was asked for.
template <typename T>
struct PaginatedResponse {
  /// The page's items by id, in display order; each id occurs once.
  QList<QPair<QString, T>> content;
  /// True only when the service said so with the JSON value true.
  bool last = false;
  int totalPages = 1;
  /// The page number that was asked for.
  int page = 0;

  [[nodiscard]] QList<T> items() const {
    QList<T> out;
    out.reserve(content.size());
    for (const auto& entry : content) out.push_back(entry.second);
    return out;
  }
  [[nodiscard]] const T* find(const QString& id) const {
    for (const auto& entry : content)
      if (entry.first == id) return &entry.second;
    return nullptr;
  }
};

}  // namespace hv
