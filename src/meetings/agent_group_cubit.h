#pragma once

#include "core/cubit.h"
#include "meetings/agent_group_api.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

namespace hv {

// The states of the group container. No equality on purpose: every emit is published.

/// Created; nothing asked yet.
struct AgentGroupInitial {};
/// A load is in flight.
struct AgentGroupLoading {};
/// The current groups, newest creations first, otherwise in the service's order.
struct AgentGroupLoaded {
  QList<AgentGroup> groups;
};
/// The load failed; `message` is the error's text.
struct AgentGroupError {
  QString message;
};

using AgentGroupState = std::variant<AgentGroupInitial, AgentGroupLoading, AgentGroupLoaded, AgentGroupError>;

/// The operations of the service the container calls; the real client unless a test
/// gives its own.
struct AgentGroupBackend {
  std::function<QCoro::Task<QList<AgentGroup>>(std::optional<QString>)> listGroups;
  std::function<QCoro::Task<AgentGroup>(AgentGroupCreate)> createGroup;
  std::function<QCoro::Task<AgentGroup>(QString, AgentGroupUpdate)> updateGroup;
  std::function<QCoro::Task<void>(QString)> deleteGroup;
};

/// The agent groups of one open project. Every change goes to the service first; the
/// list is then patched locally without a reload, except that a create or update that
/// lands while no list is loaded reloads it, so the new group never shows as the whole
/// list. Failures of create, update and delete are returned as none/false and only
/// turn a running first load into an error.
class AgentGroupCubit : public Cubit<AgentGroupState> {
  Q_OBJECT
 public:
  explicit AgentGroupCubit(AgentGroupBackend backend = {}, QObject* parent = nullptr);

  /// Without a project id the service lists all the user's groups.
  QCoro::Task<void> loadGroups(std::optional<QString> projectId = std::nullopt);
  QCoro::Task<std::optional<AgentGroup>> createGroup(AgentGroupCreate request);
  QCoro::Task<std::optional<AgentGroup>> updateGroup(QString groupId, AgentGroupUpdate request);
  QCoro::Task<bool> deleteGroup(QString groupId);

  /// The groups of a loaded state; empty in every other state.
  [[nodiscard]] QList<AgentGroup> currentGroups() const;

 private:
  void emitError(const QString& message);
  /// A create or update landed while no list was shown: fetch the real one.
  void reloadIfNotLoaded(bool wasLoaded);

  AgentGroupBackend backend_;
  /// The project of the last load, once one was asked.
  std::optional<std::optional<QString>> lastLoad_;
  /// Raised by every load; only the latest load's answer applies.
  std::uint64_t loadGeneration_ = 0;
};

}  // namespace hv
