#pragma once

#include "models/project_models.h"
#include "projects/project_state.h"
#include "window/ui/project_switcher_ranking.h"

#include <QAbstractButton>
#include <QAbstractListModel>
#include <QFrame>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace hv {

class ProjectCubit;
class SwitcherPanel;

/// What the switcher asks of the world besides the project container; empty fields take
/// the real ones.
struct ProjectSwitcherServices {
  /// Whether the template entry may show (the service's per-user right).
  std::function<QCoro::Task<bool>()> canUseTemplates;
  /// The template flow over a place in the view; yields the created project or none.
  std::function<QCoro::Task<std::optional<Project>>(QPointer<QWidget> context)> startFromTemplate;
  /// When each project was last opened here (epoch ms, 0: never).
  LastOpenedLookup lastOpened;
};

/// The 14 px brand mark: the logo asset, or an outlined hexagon in the primary colour when
/// the asset cannot be loaded.
class HvBrandMark : public QWidget {
  Q_OBJECT
 public:
  explicit HvBrandMark(QWidget* parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override { return {14, 14}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

/// The title bar's project chip: the open project's avatar and name (the brand mark and
/// "HALVENOR" without a real project open) and a small arrow. A click opens the panel
/// with New Project, the template entry, a search field, Home and the projects.
class ProjectSwitcher : public QAbstractButton {
  Q_OBJECT
 public:
  explicit ProjectSwitcher(ProjectCubit& cubit, ProjectSwitcherServices services = {}, QWidget* parent = nullptr);
  ~ProjectSwitcher() override;

  /// The project of a loaded detail state unless it is the home project; else none.
  [[nodiscard]] static std::optional<Project> _activeRealProject(const ProjectState& state);

  /// The text on the chip.
  [[nodiscard]] QString label() const;
  /// The open panel, or null.
  [[nodiscard]] SwitcherPanel* panel() const { return panel_; }
  /// Opens the panel 4 px under the chip.
  void _open();

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void render();

  ProjectCubit& cubit_;
  ProjectSwitcherServices services_;
  std::optional<Project> project_;
  QPointer<SwitcherPanel> panel_;
};

/// The rows of the panel's scrolling list: Home, a divider when projects follow, the
/// projects, or the note when none is listed.
class SwitcherListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum class Kind { Home, Divider, Project, Note };
  enum Role { KindRole = Qt::UserRole + 1, ProjectIdRole, DescriptionRole };

  explicit SwitcherListModel(QObject* parent = nullptr);
  void setProjects(QList<Project> projects, QString note);
  [[nodiscard]] const QList<Project>& projects() const { return projects_; }
  [[nodiscard]] Kind kindAt(int row) const;

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  QList<Project> projects_;
  QString note_;
};

/// The switcher's panel, made on each open and gone when it closes (by a choice, a click
/// outside or Escape). It reads the cached projects when it opens and on every keystroke
/// of the search; every action closes it before it starts.
class SwitcherPanel : public QFrame {
  Q_OBJECT
 public:
  SwitcherPanel(ProjectCubit& cubit, QWidget* anchor, ProjectSwitcherServices services, QWidget* parent = nullptr);

  [[nodiscard]] QLineEdit* searchField() const { return search_; }
  [[nodiscard]] QListView* list() const { return list_; }
  [[nodiscard]] SwitcherListModel* model() const { return model_; }
  [[nodiscard]] QPushButton* newProjectButton() const { return newProject_; }
  [[nodiscard]] QPushButton* templateButton() const { return template_; }
  /// The template entry is offered.
  [[nodiscard]] bool canUseTemplates() const { return canUseTemplates_; }
  /// The see-through margin around the card that holds its shadow: none without a compositor.
  [[nodiscard]] int shadowMargin() const;

  void _select(const QString& projectId);
  void _goHome();
  void _newProject();
  void _newFromTemplate();
  /// Acts on a list row (Home or a project).
  void activateRow(int row);

 signals:
  /// The template answer arrived and the panel shows its outcome.
  void templatesChecked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void closePanel();

  ProjectCubit& cubit_;
  QPointer<QWidget> anchor_;
  ProjectSwitcherServices services_;
  QString query_;
  bool canUseTemplates_ = false;
  QFrame* card_ = nullptr;
  double shadowAlpha_ = 0.15;
  bool seeThrough_ = true;
  QPushButton* newProject_;
  QPushButton* template_;
  QLineEdit* search_;
  QListView* list_;
  SwitcherListModel* model_;
};

}  // namespace hv
