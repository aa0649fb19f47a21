#pragma once

#include "autopilot/ceo_loop_rules.h"
#include "models/project_models.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace hv {

class CeoLoopActions;
class CeoLogList;
class _CeoBusyButton;
class _CeoRoadmapCard;
class _SpineProgressBar;
class _TopicsCoveredRow;

/// What every status view of the CEO-loop panel is made from.
struct CeoViewArgs {
  QString projectId;
  AutopilotState autopilot;
  QList<ProgressLog> logs;
  bool isDark = false;
  CeoLoopActions* actions = nullptr;
};

/// A status view of the CEO-loop panel. Its buttons go through the panel's actions and
/// follow their guards.
class _CeoStatusView : public QWidget {
  Q_OBJECT
 public:
  _CeoStatusView(CeoViewArgs args, QWidget* parent);
  /// Takes a newer detail of the same status; false when the view must be built anew.
  virtual bool update(const AutopilotState& autopilot, const QList<ProgressLog>& logs);
  [[nodiscard]] const AutopilotState& autopilot() const { return args_.autopilot; }

 protected:
  /// The actions' guards changed: show which buttons wait.
  virtual void syncBusy() {}
  CeoViewArgs args_;
};

/// A box painted with a tint and an outline of one colour.
class _CeoTintedBox : public QWidget {
  Q_OBJECT
 public:
  _CeoTintedBox(QColor fill, QColor border, int radius, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
  QColor border_;
  int radius_;
};

/// The loop has not started or is idle: what the Autopilot does, "Start Autopilot", and
/// the five topics it will cover.
class _IdleView : public _CeoStatusView {
  Q_OBJECT
 public:
  _IdleView(CeoViewArgs args, QWidget* parent = nullptr);
  [[nodiscard]] _CeoBusyButton* startButton() const { return start_; }

 protected:
  void syncBusy() override;

 private:
  _CeoBusyButton* start_;
};

/// An iteration runs or executes its approved plans: the header with "Refresh now" and
/// "Force retry", milestone progress, the CEO log (following its end while the reader is
/// there) and the topics covered. Kept across refreshes of the same status.
class _RunningView : public _CeoStatusView {
  Q_OBJECT
 public:
  _RunningView(CeoViewArgs args, QWidget* parent = nullptr);
  bool update(const AutopilotState& autopilot, const QList<ProgressLog>& logs) override;

  [[nodiscard]] CeoLogList* log() const { return log_; }
  [[nodiscard]] QString headline() const;
  [[nodiscard]] QString topicLine() const;
  [[nodiscard]] bool showsEmptyCanvas() const;
  [[nodiscard]] QToolButton* refreshButton() const { return refresh_; }
  /// None while the plans execute.
  [[nodiscard]] QToolButton* forceRetryButton() const { return forceRetry_; }
  [[nodiscard]] _SpineProgressBar* progressBar() const { return progress_; }
  [[nodiscard]] _TopicsCoveredRow* topicsRow() const { return topics_; }

 protected:
  void syncBusy() override;

 private:
  void render();

  _CeoTintedBox* header_;
  QLabel* headline_;
  QLabel* topic_;
  QToolButton* refresh_;
  QToolButton* forceRetry_ = nullptr;
  _SpineProgressBar* progress_;
  QStackedWidget* body_;
  CeoLogList* log_;
  _TopicsCoveredRow* topics_;
};

/// All milestones are complete: when, the summary, the roadmap and "Restart Autopilot".
class _CompletedView : public _CeoStatusView {
  Q_OBJECT
 public:
  _CompletedView(CeoViewArgs args, QWidget* parent = nullptr);
  [[nodiscard]] _CeoBusyButton* restartButton() const { return restart_; }

 protected:
  void syncBusy() override;

 private:
  _CeoBusyButton* restart_;
};

/// Which opener a reject sheet belongs to: the view's sheet explains itself and hints.
enum class RejectSheetKind { view, banner };

/// The reject sheet: optional feedback (at most 200 characters, growing to 4 lines),
/// pre-filled with the last rejection's notes. "Reject" accepts, "Cancel" or Escape closes
/// it without sending. It deletes itself once closed.
class _RejectSheet : public QDialog {
  Q_OBJECT
 public:
  _RejectSheet(RejectSheetKind kind, const AutopilotState& autopilot, bool isDark, QWidget* parent = nullptr);

  [[nodiscard]] QPlainTextEdit* field() const { return field_; }
  /// The notes "Reject" sends: the field's text, trimmed.
  [[nodiscard]] QString notes() const;
  [[nodiscard]] QString fieldLabel() const;
  [[nodiscard]] QString counterText() const;
  [[nodiscard]] QPushButton* rejectButton() const { return reject_; }
  [[nodiscard]] QPushButton* cancelButton() const { return cancel_; }

  void setVisible(bool visible) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void capAndGrow();

  bool isDark_;
  QLabel* label_;
  QPlainTextEdit* field_;
  QLabel* counter_;
  QPushButton* cancel_;
  QPushButton* reject_;
};

/// Opens the reject sheet over `context`'s window; a "Reject" runs the rejection with the
/// trimmed notes (sent also when empty), anything else sends nothing.
_RejectSheet* _showRejectSheet(QWidget* context, RejectSheetKind kind, const AutopilotState& autopilot, bool isDark,
                               CeoLoopActions* actions);

/// The slim strip above the awaiting view: "Iteration n awaiting approval" with Approve
/// and Reject.
class CeoApprovalBanner : public QWidget {
  Q_OBJECT
 public:
  CeoApprovalBanner(QString projectId, AutopilotState autopilot, bool isDark, CeoLoopActions* actions,
                    QWidget* parent = nullptr);
  void setAutopilot(const AutopilotState& autopilot);
  [[nodiscard]] QString text() const;
  [[nodiscard]] QPushButton* approveButton() const { return approve_; }
  [[nodiscard]] QPushButton* rejectButton() const { return reject_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void syncBusy();

  AutopilotState autopilot_;
  bool isDark_;
  QPointer<CeoLoopActions> actions_;
  QLabel* text_;
  QPushButton* approve_;
  QPushButton* reject_;
};

/// "Architecture ready for review" with its own Approve, while the spine is frozen and
/// the architecture not yet approved.
class _ArchitectureApproveButton : public QWidget {
  Q_OBJECT
 public:
  _ArchitectureApproveButton(bool isDark, CeoLoopActions* actions, QWidget* parent = nullptr);
  [[nodiscard]] _CeoBusyButton* approveButton() const { return approve_; }
  void syncBusy();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<CeoLoopActions> actions_;
  _CeoBusyButton* approve_;
};

/// An iteration awaits the user's decision: progress, the architecture strip, the
/// iteration's summary, "Approve & Execute" and "Reject", the CEO log and the topics.
class _AwaitingApprovalView : public _CeoStatusView {
  Q_OBJECT
 public:
  _AwaitingApprovalView(CeoViewArgs args, QWidget* parent = nullptr);
  bool update(const AutopilotState& autopilot, const QList<ProgressLog>& logs) override;

  [[nodiscard]] CeoLogList* log() const { return log_; }
  [[nodiscard]] _ArchitectureApproveButton* architectureStrip() const { return strip_; }
  [[nodiscard]] QWidget* summaryCard() const { return summary_; }
  [[nodiscard]] QLabel* parkingPill() const { return parking_; }
  [[nodiscard]] _CeoBusyButton* approveButton() const { return approve_; }
  [[nodiscard]] _CeoBusyButton* rejectButton() const { return reject_; }
  [[nodiscard]] bool showsNoActivity() const;

 protected:
  void syncBusy() override;

 private:
  void setLogs(const QList<ProgressLog>& logs);

  _ArchitectureApproveButton* strip_ = nullptr;
  QWidget* summary_ = nullptr;
  QLabel* parking_ = nullptr;
  _CeoBusyButton* approve_;
  _CeoBusyButton* reject_;
  CeoLogList* log_;
  QLabel* noActivity_;
};

/// The loop hit a problem: the reason (or where to look) and "Retry Autopilot".
class _FailedView : public _CeoStatusView {
  Q_OBJECT
 public:
  _FailedView(CeoViewArgs args, QWidget* parent = nullptr);
  [[nodiscard]] _CeoBusyButton* retryButton() const { return retry_; }
  [[nodiscard]] QString shownReason() const;

 protected:
  void syncBusy() override;

 private:
  QLabel* reason_;
  _CeoBusyButton* retry_;
};

/// The loop waits for the user: the block's reason, for a host set-up the install card
/// with exactly what would be installed, "Approve setup & resume" and the retry.
class _BlockedView : public _CeoStatusView {
  Q_OBJECT
 public:
  _BlockedView(CeoViewArgs args, QWidget* parent = nullptr);
  [[nodiscard]] const BlockedViewModel& model() const { return model_; }
  /// None unless the block is a host set-up.
  [[nodiscard]] _CeoBusyButton* approveButton() const { return approve_; }
  [[nodiscard]] _CeoBusyButton* retryButton() const { return retry_; }
  [[nodiscard]] QWidget* installCard() const { return card_; }

 protected:
  void syncBusy() override;

 private:
  BlockedViewModel model_;
  QWidget* card_ = nullptr;
  _CeoBusyButton* approve_ = nullptr;
  _CeoBusyButton* retry_;
};

/// The "Project Not Ready" dialog of a refused start, listing `issues`.
QDialog* _showNotReadyDialog(QWidget* context, const QStringList& issues);

/// Wraps `content` in a frameless vertical scroll area.
[[nodiscard]] QWidget* ceoScrolling(QWidget* content, QWidget* parent);

}  // namespace hv
