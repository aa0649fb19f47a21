#pragma once

#include "core/cubit.h"

#include <QString>

#include <memory>
#include <optional>

namespace hv {

/// The home screen's configuration; it has one value.
enum class HomeStateConfig { HOME };

/// The home record: which project the window works in. An immutable value.
struct HomeRepository {
  HomeStateConfig config = HomeStateConfig::HOME;
  std::optional<QString> activeProjectId;
  std::optional<QString> activeProjectName;
  /// Moves each time something asks for the chat view, so the window switches back to it
  /// even when the configuration was HOME already.
  quint64 chatWindowRequests = 0;
  /// Moves with each agent choice, so home listeners rebuild (the name itself is kept
  /// by the agents list and the chat, not here).
  quint64 agentChoices = 0;

  bool operator==(const HomeRepository&) const = default;
};

/// The one state kind of HomeCubit: the current record. Equal records are equal states,
/// so publishing an unchanged record notifies nobody.
struct SimpleHomeState {
  std::shared_ptr<const HomeRepository> repository;

  bool operator==(const SimpleHomeState& other) const {
    return repository == other.repository || (repository && other.repository && *repository == *other.repository);
  }
};

/// App-wide container of the project the window is working in. The chat reads the active
/// project from it whenever it builds a request; the history filters by it.
class HomeCubit : public Cubit<SimpleHomeState> {
  Q_OBJECT
 public:
  explicit HomeCubit(std::shared_ptr<const HomeRepository> repository = {}, QObject* parent = nullptr);

  [[nodiscard]] const HomeRepository& repository() const { return *state().repository; }

  /// Nothing to load: the record is complete from the start.
  void initHome() {}
  void setActiveProject(std::optional<QString> projectId, std::optional<QString> projectName);
  /// Back to the chat view.
  void chatWindow();
  /// An agent was chosen: home listeners rebuild.
  void selectAgent(const QString& agentName);
  /// Back to no project: after sign-out the next account starts in the home.
  void reset();

 private:
  void publishRecord(HomeRepository next);
};

}  // namespace hv
