#pragma once

#include "autopilot/ceo_loop_rules.h"
#include "models/project_models.h"
#include "platform/clock.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace hv {

class CeoApprovalBanner;
class CeoLoopActions;
class ProgressRing;
class ProjectCubit;
class _CeoStatusView;

/// How the panel is placed.
struct AutopilotPanelOptions {
  /// The clock of the refresh timer; the system clock when none.
  Clock* clock = nullptr;
  /// The host already refreshes the project detail while the loop runs or awaits
  /// approval (the workspace's 5-second poll): the panel's own timer then only covers
  /// idle and blocked.
  bool hostPollsActiveLoop = false;
};

/// The status-driven panel of a project's CEO loop. It follows the project container:
/// a spinner until the project's detail is loaded, then the view of the loop's status
/// (idle, running or executing, awaiting approval under its banner, completed, failed,
/// blocked). It refreshes the detail on a timer whose interval follows the status
/// (ceoRefreshIntervalMs), keeping the timer's phase while the interval stays and
/// stopping it with the panel. Every action of its views goes through the container.
class AutopilotPanel : public QWidget {
  Q_OBJECT
 public:
  AutopilotPanel(Project project, QList<ProgressLog> logs, bool isDark, ProjectCubit* projects,
                 QWidget* parent = nullptr, AutopilotPanelOptions options = {});
  ~AutopilotPanel() override;

  /// The view shown; none while the spinner shows.
  [[nodiscard]] std::optional<CeoLoopView> shownView() const { return shown_; }
  [[nodiscard]] _CeoStatusView* view() const { return view_; }
  /// The approval banner while an iteration awaits approval, else none.
  [[nodiscard]] CeoApprovalBanner* banner() const { return banner_; }
  [[nodiscard]] CeoLoopActions* actions() const { return actions_; }
  /// The refresh timer's interval; none while it does not run.
  [[nodiscard]] std::optional<qint64> refreshIntervalMs() const { return interval_; }

 signals:
  /// A snack-bar message was shown.
  void messageShown(const QString& text);
  /// The "Project Not Ready" dialog opened with these issues.
  void notReadyShown(const QStringList& issues);

 private:
  void render();
  void syncTimer(const std::optional<AutopilotState>& autopilot);
  void showMessage(const QString& text, bool failure);
  [[nodiscard]] bool holdsFocus(const QWidget* widget) const;

  Project project_;
  QList<ProgressLog> logs_;
  bool isDark_;
  QPointer<ProjectCubit> projects_;
  AutopilotPanelOptions options_;
  Clock* clock_;
  CeoLoopActions* actions_;
  QVBoxLayout* column_;
  QWidget* spinner_;
  CeoApprovalBanner* banner_ = nullptr;
  _CeoStatusView* view_ = nullptr;
  std::optional<CeoLoopView> shown_;
  TimerHandle timer_;
  std::optional<qint64> interval_;
  /// The keyboard was on a control that greyed out while its request ran.
  bool focusParked_ = false;
  QMetaObject::Connection focusWatch_;
};

}  // namespace hv
