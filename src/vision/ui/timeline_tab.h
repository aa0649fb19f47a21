#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace hv {

class ProjectCubit;
class TimelineOverview;
class _CeoLoopStartBanner;

/// The timeline tab: the autopilot start banner while the project's autopilot is idle
/// (never for the home project), over the project timeline. Follows the project
/// container's details of this project; other states keep the last view.
class _TimelineTab : public QWidget {
  Q_OBJECT
 public:
  /// `onOpenPlans` switches the panel to its plans tab (empty for the home project).
  _TimelineTab(QString projectId, bool isDark, ProjectCubit* projects, std::function<void()> onOpenPlans,
               QWidget* parent = nullptr);

  [[nodiscard]] _CeoLoopStartBanner* banner() const { return banner_; }
  [[nodiscard]] bool showsBanner() const;
  [[nodiscard]] TimelineOverview* overview() const { return overview_; }

 private:
  void render();

  QString projectId_;
  QPointer<ProjectCubit> projects_;
  _CeoLoopStartBanner* banner_;
  TimelineOverview* overview_;
};

}  // namespace hv
