#pragma once

#include "core/cubit.h"
#include "models/tag_models.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <variant>

namespace hv {

// The states of the tag cloud. No equality on purpose: every load is published.

/// Created; nothing asked yet.
struct TagsInitial {};
/// The cloud is being fetched.
struct TagsLoading {};
/// The tags, most used first as the service returns them.
struct TagsLoaded {
  QList<TagSummary> tags;
};
/// The fetch failed; `message` is the error's text.
struct TagsError {
  QString message;
};

using TagsState = std::variant<TagsInitial, TagsLoading, TagsLoaded, TagsError>;

/// The user's tag cloud over TagsApi. A small container until the notes, skills and
/// tags screens bring their own; the groups tab shows it under its grid.
class TagsCubit : public Cubit<TagsState> {
  Q_OBJECT
 public:
  using Fetch = std::function<QCoro::Task<QList<TagSummary>>()>;

  /// `fetch` is TagsApi::getTagCloud unless a test gives its own.
  explicit TagsCubit(Fetch fetch = {}, QObject* parent = nullptr);

  /// Loading, then the tags or the error. Only the latest load's answer applies;
  /// nothing happens once the container is closed.
  QCoro::Task<void> load();

 private:
  Fetch fetch_;
  quint64 generation_ = 0;
};

}  // namespace hv
