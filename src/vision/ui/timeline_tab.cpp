#include "vision/ui/timeline_tab.h"

#include "autopilot/ui/ceo_loop_start_banner.h"
#include "projects/project_cubit.h"
#include "vision/ui/timeline_overview.h"

#include <QVBoxLayout>

namespace hv {

_TimelineTab::_TimelineTab(QString projectId, bool isDark, ProjectCubit* projects, std::function<void()> onOpenPlans,
                           QWidget* parent)
    : QWidget(parent), projectId_(std::move(projectId)), projects_(projects) {
  setAccessibleName(tr("Timeline"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  banner_ = new _CeoLoopStartBanner(projectId_, isDark, projects, this);
  banner_->hide();
  overview_ = new TimelineOverview(projectId_, {}, {}, isDark, std::move(onOpenPlans), this);
  column->addWidget(banner_);
  column->addWidget(overview_, 1);
  if (projects_) connect(projects_, &CubitBase::changed, this, &_TimelineTab::render);
  render();
}

void _TimelineTab::render() {
  if (!projects_) return;
  const auto* loaded = std::get_if<ProjectDetailLoaded>(&projects_->state());
  if (!loaded || loaded->project.projectId != projectId_) return;
  banner_->setVisible(_CeoLoopStartBanner::shownFor(*loaded));
  overview_->setContent(loaded->logs, loaded->plans);
}

bool _TimelineTab::showsBanner() const { return !banner_->isHidden(); }

}  // namespace hv
