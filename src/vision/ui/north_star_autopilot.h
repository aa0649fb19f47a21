#pragma once

#include "models/project_models.h"
#include "models/vision_models.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace hv {

class AutopilotPanel;
class ProjectCubit;
class VisionCubit;
class VisionWorkspacePanel;

/// The summaries of the North Star rows (empty: nothing to show).
[[nodiscard]] QString visionSummary(const std::optional<ProjectVision>& vision);
/// "2 in-scope · 1 open Q": the non-zero counts of in-scope, out-of-scope and open questions.
[[nodiscard]] QString scopeSummary(const std::optional<ProjectScope>& scope);
/// "Language: Go · DB: SQLite", in the stack's order.
[[nodiscard]] QString techSummary(const std::optional<ProjectTechStack>& stack);
/// Milestones whose status is exactly "completed", and all of them.
struct MilestoneProgress {
  int done = 0;
  int total = 0;
};
[[nodiscard]] MilestoneProgress milestoneProgress(const QList<ProjectMilestone>& milestones);
/// The freeze row: none when there are no milestones or all are frozen; else whether
/// some milestone is frozen already.
[[nodiscard]] std::optional<bool> freezeRowFor(const QList<ProjectMilestone>& milestones);
/// The header's line: the statement when not blank; else nothing while expanded and
/// "Vision, scope, tech & milestones" while collapsed.
[[nodiscard]] QString northStarHeaderLine(const QString& statement, bool expanded);
/// "Vision", "Scope", "Tech Stack", "Milestones"; "North Star" for any other key.
[[nodiscard]] QString northStarSectionTitle(const QString& key);

/// The clickable bar over the North Star: its compass, title, the vision statement and
/// an expand or collapse arrow.
class _NorthStarHeader : public QAbstractButton {
  Q_OBJECT
 public:
  explicit _NorthStarHeader(bool isDark, QWidget* parent = nullptr);
  void set(bool expanded, const QString& visionStatement);
  [[nodiscard]] QString line() const { return northStarHeaderLine(statement_, expanded_); }
  [[nodiscard]] QSize sizeHint() const override { return {320, 44}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool isDark_;
  bool expanded_ = true;
  QString statement_;
};

/// One row of the summary card: icon, label, summary (or progress) and a chevron.
class _NorthStarRow : public QAbstractButton {
  Q_OBJECT
 public:
  _NorthStarRow(QString key, QString label, bool isDark, QWidget* parent = nullptr);
  void setSummary(const QString& summary, const QString& placeholder, std::optional<MilestoneProgress> progress = {});
  [[nodiscard]] const QString& key() const { return key_; }
  [[nodiscard]] QString shownText() const;
  [[nodiscard]] bool isPlaceholder() const { return summary_.isEmpty(); }
  [[nodiscard]] QSize sizeHint() const override { return {320, 40}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString key_;
  QString label_;
  bool isDark_;
  QString summary_;
  QString placeholder_;
  std::optional<MilestoneProgress> progress_;
};

/// The North Star summary card: vision, scope, tech and milestones rows.
class _NorthStarSummary : public QWidget {
  Q_OBJECT
 public:
  explicit _NorthStarSummary(bool isDark, QWidget* parent = nullptr);
  void set(const std::optional<ProjectVision>& vision, const std::optional<ProjectScope>& scope,
           const std::optional<ProjectTechStack>& techStack, const QList<ProjectMilestone>& milestones);
  [[nodiscard]] _NorthStarRow* row(const QString& key) const;

 signals:
  void opened(const QString& key);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool isDark_;
  QList<_NorthStarRow*> rows_;
};

/// The bar over one open vision section: back to the autopilot, and its title.
class _DetailTopBar : public QWidget {
  Q_OBJECT
 public:
  _DetailTopBar(const QString& title, bool isDark, std::function<void()> onBack, QWidget* parent = nullptr);
  [[nodiscard]] QString title() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool isDark_;
  QLabel* title_;
};

/// The autopilot tab of a project: the collapsible North Star summary of its vision, the
/// spine's freeze button, and the autopilot panel; a summary row opens that vision
/// section in full until "back".
class _NorthStarAutopilot : public QWidget {
  Q_OBJECT
 public:
  _NorthStarAutopilot(Project project, QList<ProgressLog> logs, QString projectId, bool isDark, VisionCubit* vision,
                      ProjectCubit* projects, QWidget* parent = nullptr);

  [[nodiscard]] bool isExpanded() const { return expanded_; }
  [[nodiscard]] const std::optional<QString>& section() const { return section_; }
  [[nodiscard]] _NorthStarHeader* header() const { return header_; }
  [[nodiscard]] _NorthStarSummary* summary() const { return summary_; }
  /// The freeze button, when the row shows one.
  [[nodiscard]] QPushButton* freezeButton() const;
  [[nodiscard]] _DetailTopBar* detailBar() const { return detailBar_; }
  [[nodiscard]] VisionWorkspacePanel* detailPanel() const { return detailPanel_; }

  void toggle();
  void openSection(const QString& key);
  void closeSection();

 private:
  void render();

  QString projectId_;
  bool isDark_;
  QPointer<VisionCubit> vision_;
  bool expanded_ = true;
  std::optional<QString> section_;
  QStackedLayout* stack_;
  QWidget* main_;
  _NorthStarHeader* header_;
  _NorthStarSummary* summary_;
  QWidget* freezeBox_;
  QVBoxLayout* freezeColumn_;
  std::optional<std::optional<bool>> shownFreeze_;
  AutopilotPanel* panel_;
  QWidget* detail_ = nullptr;
  _DetailTopBar* detailBar_ = nullptr;
  VisionWorkspacePanel* detailPanel_ = nullptr;
};

}  // namespace hv
