#include "projects/home_cubit.h"

namespace hv {

HomeCubit::HomeCubit(std::shared_ptr<const HomeRepository> repository, QObject* parent)
    : Cubit(SimpleHomeState{repository ? std::move(repository) : std::make_shared<const HomeRepository>()}, parent) {}

void HomeCubit::publishRecord(HomeRepository next) {
  publish(SimpleHomeState{std::make_shared<const HomeRepository>(std::move(next))});
}

void HomeCubit::setActiveProject(std::optional<QString> projectId, std::optional<QString> projectName) {
  HomeRepository next = repository();
  next.activeProjectId = std::move(projectId);
  next.activeProjectName = std::move(projectName);
  publishRecord(std::move(next));
}

void HomeCubit::chatWindow() {
  HomeRepository next = repository();
  next.config = HomeStateConfig::HOME;
  ++next.chatWindowRequests;
  publishRecord(std::move(next));
}

void HomeCubit::selectAgent(const QString&) {
  HomeRepository next = repository();
  ++next.agentChoices;
  publishRecord(std::move(next));
}

void HomeCubit::reset() { publishRecord(HomeRepository{}); }

}  // namespace hv
