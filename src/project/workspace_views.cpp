#include "project/workspace_views.h"

#include "project/integrations_settings_section.h"
#include "project/project_cubit.h"
#include "project/project_settings_tab.h"

#include <QPointer>

namespace hv {

namespace {

const ProjectDetailLoaded* detailOf(ProjectCubit* projects, const QString& id) {
  if (!projects) return nullptr;
  const auto* l = std::get_if<ProjectDetailLoaded>(&projects->state());
  return l && l->project.projectId == id ? l : nullptr;
}

}  // namespace

WorkspaceSlotFactory projectSettingsTabView(ProjectIndexingCubit* indexing) {
  return [indexing = QPointer<ProjectIndexingCubit>(indexing)](const WorkspaceSlotContext& c,
                                                               QWidget* parent) -> QWidget* {
    const auto* loaded = detailOf(c.projects, c.projectId);
    ProjectSettingsTabArgs args{.projectId = c.projectId,
                                .projectName = loaded ? loaded->project.name : c.projectId,
                                .isDark = c.isDark,
                                .showIntegrations = !c.isHome,
                                .chatSessionId = c.isHome ? std::nullopt : c.chatSessionId,
                                .projects = c.projects,
                                .indexing = indexing.data()};
    // The tab owns the integrations container made for it, loaded at once.
    std::unique_ptr<IntegrationCubit> integrations;
    if (args.showIntegrations) {
      integrations = std::make_unique<IntegrationCubit>(c.projectId);
      integrations->loadAll();
      args.integrations = integrations.get();
    }
    auto* tab = new _ProjectSettingsTab(std::move(args), parent);
    if (integrations) integrations.release()->setParent(tab);
    return tab;
  };
}

}  // namespace hv
