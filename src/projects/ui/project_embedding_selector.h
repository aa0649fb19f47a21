#pragma once

#include "projects/embedding_selection.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace hv {

class ProgressRing;

/// Chooses the embedding model with which the service indexes one project's code, or
/// lets the project follow the global choice. Every change re-indexes the project, so it
/// is confirmed first.
class ProjectEmbeddingSelector : public QWidget {
  Q_OBJECT
 public:
  /// Asks to confirm (title, text): true for "Apply & re-index". A card dialog when empty.
  using Confirm = std::function<QCoro::Task<bool>(QString title, QString text)>;

  explicit ProjectEmbeddingSelector(QString projectId, QWidget* parent = nullptr, Confirm confirm = {});

  /// Loads the project's configuration (on first show, and after every applied change).
  QCoro::Task<void> load();
  /// Confirms and applies the current choice, as the button does.
  QCoro::Task<void> apply();

  [[nodiscard]] const EmbeddingSelection& selection() const { return selection_; }
  [[nodiscard]] bool isLoading() const { return loading_; }
  [[nodiscard]] bool isBusy() const { return busy_; }
  [[nodiscard]] QComboBox* dropDown() const { return dropDown_; }
  [[nodiscard]] QLineEdit* urlField() const { return urlField_; }
  [[nodiscard]] QLineEdit* modelField() const { return modelField_; }
  [[nodiscard]] QPushButton* applyButton() const { return apply_; }
  /// The line shown instead of the form ("Loading…", "Code index unavailable (…).").
  [[nodiscard]] QString statusText() const;
  [[nodiscard]] QString activeHintText() const;

 signals:
  /// A message for the user was shown (the applied model, or why it failed).
  void messageShown(const QString& text);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void render();
  void showMessage(const QString& text, int durationMs);

  QString projectId_;
  Confirm confirm_;
  EmbeddingSelection selection_;
  bool loading_ = true;
  bool busy_ = false;
  bool loadStarted_ = false;
  QStackedLayout* stack_;
  QLabel* status_;
  QWidget* form_;
  QComboBox* dropDown_;
  QLabel* note_;
  QLabel* urlLabel_;
  QLineEdit* urlField_;
  QLabel* modelLabel_;
  QLineEdit* modelField_;
  QPushButton* apply_;
  ProgressRing* spinner_;
  QLabel* activeHint_;
};

}  // namespace hv
