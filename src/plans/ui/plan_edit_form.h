#pragma once

#include "api/project_api.h"
#include "models/project_models.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace hv {

class ProgressRing;

/// Sends a plan change: the project container's update, which refreshes the project after.
using PlanUpdateAction = std::function<QCoro::Task<void>(QString projectId, QString planId, ProjectApi::PlanUpdate)>;

/// The notice over a plan that a run holds: a lock and the service's message, in the
/// theme's error-container colours.
class PlanLockedBanner : public QWidget {
  Q_OBJECT
 public:
  explicit PlanLockedBanner(const QString& message, QWidget* parent = nullptr);
  [[nodiscard]] QString message() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void restyle();
  QLabel* icon_;
  QLabel* text_;
};

/// The plan viewer's edit form: title, description, objectives (one per line) and one of
/// the four hand-set statuses. Save sends them through `update`; when the service refuses
/// because a run holds the plan, the form shows why and turns read-only until it closes.
/// Escape cancels.
class _PlanEditForm : public QWidget {
  Q_OBJECT
 public:
  struct Hooks {
    PlanUpdateAction update;
    std::function<void()> onCancel;
    std::function<void()> onSaved;
  };
  _PlanEditForm(ProjectPlan plan, QString projectId, Hooks hooks, QWidget* parent = nullptr);

  /// Saves what the fields hold; a blank title sends nothing.
  void _submit();

  [[nodiscard]] QLineEdit* titleField() const { return titleCtrl_; }
  [[nodiscard]] QPlainTextEdit* descriptionField() const { return descCtrl_; }
  [[nodiscard]] QPlainTextEdit* objectivesField() const { return objCtrl_; }
  [[nodiscard]] QComboBox* statusList() const { return status_; }
  [[nodiscard]] QPushButton* saveButton() const { return save_; }
  [[nodiscard]] QPushButton* cancelButton() const { return cancel_; }
  [[nodiscard]] const QString& selectedStatus() const { return selectedStatus_; }
  [[nodiscard]] bool isSaving() const { return saving_; }
  /// The refusal that locked the form; none while it is editable.
  [[nodiscard]] const std::optional<QString>& lockedMessage() const { return locked_; }
  /// The lock's banner, none until the service refused.
  [[nodiscard]] PlanLockedBanner* banner() const { return banner_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();

  ProjectPlan plan_;
  QString projectId_;
  Hooks hooks_;
  QString selectedStatus_;
  bool saving_ = false;
  bool focused_ = false;
  std::optional<QString> locked_;

  QVBoxLayout* column_;
  PlanLockedBanner* banner_ = nullptr;
  QLineEdit* titleCtrl_;
  QPlainTextEdit* descCtrl_;
  QPlainTextEdit* objCtrl_;
  QComboBox* status_;
  QPushButton* cancel_;
  QPushButton* save_;
  ProgressRing* spinner_;
};

}  // namespace hv
