#pragma once

#include "core/cubit.h"

#include <QString>

#include <memory>
#include <optional>

namespace hv {

/// The home screen's configuration; it has one value.
enum class HomeStateConfig { HOME };

/// The mutable home record: which project the window works in.
struct HomeRepository {
  HomeStateConfig config = HomeStateConfig::HOME;
  std::optional<QString> activeProjectId;
  std::optional<QString> activeProjectName;
};

/// The one state kind of HomeCubit: a reference to the shared record. It has no value
/// equality, so every emission reaches the listeners even when the record is unchanged.
struct SimpleHomeState {
  std::shared_ptr<HomeRepository> repository;
};

/// App-wide container of the project the window is working in. The chat reads the active
/// project from it whenever it builds a request; the history filters by it.
class HomeCubit : public Cubit<SimpleHomeState> {
  Q_OBJECT
 public:
  explicit HomeCubit(std::shared_ptr<HomeRepository> repository, QObject* parent = nullptr);

  [[nodiscard]] const HomeRepository& repository() const { return *state().repository; }

  /// Emits a new state over the repository (asynchronous in form only: it emits at once).
  void initHome() { reloadState(); }
  void setActiveProject(std::optional<QString> projectId, std::optional<QString> projectName);
  /// Back to the chat view.
  void chatWindow();
  /// Lets home listeners rebuild after an agent choice; the name is not stored.
  void selectAgent(const QString& agentName);
  void reloadState();
};

}  // namespace hv
