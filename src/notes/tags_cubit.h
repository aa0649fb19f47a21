#pragma once

#include "core/cubit.h"
#include "models/tag_models.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

class QWidget;

namespace hv {

// The states of the tag cloud. No equality on purpose: every load is published.

/// Created; nothing asked yet (also while the first load waits for the sign-in token).
struct TagsInitial {};
/// The cloud is being fetched.
struct TagsLoading {};
/// The tags, most used first as the service returns them.
struct TagsLoaded {
  QList<TagSummary> tags;
};
/// The fetch failed; `message` is the error's text (for the log; the cloud shows nothing).
struct TagsError {
  QString message;
};

using TagsState = std::variant<TagsInitial, TagsLoading, TagsLoaded, TagsError>;

/// What carries one tag: entity type -> its entries, in the order the service sent them.
using TagContents = std::vector<std::pair<QString, QList<TagEntry>>>;

/// The user's tag cloud over TagsApi, and what carries a tag for the tag explorer. The
/// groups tab makes one and shows its cloud under the grid.
class TagsCubit : public Cubit<TagsState> {
  Q_OBJECT
 public:
  using Fetch = std::function<QCoro::Task<QList<TagSummary>>()>;
  using FetchByTag = std::function<QCoro::Task<TagContents>(QString name)>;

  /// `fetch` and `fetchByTag` are TagsApi's unless a test gives its own.
  explicit TagsCubit(Fetch fetch = {}, FetchByTag fetchByTag = {}, QObject* parent = nullptr);

  /// Loading, then the tags or the error. Over the backend client, a load made before
  /// the first sign-in waits for the token. Only the latest load's answer applies; nothing happens once closed.
  QCoro::Task<void> load();

  /// What carries `name`; none on any failure. Does not change the state.
  QCoro::Task<std::optional<TagContents>> getByTag(QString name);

  /// Makes `cubit` the container that tags pressed inside `host` open their explorer with.
  static void provide(QWidget* host, TagsCubit* cubit);
  /// The container provided nearest above `widget`, none when there is none.
  [[nodiscard]] static TagsCubit* of(const QWidget* widget);

 private:
  bool overBackend_;
  Fetch fetch_;
  FetchByTag fetchByTag_;
  quint64 generation_ = 0;
};

}  // namespace hv
