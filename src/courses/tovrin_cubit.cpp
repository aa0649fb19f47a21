#include "courses/tovrin_cubit.h"

#include "core/error_text.h"
#include "core/log.h"
#include "courses/tovrin_api.h"

#include <QPointer>

namespace hv {

namespace {

QCoro::Task<TovrinCubit::Lists> fetchFromService(QString projectId) {
  TovrinCubit::Lists lists;
  lists.courses = co_await TovrinApi::listCourses(projectId);
  lists.topics = co_await TovrinApi::listTopics(projectId);
  co_return lists;
}

}  // namespace

QList<TovrinTopic> TovrinLoaded::standaloneTopics() const {
  QList<TovrinTopic> out;
  for (const TovrinTopic& t : topics)
    if (!t.courseId || t.courseId->isEmpty()) out << t;
  return out;
}

TovrinCubit::TovrinCubit(QString projectId, Fetch fetch, QObject* parent)
    : Cubit(TovrinInitial{}, parent), projectId_(std::move(projectId)), fetch_(std::move(fetch)) {
  if (!fetch_) fetch_ = fetchFromService;
}

QCoro::Task<void> TovrinCubit::load() {
  if (!std::holds_alternative<TovrinLoaded>(state())) publish(TovrinLoading{});
  co_await _fetch();
}

QCoro::Task<void> TovrinCubit::_fetch() {
  QPointer<TovrinCubit> self(this);
  const Fetch fetch = fetch_;
  const QString projectId = projectId_;
  try {
    Lists lists = co_await fetch(projectId);
    if (!self) co_return;
    publish(TovrinLoaded{std::move(lists.courses), std::move(lists.topics)});
  } catch (...) {
    const QString text = errorText(std::current_exception());
    hvLog("TovrinCubit") << "refresh failed:" << text;
    if (!self || std::holds_alternative<TovrinLoaded>(self->state())) co_return;
    self->publish(TovrinError{text});
  }
}

}  // namespace hv
