#include "notes/tags_cubit.h"

#include "api/tags_api.h"
#include "core/error_text.h"
#include "core/log.h"

#include <QPointer>

namespace hv {

TagsCubit::TagsCubit(Fetch fetch, QObject* parent)
    : Cubit<TagsState>(TagsInitial{}, parent), fetch_(fetch ? std::move(fetch) : Fetch(&TagsApi::getTagCloud)) {}

QCoro::Task<void> TagsCubit::load() {
  if (isClosed()) co_return;
  const quint64 generation = ++generation_;
  QPointer<TagsCubit> self(this);
  publish(TagsLoading{});
  Fetch fetch = fetch_;
  try {
    QList<TagSummary> tags = co_await fetch();
    if (!self || self->isClosed() || self->generation_ != generation) co_return;
    self->publish(TagsLoaded{std::move(tags)});
  } catch (...) {
    const QString message = errorText(std::current_exception());
    if (!self || self->isClosed() || self->generation_ != generation) co_return;
    hvWarn("TagsCubit") << "loading the tag cloud failed: " << message;
    self->publish(TagsError{message});
  }
}

}  // namespace hv
