#pragma once

#include "models/vision_models.h"
#include "vision/ui/vision_cards.h"

#include <QAbstractButton>
#include <QFrame>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace hv {

class Chip;

/// "✅", "🔄", "⚠️" or "⏳" for a milestone's status.
[[nodiscard]] QString milestoneStatusIcon(const std::optional<QString>& status);
/// The card's subtitle: "🔒 " when every milestone is frozen, then "<done>/<total> complete";
/// empty without milestones.
[[nodiscard]] QString milestonesSubtitle(const QList<ProjectMilestone>& milestones);
/// True when there is at least one milestone and every one is frozen.
[[nodiscard]] bool allMilestonesFrozen(const QList<ProjectMilestone>& milestones);

/// Red for "HIGH", orange for "MEDIUM", grey for anything else, in any case.
[[nodiscard]] QColor priorityColor(const QString& priority, bool isDark);

/// A milestone's priority as one letter on a faint fill: red for HIGH, orange for
/// MEDIUM, grey for anything else.
class _PriorityBadge : public QWidget {
  Q_OBJECT
 public:
  explicit _PriorityBadge(QString priority, QWidget* parent = nullptr);
  [[nodiscard]] QString letter() const { return priority_.left(1); }
  [[nodiscard]] QColor color() const;
  [[nodiscard]] QSize sizeHint() const override { return {20, 18}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString priority_;
};

/// One checklist item: a checkbox and the text, struck through when done.
class _ChecklistRow : public QWidget {
  Q_OBJECT
 public:
  _ChecklistRow(const ChecklistItem& item, bool isDark, QWidget* parent = nullptr);
  [[nodiscard]] QCheckBox* box() const { return box_; }

 signals:
  /// The item's id (empty when it has none) and the new flag.
  void toggled(const QString& itemId, bool done);

 private:
  QCheckBox* box_;
};

/// The clickable header of a milestone row: status, title, weight, lock, checklist
/// count, priority and the expand arrow. Painted; Return, Space or a click flips it.
class _MilestoneHeader : public QAbstractButton {
  Q_OBJECT
 public:
  _MilestoneHeader(const ProjectMilestone& milestone, bool isDark, QWidget* parent = nullptr);
  void setExpanded(bool expanded);
  [[nodiscard]] QSize sizeHint() const override { return {320, 34}; }
  /// The checklist count shown, "[done/all]", or empty.
  [[nodiscard]] QString countText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ProjectMilestone m_;
  bool isDark_;
  bool expanded_ = false;
};

/// One milestone: its header and, while open, its checklist, acceptance criteria and
/// "Mark complete". The whole row drags into the chat as a reference.
class _MilestoneRow : public QWidget {
  Q_OBJECT
 public:
  _MilestoneRow(const ProjectMilestone& milestone, bool isDark, QWidget* parent = nullptr);
  [[nodiscard]] bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);
  [[nodiscard]] _MilestoneHeader* header() const { return header_; }
  [[nodiscard]] QPushButton* completeButton() const { return complete_; }
  [[nodiscard]] QList<_ChecklistRow*> checklist() const;
  [[nodiscard]] const QString& milestoneId() const { return id_; }

 signals:
  void toggleRequested(const QString& itemId, bool done);
  void completeRequested();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString id_;
  ProjectContextRef ref_;
  bool expanded_ = false;
  _MilestoneHeader* header_;
  QWidget* details_;
  QPushButton* complete_ = nullptr;
  QPoint pressedAt_{-1, -1};
};

/// The form that adds a milestone: title, description, priority chips, Cancel and Add.
class _MilestoneAddForm : public QFrame {
  Q_OBJECT
 public:
  explicit _MilestoneAddForm(bool isDark, QWidget* parent = nullptr);
  [[nodiscard]] QLineEdit* titleField() const { return title_; }
  [[nodiscard]] QLineEdit* descriptionField() const { return description_; }
  [[nodiscard]] QPushButton* addButton() const { return add_; }
  [[nodiscard]] QPushButton* cancelButton() const { return cancel_; }
  [[nodiscard]] const QString& priority() const { return priority_; }
  void setPriority(const QString& priority);
  /// The body to POST, or none when the trimmed title is empty.
  [[nodiscard]] std::optional<Json> body() const;
  void clear();

 signals:
  void addRequested();
  void cancelled();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool isDark_;
  QString priority_ = QStringLiteral("MEDIUM");
  QLineEdit* title_;
  QLineEdit* description_;
  QList<Chip*> chips_;
  QPushButton* cancel_;
  QPushButton* add_;
};

/// "🏁 Milestones": progress, the rows, the frozen line and the add control. Creating a
/// milestone is its own; ticks and completions go to the container through the actions.
class _MilestonesCard : public _SectionCard {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void(QString milestoneId, QString itemId, bool done)> toggle;
    std::function<void(QString milestoneId)> complete;
    std::function<void()> retry;
    /// Reads the vision again after a milestone was added.
    std::function<void()> reload;
  };
  _MilestonesCard(QString projectId, const QList<ProjectMilestone>& milestones, const std::optional<QString>& failure,
                  bool isDark, Actions actions, QWidget* parent = nullptr);

  [[nodiscard]] QList<_MilestoneRow*> rows() const { return rows_; }
  [[nodiscard]] _MilestoneAddForm* form() const { return form_; }
  [[nodiscard]] QPushButton* addMilestoneButton() const { return openForm_; }
  [[nodiscard]] bool isSaving() const { return saving_; }
  void setShowAddForm(bool show);
  /// Sends the form's milestone; a second press while one is being created is ignored.
  QCoro::Task<void> saveMilestone();

 signals:
  void messageShown(const QString& text);

 private:
  QString projectId_;
  Actions actions_;
  QList<_MilestoneRow*> rows_;
  QPushButton* openForm_ = nullptr;
  _MilestoneAddForm* form_ = nullptr;
  bool saving_ = false;
};

}  // namespace hv
