#pragma once

#include "autopilot/autopilot_canvas_cubit.h"
#include "autopilot/ui/canvas_inset_bodies.h"
#include "autopilot/ui/plan_board_rules.h"
#include "core/json.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace hv {

class BoardBox;
class CanvasLink;
class ElidedText;
class PlanAttemptsView;

/// What the drill-down of one plan is given.
struct PlanDetailOptions {
  AutopilotCanvasState state;
  /// The plan record as the canvas holds it.
  Json plan;
  /// The milestone it belongs to; only its "title" is read.
  Json milestone;
  bool isDark = false;
  /// The milestone crumb: the board tab closes the drill-down.
  std::function<void()> onBack;
  /// "Raw record": the canvas opens the plan record in an inset.
  std::function<void(const Json& plan)> onOpenRaw;
  /// The plan's log (AutopilotCanvasApi::planLogs when empty).
  PlanLogsSource planLogs;
};

/// The drill-down of one plan: a crumb bar above four collapsible sections, "WHAT THE
/// PLAN IS" and "WHERE IT STANDS" from the plan record, "WHAT HAPPENED" from the plan's
/// own log (fetched once, split into execution attempts) and "ITERATIONS IT WAS PART OF"
/// from the canvas's live steps. Each section is rebuilt only when what it shows changed,
/// so the canvas's updates keep the reader's place.
class PlanDetail : public QWidget {
  Q_OBJECT
 public:
  enum class LogState { loading, loaded, failed };

  explicit PlanDetail(PlanDetailOptions options, QWidget* parent = nullptr);

  /// The board tab's new inputs; another plan id fetches the log again.
  void setInputs(const AutopilotCanvasState& state, const Json& plan, const Json& milestone);
  [[nodiscard]] QString planId() const { return planIdOf(options_.plan); }

  /// Flips a section key ("what", "state", "exec", "iter") or a note key ("note-{logId}").
  void toggle(const QString& key);
  [[nodiscard]] bool isToggled(const QString& key) const { return toggled_.contains(key); }
  [[nodiscard]] LogState logState() const { return logState_; }
  [[nodiscard]] const std::optional<QList<RunStep>>& steps() const { return steps_; }
  /// Fetches the log again (the error row's "Retry").
  void retry();
  [[nodiscard]] PlanAttemptsView* attemptsView() const { return attempts_; }

 private:
  struct Section {
    QString key;
    BoardBox* box = nullptr;
    class QLabel* chevron = nullptr;
    QWidget* divider = nullptr;
    QWidget* body = nullptr;
  };
  void build();
  void load();
  void render();
  void renderHeader();
  void renderSection(Section& section);
  [[nodiscard]] QWidget* whatBody(QWidget* parent) const;
  [[nodiscard]] QWidget* stateBody(QWidget* parent) const;
  [[nodiscard]] QWidget* executionBody(QWidget* parent);
  [[nodiscard]] QWidget* iterationsBody(QWidget* parent);
  [[nodiscard]] QWidget* noteRow(const RunStep& step, CanvasTone dot, QWidget* parent);
  [[nodiscard]] QWidget* wellText(const QString& text, std::optional<QColor> accent, bool mono, QWidget* parent) const;
  [[nodiscard]] QWidget* list(const QString& label, const QStringList& entries, bool mono, QWidget* parent) const;

  PlanDetailOptions options_;
  bool dark_;
  std::optional<QList<RunStep>> steps_;
  LogState logState_ = LogState::loading;
  QString loadError_;
  quint64 generation_ = 0;
  QSet<QString> toggled_;

  QVBoxLayout* root_ = nullptr;
  CanvasLink* crumb_ = nullptr;
  ElidedText* crumbTitle_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* content_ = nullptr;
  BoardBox* header_ = nullptr;
  QList<Section> sections_;
  PlanAttemptsView* attempts_ = nullptr;
  /// What each part was last built from; a part is rebuilt only when this changes.
  Json shownPlan_;
  QString shownMilestoneTitle_;
  QList<QString> shownTitles_;
  QString shownSignature_[4];
};

}  // namespace hv
