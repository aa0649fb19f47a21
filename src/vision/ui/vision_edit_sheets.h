#pragma once

#include "core/json.h"
#include "models/vision_models.h"

#include <QDialog>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace hv {

class VisionCubit;

/// A list of one-line fields that grows with "Add" and shrinks with each row's remove
/// button; it never has fewer than one row. Each row may carry a tag (the index of the
/// loaded entry it came from, -1 for a new row).
class _EditableList : public QWidget {
  Q_OBJECT
 public:
  _EditableList(QString hint, QString addLabel, QColor color, bool isDark, QWidget* parent = nullptr);
  void addRow(const QString& text = {}, int tag = -1);
  void removeRow(int index);
  [[nodiscard]] int rowCount() const { return int(rows_.size()); }
  [[nodiscard]] QLineEdit* field(int index) const;
  [[nodiscard]] QPushButton* removeButton(int index) const;
  [[nodiscard]] QPushButton* addButton() const { return add_; }
  [[nodiscard]] int tag(int index) const;

 private:
  void refreshRemoveButtons();

  struct Row {
    QWidget* widget;
    QLineEdit* field;
    QPushButton* remove;
    int tag;
  };
  QString hint_;
  QColor color_;
  bool isDark_;
  QVBoxLayout* rowsLayout_;
  QList<Row> rows_;
  QPushButton* add_;
};

/// The frame of the three edit sheets: a header (icon, title, close), the fields, and
/// Cancel and Save. Save PUTs the whole record, then reloads the vision and closes; a
/// failure shows "Save failed: " and keeps everything typed. Escape closes it unsaved.
class _VisionSheetFrame : public QDialog {
  Q_OBJECT
 public:
  _VisionSheetFrame(QString projectId, const QString& icon, const QString& title, VisionCubit* vision, bool isDark,
                    QWidget* parent);

  [[nodiscard]] QPushButton* saveButton() const { return save_; }
  [[nodiscard]] QPushButton* cancelButton() const { return cancel_; }
  [[nodiscard]] QPushButton* closeButton() const { return close_; }
  [[nodiscard]] bool isSaving() const { return saving_; }
  /// The record this sheet would PUT now, or none when its own checks refuse it (after
  /// telling the user why).
  [[nodiscard]] virtual std::optional<Json> body() = 0;
  QCoro::Task<void> save();

  /// Rises from the bottom of its window; inside it where the display places windows itself.
  void setVisible(bool visible) override;
  /// Places the sheet along the bottom of `window`, as tall as it needs up to the window's height.
  void placeOver(QWidget* window);

 signals:
  void messageShown(const QString& text);

 protected:
  /// PUTs `body` with the sheet's own call.
  virtual QCoro::Task<void> put(QString projectId, Json body) = 0;
  void showMessage(const QString& text);
  [[nodiscard]] QVBoxLayout* fields() const { return fields_; }
  [[nodiscard]] QLabel* caption(const QString& text, const QColor& color);
  void paintEvent(QPaintEvent* event) override;

  bool isDark_;

 private:
  QString projectId_;
  QPointer<VisionCubit> vision_;
  QVBoxLayout* fields_;
  QPushButton* close_;
  QPushButton* cancel_;
  QPushButton* save_;
  bool saving_ = false;
};

/// "Edit Vision": statement, problem, target users and success metrics. Constraints and
/// assumptions go back as they were loaded.
class _VisionEditSheet : public _VisionSheetFrame {
  Q_OBJECT
 public:
  _VisionEditSheet(QString projectId, std::optional<ProjectVision> vision, VisionCubit* cubit, bool isDark,
                   QWidget* parent = nullptr);
  [[nodiscard]] std::optional<Json> body() override;
  [[nodiscard]] QPlainTextEdit* visionField() const { return vision_; }
  [[nodiscard]] QPlainTextEdit* problemField() const { return problem_; }
  [[nodiscard]] _EditableList* users() const { return users_; }
  [[nodiscard]] _EditableList* metrics() const { return metrics_; }

 protected:
  QCoro::Task<void> put(QString projectId, Json body) override;

 private:
  std::optional<ProjectVision> current_;
  QPlainTextEdit* vision_;
  QPlainTextEdit* problem_;
  _EditableList* users_;
  _EditableList* metrics_;
};

/// "Edit Scope": in-scope and out-of-scope items. Rows that came from loaded items keep
/// their ids and categories; boundaries and open questions go back as they were.
class _ScopeEditSheet : public _VisionSheetFrame {
  Q_OBJECT
 public:
  _ScopeEditSheet(QString projectId, std::optional<ProjectScope> scope, VisionCubit* cubit, bool isDark,
                  QWidget* parent = nullptr);
  [[nodiscard]] std::optional<Json> body() override;
  [[nodiscard]] _EditableList* inScope() const { return in_; }
  [[nodiscard]] _EditableList* outOfScope() const { return out_; }

 protected:
  QCoro::Task<void> put(QString projectId, Json body) override;

 private:
  std::optional<ProjectScope> current_;
  _EditableList* in_;
  _EditableList* out_;
};

/// "Edit Tech Stack": category and choice pairs and a summary. Refuses an empty stack.
class _TechStackEditSheet : public _VisionSheetFrame {
  Q_OBJECT
 public:
  _TechStackEditSheet(QString projectId, const std::optional<ProjectTechStack>& stack, VisionCubit* cubit, bool isDark,
                      QWidget* parent = nullptr);
  [[nodiscard]] std::optional<Json> body() override;
  void addRow(const QString& category = {}, const QString& choice = {});
  void removeRow(int index);
  [[nodiscard]] int rowCount() const { return int(rows_.size()); }
  [[nodiscard]] QLineEdit* categoryField(int index) const { return rows_.value(index).category; }
  [[nodiscard]] QLineEdit* choiceField(int index) const { return rows_.value(index).choice; }
  [[nodiscard]] QPushButton* removeButton(int index) const { return rows_.value(index).remove; }
  [[nodiscard]] QPlainTextEdit* summaryField() const { return summary_; }

 protected:
  QCoro::Task<void> put(QString projectId, Json body) override;

 private:
  void refreshRemoveButtons();

  struct Row {
    QWidget* widget = nullptr;
    QLineEdit* category = nullptr;
    QLineEdit* choice = nullptr;
    QPushButton* remove = nullptr;
  };
  QList<Row> rows_;
  QVBoxLayout* rowsLayout_;
  QPlainTextEdit* summary_;
};

/// Open the sheets over the window of `context` (each deletes itself when closed).
_VisionEditSheet* openVisionEditSheet(QWidget* context, const QString& projectId,
                                      const std::optional<ProjectVision>& vision, VisionCubit* cubit);
_ScopeEditSheet* openScopeEditSheet(QWidget* context, const QString& projectId,
                                    const std::optional<ProjectScope>& scope, VisionCubit* cubit);
_TechStackEditSheet* openTechStackEditSheet(QWidget* context, const QString& projectId,
                                            const std::optional<ProjectTechStack>& stack, VisionCubit* cubit);

}  // namespace hv
