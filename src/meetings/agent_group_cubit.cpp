#include "meetings/agent_group_cubit.h"

#include "core/error_text.h"
#include "core/log.h"

#include <QPointer>

namespace hv {

AgentGroupCubit::AgentGroupCubit(AgentGroupBackend backend, QObject* parent)
    : Cubit<AgentGroupState>(AgentGroupInitial{}, parent), backend_(std::move(backend)) {
  if (!backend_.listGroups) backend_.listGroups = &AgentGroupApi::listGroups;
  if (!backend_.createGroup) backend_.createGroup = &AgentGroupApi::createGroup;
  if (!backend_.updateGroup) backend_.updateGroup = &AgentGroupApi::updateGroup;
  if (!backend_.deleteGroup) backend_.deleteGroup = &AgentGroupApi::deleteGroup;
}

QList<AgentGroup> AgentGroupCubit::currentGroups() const {
  if (const auto* loaded = std::get_if<AgentGroupLoaded>(&state())) return loaded->groups;
  return {};
}

void AgentGroupCubit::emitError(const QString& message) {
  // A loaded list stays on screen; only a load in flight turns into the error.
  if (std::holds_alternative<AgentGroupLoading>(state())) publish(AgentGroupError{message});
}

void AgentGroupCubit::reloadIfNotLoaded(bool wasLoaded) {
  if (wasLoaded || !lastLoad_ || isClosed()) return;
  auto reload = loadGroups(*lastLoad_);  // its outcome arrives as a state
}

QCoro::Task<void> AgentGroupCubit::loadGroups(std::optional<QString> projectId) {
  lastLoad_ = projectId;
  const std::uint64_t generation = ++loadGeneration_;
  publish(AgentGroupLoading{});
  QPointer<AgentGroupCubit> self(this);
  const auto list = backend_.listGroups;
  QList<AgentGroup> groups;
  std::exception_ptr error;
  try {
    groups = co_await list(projectId);
  } catch (...) {
    error = std::current_exception();
  }
  if (!self || isClosed() || generation != loadGeneration_) co_return;
  if (error) {
    hvWarn("AgentGroupCubit") << "loading groups failed: " << errorText(error);
    publish(AgentGroupError{errorText(error)});
    co_return;
  }
  publish(AgentGroupLoaded{std::move(groups)});
}

QCoro::Task<std::optional<AgentGroup>> AgentGroupCubit::createGroup(AgentGroupCreate request) {
  QPointer<AgentGroupCubit> self(this);
  const auto create = backend_.createGroup;
  std::optional<AgentGroup> created;
  std::exception_ptr error;
  try {
    created = co_await create(std::move(request));
  } catch (...) {
    error = std::current_exception();
  }
  if (!self || isClosed()) co_return created;
  if (error) {
    emitError(errorText(error));
    co_return std::nullopt;
  }
  const bool wasLoaded = std::holds_alternative<AgentGroupLoaded>(state());
  QList<AgentGroup> groups = currentGroups();
  groups.prepend(*created);
  publish(AgentGroupLoaded{std::move(groups)});
  reloadIfNotLoaded(wasLoaded);
  co_return created;
}

QCoro::Task<std::optional<AgentGroup>> AgentGroupCubit::updateGroup(QString groupId, AgentGroupUpdate request) {
  QPointer<AgentGroupCubit> self(this);
  const auto update = backend_.updateGroup;
  std::optional<AgentGroup> updated;
  std::exception_ptr error;
  try {
    updated = co_await update(std::move(groupId), std::move(request));
  } catch (...) {
    error = std::current_exception();
  }
  if (!self || isClosed()) co_return updated;
  if (error) {
    emitError(errorText(error));
    co_return std::nullopt;
  }
  const bool wasLoaded = std::holds_alternative<AgentGroupLoaded>(state());
  QList<AgentGroup> groups = currentGroups();
  for (AgentGroup& g : groups)
    if (g.groupId == updated->groupId) g = *updated;
  publish(AgentGroupLoaded{std::move(groups)});
  reloadIfNotLoaded(wasLoaded);
  co_return updated;
}

QCoro::Task<bool> AgentGroupCubit::deleteGroup(QString groupId) {
  QPointer<AgentGroupCubit> self(this);
  const auto remove = backend_.deleteGroup;
  std::exception_ptr error;
  try {
    co_await remove(groupId);
  } catch (...) {
    error = std::current_exception();
  }
  if (!self || isClosed()) co_return !error;
  if (error) {
    emitError(errorText(error));
    co_return false;
  }
  QList<AgentGroup> groups = currentGroups();
  groups.removeIf([&groupId](const AgentGroup& g) { return g.groupId == groupId; });
  publish(AgentGroupLoaded{std::move(groups)});
  co_return true;
}

}  // namespace hv
