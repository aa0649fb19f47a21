#include "notes/tags_cubit.h"

#include "api/tags_api.h"
#include "api/vi_ro_zedi.h"
#include "core/error_text.h"
#include "core/log.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace hv {

namespace {
constexpr const char* kTagsCubitProperty = "hvTagsCubit";
}  // namespace

TagsCubit::TagsCubit(Fetch fetch, FetchByTag fetchByTag, QObject* parent)
    : Cubit<TagsState>(TagsInitial{}, parent),
      overBackend_(!fetch),
      fetch_(fetch ? std::move(fetch) : Fetch(&TagsApi::getTagCloud)),
      fetchByTag_(fetchByTag ? std::move(fetchByTag) : FetchByTag(&TagsApi::getByTag)) {}

QCoro::Task<void> TagsCubit::load() {
  if (isClosed()) co_return;
  QPointer<TagsCubit> self(this);
  if (overBackend_ && !ViRoZedi::currentToken()) {
    ViRoZedi::onceTokenReady([self] {
      if (self && !self->isClosed()) QCoro::connect(self->load(), self.data(), [] {});
    });
    co_return;
  }
  const quint64 generation = ++generation_;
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

QCoro::Task<std::optional<TagContents>> TagsCubit::getByTag(QString name) {
  FetchByTag fetch = fetchByTag_;
  try {
    QCoro::Task<TagContents> call = fetch(std::move(name));
    TagContents contents = co_await std::move(call);
    co_return std::optional<TagContents>(std::move(contents));
  } catch (...) {
    hvWarn("TagsCubit") << "getByTag failed: " << errorText(std::current_exception());
    co_return std::nullopt;
  }
}

void TagsCubit::provide(QWidget* host, TagsCubit* cubit) {
  if (host) host->setProperty(kTagsCubitProperty, QVariant::fromValue<QObject*>(cubit));
}

TagsCubit* TagsCubit::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant v = w->property(kTagsCubitProperty);
    if (v.isValid())
      if (auto* cubit = qobject_cast<TagsCubit*>(v.value<QObject*>())) return cubit;
  }
  return nullptr;
}

}  // namespace hv
