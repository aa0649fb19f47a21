#pragma once

#include "settings/local_disk_cubit.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;
class QFrame;

namespace hv {

/// The "Local disk" section of the settings page: what Halvenor created on this
/// machine, its total against the ceiling, and a "Remove" button per item (after a
/// confirmation). Renders a LocalDiskCubit; shows outcomes in the nearest snack bar.
class LocalDiskSection : public QWidget {
  Q_OBJECT
 public:
  /// Without a container the section makes its own over the backend. Loads at once.
  explicit LocalDiskSection(LocalDiskCubit* cubit = nullptr, QWidget* parent = nullptr);

  [[nodiscard]] LocalDiskCubit* cubit() const { return cubit_; }

  /// Asks whether to remove `item`; true only for "Remove".
  [[nodiscard]] bool confirmRemoval(const LocalFootprintItem& item);

 private:
  void render();
  void requestRemoval(const LocalFootprintItem& item);
  QWidget* buildItemCard(const LocalFootprintItem& item, bool removing);
  void applyCardStyle(QFrame* card, bool error);

  LocalDiskCubit* cubit_;
  QToolButton* refreshButton_;
  QLabel* description_;
  QProgressBar* progress_;
  QFrame* errorCard_;
  QLabel* errorLabel_;
  QFrame* summaryCard_;
  QLabel* summaryIcon_;
  QLabel* summaryLabel_;
  QLabel* emptyLabel_;
  QWidget* itemsBox_;
  QVBoxLayout* itemsLayout_;
};

}  // namespace hv
