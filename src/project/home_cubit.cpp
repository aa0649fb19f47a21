#include "project/home_cubit.h"

namespace hv {

HomeCubit::HomeCubit(std::shared_ptr<HomeRepository> repository, QObject* parent)
    : Cubit(SimpleHomeState{repository ? std::move(repository) : std::make_shared<HomeRepository>()}, parent) {}

void HomeCubit::setActiveProject(std::optional<QString> projectId, std::optional<QString> projectName) {
  state().repository->activeProjectId = std::move(projectId);
  state().repository->activeProjectName = std::move(projectName);
  reloadState();
}

void HomeCubit::chatWindow() {
  state().repository->config = HomeStateConfig::HOME;
  reloadState();
}

void HomeCubit::selectAgent(const QString&) { reloadState(); }

void HomeCubit::reloadState() { publish(SimpleHomeState{state().repository}); }

}  // namespace hv
