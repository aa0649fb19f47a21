#pragma once

#include "shared/ui/card_dialog.h"

#include <QString>

#include <optional>

class QLabel;
class QProgressBar;

namespace hv {

/// The fixed texts of a progress dialog.
struct ProgressDialogTexts {
  QString title;
  /// The one button; it closes the dialog while the work goes on.
  QString closeLabel;
  /// Small muted text under the detail.
  QString footnote;
  /// The step text below the bar instead of above it.
  bool stepBelowBar = false;
};

/// A card dialog that follows long work: the current step, a bar (determinate with a
/// fraction, turning without one), a small detail line and a footnote. Closing it,
/// by its button or by Escape, never stops the work.
class ProgressCardDialog : public CardDialog {
  Q_OBJECT
 public:
  explicit ProgressCardDialog(ProgressDialogTexts texts, QWidget* parent = nullptr);

  void setStep(const QString& step);
  /// 0 to 1 (clamped); none makes the bar indeterminate.
  void setFraction(std::optional<double> fraction);
  /// Small muted line below the bar; hidden when empty.
  void setDetail(const QString& detail);

  [[nodiscard]] QString step() const;
  [[nodiscard]] std::optional<double> fraction() const { return fraction_; }
  [[nodiscard]] QString detail() const;

 private:
  QLabel* step_;
  QProgressBar* bar_;
  QLabel* detail_;
  std::optional<double> fraction_;
};

}  // namespace hv
