#pragma once

#include "autopilot/autopilot_canvas_cubit.h"
#include "autopilot/ui/canvas_gate_rules.h"
#include "autopilot/ui/canvas_inset.h"
#include "autopilot/ui/canvas_inset_bodies.h"
#include "autopilot/ui/canvas_rules.h"
#include "autopilot/ui/iteration_timeline.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace hv {

class CanvasActionBar;
class CanvasChipLabel;
class DiscussionLane;
class CanvasStreamView;
class MilestoneBoard;
class MilestoneBoardTab;
class UnattendedToggle;

/// The tabs of the canvas, in their order.
enum class CanvasTab { timeline, board, product, define, runTime };

/// Collaborators of the panel; empty fields take the real ones.
struct AutopilotCanvasPanelDeps {
  /// Makes the run container of a project (a plain AutopilotCanvasCubit when empty).
  std::function<std::unique_ptr<AutopilotCanvasCubit>(QString projectId)> makeCubit;
  /// AutopilotCanvasApi::isAdmin when empty.
  std::function<QCoro::Task<bool>(QString projectId)> isAdmin;
  /// AutopilotCanvasApi::planLogs when empty.
  PlanLogsSource planLogs;
  /// The diagram pictures (the process's headless backend when empty).
  MermaidPngSource mermaid;
  /// Shows a refused start or freeze with its issues (the issues dialog when empty).
  std::function<void(const AutopilotActionException& error, QWidget* over)> showIssues;
  /// The unattended decisions log (AutopilotCanvasApi::decisions when empty).
  std::function<QCoro::Task<Json>(QString projectId)> decisions;
};

/// The live screen of one project's autopilot run: a header (name, iteration,
/// connection, status, progress), the tabs (Timeline, Milestone board, Product, Run time
/// for administrators, Define), the selected tab's content and, when the run needs the
/// user or is done, its bottom bar. It owns the project's run container, opens it when
/// first shown and disposes it with itself (or when it is switched to another project).
///
/// The Timeline stream follows the live end (its top) while the container follows;
/// a user scroll more than 48 px away pins it, and the live pill counts what arrives
/// until the user returns. An inset (a raw record, a plan's coder log, a diagram) lies
/// over the content and pins the stream as well.
class AutopilotCanvasPanel : public QWidget {
  Q_OBJECT
 public:
  AutopilotCanvasPanel(QString projectId, bool isDark, AutopilotCanvasPanelDeps deps = {}, QWidget* parent = nullptr);
  ~AutopilotCanvasPanel() override;

  /// Another project: a fresh container, the Timeline tab, no focus and no inset (the
  /// old container is disposed). The same id does nothing.
  void setProjectId(const QString& projectId);
  /// The palette changed: everything is drawn again.
  void setDark(bool isDark);

  [[nodiscard]] const QString& projectId() const { return projectId_; }
  [[nodiscard]] AutopilotCanvasCubit* cubit() const { return cubit_.get(); }
  [[nodiscard]] CanvasTab tab() const { return tab_; }
  [[nodiscard]] bool isAdmin() const { return isAdmin_; }
  [[nodiscard]] std::optional<CanvasStage> focus() const { return focus_; }
  [[nodiscard]] const std::optional<InsetContent>& inset() const { return inset_; }
  [[nodiscard]] CanvasStreamView* stream() const { return stream_; }
  [[nodiscard]] CanvasInset* insetWidget() const { return insetWidget_; }
  [[nodiscard]] QPushButton* livePill() const { return pill_; }
  /// The tab button of a tab (Run time's is hidden for non-administrators).
  [[nodiscard]] QPushButton* tabButton(CanvasTab tab) const;
  /// The rows the stream shows now.
  [[nodiscard]] const StreamRows& streamRows() const { return rows_; }
  [[nodiscard]] IterationTimeline& timeline() { return timeline_; }
  /// What the header and the page show now, for tests and screen readers.
  [[nodiscard]] QString headerText() const;
  [[nodiscard]] QString pageName() const;
  /// The widget where the action bar and the delivered bar go.
  [[nodiscard]] QWidget* bottomSlot() const { return bottomSlot_; }
  /// The header's place for the unattended toggle.
  [[nodiscard]] QWidget* toggleSlot() const { return toggleSlot_; }
  [[nodiscard]] CanvasActionBar* actionBar() const { return actionBar_; }
  [[nodiscard]] UnattendedToggle* unattendedToggle() const { return unattended_; }
  [[nodiscard]] DiscussionLane* lane() const { return lane_; }
  [[nodiscard]] bool barMinimised() const { return barMinimised_; }

  /// A click on a tab.
  void selectTab(CanvasTab tab);
  // What the stream, the tabs and the insets ask of the panel.
  void openInset(InsetContent inset);
  void closeInset();
  void openPlanLog(const Json& plan);
  void openDiagram(const QString& source, const QString& title);
  void openPlan(const Json& plan);
  void openArtifact(const Json& artifact);
  void focusStage();
  void backToLive();
  void startRun();
  void freezeSpine(bool andContinue);
  // The gates: the bar's buttons and the dialogs they open.
  void onGateAction(const GateButton& button);
  void openReject();
  void openAsk();
  void openDecisions();
  void showIssues(const AutopilotActionException& error);

  /// Over this offset a user scroll pins the stream.
  static constexpr int kPinDistance = 48;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void attach(const QString& projectId);
  /// Loads the run and opens its stream (once the panel is first shown).
  void openRun();
  void detach();
  void refreshAdmin();
  void onState();
  void render();
  void renderHeader(const AutopilotCanvasState& s);
  void renderTabs(const AutopilotCanvasState& s);
  void renderContent(const AutopilotCanvasState& s);
  void renderStream(const AutopilotCanvasState& s);
  void renderFocus(const AutopilotCanvasState& s);
  void renderDefine(const AutopilotCanvasState& s);
  void renderInset();
  void renderPill(const AutopilotCanvasState& s);
  void renderBottom(const AutopilotCanvasState& s);
  /// Makes the bar and the toggle of a new look.
  void buildGates();
  void scrollToBottomSoon();
  void onScroll(int offset, bool byUser);
  void placeOverlays();
  void rebuildLook();
  [[nodiscard]] QWidget* makeRow(int index, QWidget* parent);
  [[nodiscard]] bool insetShows() const;

  QString projectId_;
  bool isDark_;
  AutopilotCanvasPanelDeps deps_;
  std::unique_ptr<AutopilotCanvasCubit> cubit_;
  CanvasTab tab_ = CanvasTab::timeline;
  bool isAdmin_ = false;
  std::optional<InsetContent> inset_;
  std::optional<CanvasStage> focus_;
  IterationTimeline timeline_;
  StreamRows rows_;
  /// The version of each row of rows_, by index.
  QList<quint64> rowVersionList_;
  quint64 nextVersion_ = 1;
  quint64 adminGeneration_ = 0;
  bool scrollQueued_ = false;
  bool renderQueued_ = false;
  bool opened_ = false;
  QList<DefineCard> shownDefine_;
  bool defineShown_ = false;

  // Pages of the whole panel.
  QStackedLayout* pages_ = nullptr;
  QLabel* notFound_ = nullptr;
  QWidget* loadingPage_ = nullptr;
  QWidget* mainPage_ = nullptr;
  // Header.
  QLabel* name_ = nullptr;
  QLabel* iteration_ = nullptr;
  QWidget* toggleSlot_ = nullptr;
  QLabel* connection_ = nullptr;
  CanvasChipLabel* status_ = nullptr;
  QWidget* progressBar_ = nullptr;
  QLabel* progressText_ = nullptr;
  // Tabs and content.
  QHash<int, QPushButton*> tabButtons_;
  QWidget* contentArea_ = nullptr;
  QStackedLayout* content_ = nullptr;
  QWidget* streamPage_ = nullptr;
  CanvasStreamView* stream_ = nullptr;
  QWidget* focusPage_ = nullptr;
  QLabel* focusTitle_ = nullptr;
  QLabel* focusWord_ = nullptr;
  QLabel* focusDescription_ = nullptr;
  QScrollArea* focusScroll_ = nullptr;
  QPointer<MilestoneBoard> focusBoard_;
  QPointer<MilestoneBoardTab> boardTab_;
  QWidget* boardPage_ = nullptr;
  QScrollArea* definePage_ = nullptr;
  QWidget* otherPage_ = nullptr;
  QPointer<QWidget> otherView_;
  QPushButton* pill_ = nullptr;
  QPointer<CanvasInset> insetWidget_;
  std::optional<InsetContent> insetShown_;
  QWidget* bottomSlot_ = nullptr;
  CanvasActionBar* actionBar_ = nullptr;
  UnattendedToggle* unattended_ = nullptr;
  bool barMinimised_ = false;
  DiscussionLane* lane_ = nullptr;
};

}  // namespace hv
