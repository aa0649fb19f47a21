#pragma once

#include "models/project_models.h"
#include "shared/ui/card_dialog.h"

#include <QList>
#include <QStringList>

class QPushButton;
class QCheckBox;

namespace hv {

/// "Claim projects": one checkbox row per project of another local user ("owner: …");
/// "Claim N" closes it with the ticked ids (in the order they were ticked) and is
/// disabled while none is ticked.
class ClaimDialog : public CardDialog {
  Q_OBJECT
 public:
  explicit ClaimDialog(const QList<Project>& projects, QWidget* parent = nullptr);

  /// The ticked project ids, in the order they were ticked.
  [[nodiscard]] const QStringList& chosen() const { return chosen_; }
  [[nodiscard]] QPushButton* claimButton() const { return claim_; }
  [[nodiscard]] QList<QCheckBox*> checkBoxes() const { return boxes_; }

 private:
  void refresh();

  QStringList chosen_;
  QPushButton* claim_;
  QList<QCheckBox*> boxes_;
};

}  // namespace hv
