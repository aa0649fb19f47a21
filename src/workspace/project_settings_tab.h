#pragma once

#include "core/json.h"
#include "projects/index_stats.h"
#include "projects/project_indexing_cubit.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace hv {

class Clock;
class IntegrationCubit;
class ProgressRing;
class ProjectCubit;

/// One line under the embedding model: what the open project's code index is doing.
class _IndexStatusLine : public QWidget {
  Q_OBJECT
 public:
  explicit _IndexStatusLine(QWidget* parent = nullptr);
  void show(IndexPhase phase, bool isDark);
  [[nodiscard]] QString text() const;

 private:
  QLabel* icon_;
  ProgressRing* spinner_;
  QLabel* text_;
};

/// One repository of the index statistics: a status dot, the repo id, its counts, a
/// "Resume" control for a stopped job (a spinner while that job resumes) and when it was
/// last updated.
class _RepoStatRow : public QWidget {
  Q_OBJECT
 public:
  /// `onResume` is empty for a repository that cannot resume.
  _RepoStatRow(const RepoIndexStat& repo, bool isDark, const QDateTime& now, std::function<void()> onResume,
               bool resuming, QWidget* parent = nullptr);

  [[nodiscard]] QToolButton* resumeButton() const { return resume_; }
  [[nodiscard]] bool showsSpinner() const;
  [[nodiscard]] QString idText() const;
  [[nodiscard]] QString countsText() const;
  [[nodiscard]] QString timeText() const;
  [[nodiscard]] QColor dotColour() const { return dot_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString id_;
  QColor dot_;
  QLabel* idLabel_;
  QLabel* counts_;
  QToolButton* resume_ = nullptr;
  ProgressRing* spinner_ = nullptr;
  QLabel* time_;
};

/// What the settings tab of one project is given.
struct ProjectSettingsTabArgs {
  QString projectId;
  QString projectName;
  bool isDark = false;
  /// False for the home project.
  bool showIntegrations = false;
  /// Handed on to the integrations section: the session id when the tab was built, and
  /// (read when needed, preferred) the chat's current one.
  std::optional<QString> chatSessionId;
  std::function<std::optional<QString>()> chatSessionSource;
  /// The app-wide project container (delete).
  ProjectCubit* projects = nullptr;
  /// The app-wide code-index progress (status line; told when a re-index starts).
  ProjectIndexingCubit* indexing = nullptr;
  /// The integrations container made for this project (only with integrations).
  IntegrationCubit* integrations = nullptr;
  /// For the "updated" times; the system clock when none.
  Clock* clock = nullptr;
};

/// The settings tab of a project: reset and rebuild its code index, its embedding model,
/// the index status and per-repository statistics with "Resume" for a stopped job, its
/// integrations (not for the home project) and deleting the project. Built afresh for
/// each project; each action has its own busy flag, so they may overlap.
class _ProjectSettingsTab : public QWidget {
  Q_OBJECT
 public:
  explicit _ProjectSettingsTab(ProjectSettingsTabArgs args, QWidget* parent = nullptr);

  /// Reads the index statistics again; does nothing while a read runs.
  QCoro::Task<void> loadStats();
  /// Asks, then resets the code index and re-indexes the project.
  QCoro::Task<void> resetCodeIntelligence();
  /// Resumes a stopped index job of one repository, then reloads the statistics.
  QCoro::Task<void> resumeIndexJob(QString repoId);
  /// Asks, then deletes the project.
  QCoro::Task<void> deleteProject();

  [[nodiscard]] bool isResetting() const { return resetting_; }
  [[nodiscard]] bool isDeleting() const { return deleting_; }
  [[nodiscard]] bool isLoadingStats() const { return loadingStats_; }
  [[nodiscard]] const std::optional<QString>& resumingRepoId() const { return resumingRepoId_; }
  [[nodiscard]] QPushButton* resetButton() const { return reset_; }
  [[nodiscard]] QPushButton* deleteButton() const { return delete_; }
  [[nodiscard]] QToolButton* refreshButton() const { return refresh_; }
  [[nodiscard]] QString statusLineText() const;
  /// The totals beside "Index stats", empty when no repository is listed.
  [[nodiscard]] QString totalsText() const;
  /// "Loading…" or the empty text while no rows show; else empty.
  [[nodiscard]] QString statsBodyText() const;
  [[nodiscard]] QList<_RepoStatRow*> rows() const;
  [[nodiscard]] bool hasIntegrations() const;

 signals:
  /// A snack-bar message was shown.
  void messageShown(const QString& text);
  /// A statistics read finished (after the view took its answer).
  void statsLoaded();

 private:
  void buildLayout();
  void renderButtons();
  void renderStats();
  void onIndexing();
  void showMessage(const QString& text, int durationMs);
  [[nodiscard]] QDateTime now() const;

  ProjectSettingsTabArgs args_;
  QPointer<ProjectIndexingCubit> indexing_;
  IndexPhase lastPhase_ = IndexPhase::hidden;
  bool resetting_ = false;
  bool deleting_ = false;
  bool loadingStats_ = false;
  std::optional<QString> resumingRepoId_;
  std::optional<Json> stats_;
  bool statsHeld_ = false;

  QPushButton* reset_ = nullptr;
  ProgressRing* resetSpinner_ = nullptr;
  QPushButton* delete_ = nullptr;
  ProgressRing* deleteSpinner_ = nullptr;
  _IndexStatusLine* statusLine_ = nullptr;
  QLabel* totals_ = nullptr;
  QToolButton* refresh_ = nullptr;
  ProgressRing* refreshSpinner_ = nullptr;
  QLabel* statsBody_ = nullptr;
  QWidget* rowsBox_ = nullptr;
  QVBoxLayout* rowsColumn_ = nullptr;
  QWidget* integrationsBox_ = nullptr;
};

}  // namespace hv
