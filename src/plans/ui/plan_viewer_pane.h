#pragma once

#include "models/project_models.h"
#include "plans/plan_viewer_rules.h"
#include "plans/ui/plan_edit_form.h"
#include "shared/ui/card_dialog.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace hv {

class FlowLayout;
class ProgressRing;
class _WsExecutionSection;
namespace md {
class MarkdownView;
}

/// What the plan viewer does to the world. Every plan change goes through the project
/// container, and the viewer shows its result when the refreshed plan arrives.
struct PlanViewerActions {
  std::function<QCoro::Task<void>(QString projectId, QString planId)> approvePlan;
  std::function<QCoro::Task<void>(QString projectId, QString planId)> rejectPlan;
  PlanUpdateAction updatePlan;
  std::function<QCoro::Task<void>(QString projectId, QString planId, QString note)> regeneratePlan;
  /// Starts deleting a plan without waiting for it; whoever owns the list reports a failure.
  std::function<void(QString planId)> startDelete;
  /// "Ask code-agent" of the execution section.
  std::function<void(QString planId)> execute;
  std::function<void(QString taskPlanId)> onNavigateToTasks;
};

/// A small fact under a plan: an icon and a text in a colour (muted when none) on a light
/// fill and thin border of that colour.
class _MetaChip : public QWidget {
  Q_OBJECT
 public:
  _MetaChip(plans::MetaChip chip, QWidget* parent = nullptr);
  [[nodiscard]] const plans::MetaChip& chip() const { return chip_; }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  plans::MetaChip chip_;
};

/// The review row of an AI proposal in the viewer: "Reject" and "Approve", each after a
/// confirmation; a spinner while the answer is on its way. A failure shows in a snack bar
/// and brings the buttons back.
class _ViewerApproveRejectRow : public QWidget {
  Q_OBJECT
 public:
  _ViewerApproveRejectRow(ProjectPlan plan, QString projectId, PlanViewerActions actions, QWidget* parent = nullptr);
  void setPlan(const ProjectPlan& plan) { plan_ = plan; }
  void _approve();
  void _reject();
  [[nodiscard]] bool isBusy() const { return busy_; }
  [[nodiscard]] QPushButton* approveButton() const { return approve_; }
  [[nodiscard]] QPushButton* rejectButton() const { return reject_; }

 private:
  void decide(bool approve);
  void setBusy(bool busy);

  ProjectPlan plan_;
  QString projectId_;
  PlanViewerActions actions_;
  bool busy_ = false;
  QStackedWidget* pages_;
  QPushButton* approve_;
  QPushButton* reject_;
};

/// Asks for a plan's new status among the four a user sets by hand. "Update" is enabled
/// only for a status other than the plan's; "Active" carries a note on what it means.
class _UpdateStatusDialog : public CardDialog {
  Q_OBJECT
 public:
  _UpdateStatusDialog(QString current, QWidget* parent = nullptr);
  [[nodiscard]] const QString& selected() const { return _selected; }
  void select(const QString& status);
  [[nodiscard]] QPushButton* updateButton() const { return update_; }
  [[nodiscard]] bool showsActiveNote() const;
  /// The chosen status once "Update" closed it; none otherwise.
  [[nodiscard]] std::optional<QString> result() const { return result_; }

 private:
  void refresh();
  QString current_;
  QString _selected;
  std::optional<QString> result_;
  QButtonGroup* chips_;
  QWidget* note_;
  QPushButton* update_;
};

/// Asks how a plan should change before the AI rewrites it. "Redo" closes with the note,
/// which may be empty; "Cancel" or dismissing it gives nothing.
class _RedoDialog : public CardDialog {
  Q_OBJECT
 public:
  explicit _RedoDialog(QWidget* parent = nullptr);
  [[nodiscard]] QPlainTextEdit* noteField() const { return note_; }
  [[nodiscard]] std::optional<QString> result() const { return result_; }

 private:
  QPlainTextEdit* note_;
  std::optional<QString> result_;
};

/// One plan at full length in place of the plans board: the header with the way back, the
/// plan rendered as markdown with its execution section and facts, and a footer of what
/// can be done with it by its status (review a proposal, edit, change the status, send it
/// back to the AI, delete). It takes the keyboard focus when it opens; Escape leaves the
/// edit form first, then the viewer.
class _PlanViewerPane : public QWidget {
  Q_OBJECT
 public:
  _PlanViewerPane(ProjectPlan plan, QString projectId, QList<ProgressLog> logs, PlanViewerActions actions,
                  std::function<void()> onBack, QWidget* parent = nullptr);

  /// The refreshed plan and logs; an open edit form keeps what the user typed.
  void setPlan(ProjectPlan plan, QList<ProgressLog> logs);
  /// The execution section's send is running.
  void setSending(bool sending);

  [[nodiscard]] const ProjectPlan& plan() const { return plan_; }
  [[nodiscard]] int _logCount() const;
  [[nodiscard]] bool isEditing() const { return editing_; }
  [[nodiscard]] bool isRegenerating() const { return regenerating_; }

  void setEditing(bool editing);
  void _regenerate();
  void _confirmDelete();
  void _showUpdateStatusDialog();

  // The parts, for tests and grabs.
  [[nodiscard]] md::MarkdownView* markdownView() const { return markdown_; }
  [[nodiscard]] _WsExecutionSection* executionSection() const { return section_; }
  [[nodiscard]] QList<plans::MetaChip> shownChips() const;
  [[nodiscard]] QWidget* footer() const { return footer_; }
  [[nodiscard]] QPushButton* editButton() const { return edit_; }
  [[nodiscard]] QPushButton* statusButton() const { return status_; }
  [[nodiscard]] QPushButton* redoButton() const { return redo_; }
  [[nodiscard]] QPushButton* deleteButton() const { return delete_; }
  [[nodiscard]] _ViewerApproveRejectRow* approveRow() const { return approveRow_; }
  [[nodiscard]] _PlanEditForm* editForm() const { return form_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void render();
  void renderMarkdown();
  void renderFooter();
  void back();

  ProjectPlan plan_;
  QString projectId_;
  QList<ProgressLog> logs_;
  PlanViewerActions actions_;
  std::function<void()> onBack_;
  bool editing_ = false;
  bool regenerating_ = false;
  std::optional<bool> markdownDark_;

  QPushButton* backButton_;
  QLabel* title_;
  QWidget* priority_;
  QWidget* badge_;
  QStackedWidget* body_;
  QScrollArea* scroll_;
  QWidget* page_;
  QWidget* textBox_;
  md::MarkdownView* markdown_ = nullptr;
  _WsExecutionSection* section_;
  QWidget* chipBox_;
  FlowLayout* chipFlow_;
  QPointer<_PlanEditForm> form_;
  QPointer<QWidget> formPage_;
  QWidget* footer_;
  _ViewerApproveRejectRow* approveRow_;
  QPushButton* edit_;
  QPushButton* status_;
  QPushButton* redo_;
  int footerGap_ = 0;
  ProgressRing* redoSpinner_;
  QPushButton* delete_;
};

}  // namespace hv
