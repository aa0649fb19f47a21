#pragma once

#include "core/observable.h"
#include "models/project_models.h"
#include "shared/ui/ws_ai_create_panel.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace hv {

class ProgressRing;
class ProjectCubit;
class ProjectMasonryView;

/// What the projects panel needs besides the project container.
struct ProjectsPanelOptions {
  bool isDark = false;
  /// Each change of its value opens the create form (the tab shell's "+"); optional.
  Observable<int>* addTrigger = nullptr;
  /// Asks which of the claimable projects to claim: the ticked ids, or none when
  /// cancelled. The claim dialog when empty.
  std::function<QCoro::Task<std::optional<QStringList>>(QList<Project>)> chooseClaims;
};

/// The user's projects as cards in a masonry, the open one highlighted, with a form to
/// create a project from a description and a button that claims projects other local
/// users made on this machine. Renders the project container's state and drives it.
class ProjectsPanel : public QWidget {
  Q_OBJECT
 public:
  ProjectsPanel(ProjectCubit& projects, ProjectsPanelOptions options, QWidget* parent = nullptr);

  /// Which body shows.
  enum class View { Spinner, Error, List, Empty, CreateForm };
  [[nodiscard]] View view() const { return view_; }
  [[nodiscard]] ProjectMasonryView* list() const { return list_; }
  [[nodiscard]] bool showsLoadingLayer() const;
  [[nodiscard]] QString errorText() const;
  [[nodiscard]] QPushButton* retryButton() const { return retry_; }
  [[nodiscard]] QToolButton* claimButton() const { return claim_; }
  [[nodiscard]] bool isClaimBusy() const { return claimBusy_; }
  [[nodiscard]] WsAiCreatePanel* createForm() const { return createForm_; }

  void openCreateForm();
  /// Runs the claim flow as the button does; ends when the list has been reloaded.
  QCoro::Task<void> claimProjects();

  /// "Claimed N project" or "Claimed N projects".
  [[nodiscard]] static QString claimedMessage(int count);
  /// The projects the list shows: all but the home project.
  [[nodiscard]] static QList<Project> listedProjects(const QList<Project>& projects,
                                                     const std::optional<Project>& home);

 private:
  void render();
  void setClaimBusy(bool busy);
  void showSnack(const QString& text);
  void closeCreateForm();
  QCoro::Task<std::optional<QStringList>> askWithDialog(QList<Project> projects);

  ProjectCubit& projects_;
  ProjectsPanelOptions options_;
  View view_ = View::Spinner;
  QStackedLayout* stack_;
  QWidget* spinnerPage_;
  QWidget* errorPage_;
  QLabel* errorMessage_;
  QPushButton* retry_;
  QWidget* listPage_;
  ProjectMasonryView* list_;
  QWidget* loadingLayer_;
  QWidget* emptyPage_;
  QToolButton* claim_;
  ProgressRing* claimSpinner_;
  QPointer<WsAiCreatePanel> createForm_;
  QWidget* body_;
  bool claimBusy_ = false;
};

}  // namespace hv
