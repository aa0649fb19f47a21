#pragma once

#include "shared/ui/card_dialog.h"
#include "shared/ui/glyph_icons.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QDialog;

namespace hv {

/// One block of a dialog's content, in the look of its kind.
struct DialogBlock {
  enum class Kind {
    Body,       ///< the dialog's content text
    Note,       ///< small muted text
    SmallNote,  ///< smaller muted text
    Mono,       ///< selectable monospaced text (error details)
  };
  Kind kind = Kind::Body;
  QString text;
};

/// One button of a choice dialog and the answer it gives.
struct DialogChoice {
  QString label;
  bool answer = false;
  CardDialog::ActionKind kind = CardDialog::ActionKind::Text;
};

/// What a choice dialog shows.
struct ChoiceDialogSpec {
  std::optional<GlyphIcon> icon;
  QString title;
  QList<DialogBlock> blocks;
  QList<DialogChoice> choices;
  /// Whether Escape or closing the window dismisses it (answering nothing).
  bool dismissible = true;
  /// Width of the content, in logical pixels.
  int contentWidth = 440;
};

/// A question in a card dialog: icon, title, blocks of text and one button per answer.
/// Every button closes it with its answer; a dismissed dialog answers nothing.
class ChoiceDialog : public CardDialog {
  Q_OBJECT
 public:
  explicit ChoiceDialog(ChoiceDialogSpec spec, QWidget* parent = nullptr);

  /// The answer given once it has closed; none while open or when dismissed.
  [[nodiscard]] std::optional<bool> answer() const;
  [[nodiscard]] const ChoiceDialogSpec& spec() const { return spec_; }

  /// Dismisses it, unless it cannot be dismissed.
  void reject() override;

 private:
  void restyleIcon();
  ChoiceDialogSpec spec_;
};

/// Adds the blocks to `content`'s column (made when it has none), each in the look of its kind.
void addDialogBlocks(QWidget* content, const QList<DialogBlock>& blocks);

/// Shows a choice dialog over `parent` and waits for the answer: none when it was
/// dismissed, or when `parent` went away first.
QCoro::Task<std::optional<bool>> askChoice(QWidget* parent, ChoiceDialogSpec spec);

/// Waits until `dialog` finishes (its result code) or is destroyed (0). The waiting
/// coroutine resumes from the event loop, never inside the dialog's own signal.
QCoro::Task<int> dialogFinished(QDialog* dialog);

}  // namespace hv
