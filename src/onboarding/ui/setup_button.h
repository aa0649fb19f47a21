#pragma once

#include "onboarding/setup_registry.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QToolButton>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;

namespace hv {

class SetupSheet;

/// How the setup button is made.
struct SetupButtonOptions {
  /// The items it offers (a registry over the real services when none).
  std::optional<SetupRegistry> registry;
  /// The colour of its icon and label (the theme's on-surface-variant when none).
  std::optional<QColor> color;
};

/// The title bar's way to the optional setup: a tune icon, "Set up" and a badge with
/// the number of items that can be set up now. It is hidden while there is none. A
/// click opens the "Optional setup" sheet over the items; the list is checked when the
/// button is made and again after the sheet closes, never otherwise.
class SetupButton : public QToolButton {
  Q_OBJECT
 public:
  explicit SetupButton(SetupButtonOptions options = {}, QWidget* parent = nullptr);

  /// The items that are not done, as last checked.
  [[nodiscard]] const QList<SetupItem>& items() const { return items_; }
  /// How many of them can be set up now.
  [[nodiscard]] int pending() const;
  /// The sheet while it is open.
  [[nodiscard]] SetupSheet* sheet() const { return sheet_; }

  /// Checks the items again.
  void refresh();
  /// Opens the sheet (what a click does).
  void openSheet();

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  /// A check of the items ended and the button shows its outcome.
  void refreshed();

 private:
  QCoro::Task<void> _refresh();
  QCoro::Task<void> _open();
  void render();

  SetupRegistry registry_;
  std::optional<QColor> color_;
  QList<SetupItem> items_;
  int generation_ = 0;
  QPointer<SetupSheet> sheet_;
  QLabel* icon_;
  QLabel* label_;
  QLabel* badge_;
};

}  // namespace hv
