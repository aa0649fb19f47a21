#pragma once

#include "settings/account_embedding_selection.h"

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
}

namespace hv::settings_views {

/// The account-wide embedding model of the code index: which model is in use, the
/// choices the service offers, and "Apply & re-index", which re-indexes every project.
/// Nothing of it is stored on this machine.
class _EmbeddingModelSetting : public QWidget {
  Q_OBJECT
 public:
  /// Asks to confirm (title, text): true for "Switch & re-index". A card dialog when empty.
  using Confirm = std::function<QCoro::Task<bool>(QString title, QString text)>;
  explicit _EmbeddingModelSetting(Confirm confirm = {}, QWidget* parent = nullptr);

  QCoro::Task<void> _load();
  QCoro::Task<void> _apply();

  [[nodiscard]] const AccountEmbeddingSelection& selection() const { return selection_; }
  [[nodiscard]] bool isLoading() const { return loading_; }
  [[nodiscard]] bool isApplying() const { return applying_; }
  [[nodiscard]] QComboBox* dropDown() const { return dropDown_; }
  [[nodiscard]] QLineEdit* urlField() const { return urlField_; }
  [[nodiscard]] QLineEdit* modelField() const { return modelField_; }
  [[nodiscard]] QPushButton* applyButton() const { return apply_; }
  /// The line shown instead of the form ("Loading…", "Code index unavailable (…).").
  [[nodiscard]] QString statusText() const;
  [[nodiscard]] QString currentText() const;

 signals:
  /// A snack-bar message was shown.
  void messageShown(const QString& text);
  /// A load or an apply has settled.
  void settled();

 private:
  void render();
  void showMessage(const QString& text, int durationMs, bool failure);

  Confirm confirm_;
  AccountEmbeddingSelection selection_;
  bool loading_ = true;
  bool applying_ = false;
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
  QLabel* current_;
};

}  // namespace hv::settings_views
