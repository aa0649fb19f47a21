#pragma once

#include "onboarding/setup_registry.h"
#include "shared/ui/card_dialog.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QVBoxLayout;

namespace hv {

/// The "Optional setup" dialog: one row per item with its status, what it gives and
/// what works without it, and a "Set up" button on the items that can be set up now.
/// A successful setup closes it; a failed one keeps it open with a snack bar. It works
/// on the list it was opened with and checks nothing again while open.
class SetupSheet : public CardDialog {
  Q_OBJECT
 public:
  explicit SetupSheet(QList<SetupItem> items, QWidget* parent = nullptr);

  [[nodiscard]] const QList<SetupItem>& items() const { return items_; }
  /// The item whose setup is running (the spinner's row); none when none is.
  [[nodiscard]] const std::optional<QString>& runningId() const { return runningId_; }

  /// Runs the setup of the item `id` (what its "Set up" button does).
  void runItem(const QString& id);

 signals:
  /// A setup started from the sheet ended; `ok` when the item is set up.
  void itemRunEnded(const QString& id, bool ok);

 private:
  QCoro::Task<void> _run(SetupItem item);
  QWidget* _row(const SetupItem& item);
  void renderRows();

  QList<SetupItem> items_;
  std::optional<QString> runningId_;
  QWidget* rows_;
  QVBoxLayout* rowsLayout_;
};

}  // namespace hv
