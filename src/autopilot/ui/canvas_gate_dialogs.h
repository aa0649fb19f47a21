#pragma once

#include "autopilot/ui/canvas_gate_rules.h"
#include "shared/ui/card_dialog.h"

#include <QPixmap>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;

namespace hv {

/// The small icons of the gates.
enum class GateIcon { robot, robotFilled, shield, checkCircle, circle, rule, chevronUp, chevronDown, close };
[[nodiscard]] QPixmap gateIcon(GateIcon icon, int size, const QColor& color);

/// A dialog that asks for a note (reject with notes, ask for more): a text field of a
/// few lines, focused at once, an optional note under it, the error line, and Cancel
/// and the submit button. An empty text never leaves: the dialog stays with its error
/// line, and typing clears that line. Submitting closes it with the trimmed text.
class GateNoteDialog : public CardDialog {
  Q_OBJECT
 public:
  struct Form {
    QString title;
    QString hint;
    /// A muted note under the field; empty for none.
    QString note;
    QString submitLabel;
    int lines = 4;
    /// The error line for a text; none when it may be sent.
    std::function<std::optional<QString>(const QString&)> errorFor;
  };
  GateNoteDialog(Form form, bool isDark, QWidget* parent = nullptr);

  [[nodiscard]] QPlainTextEdit* field() const { return field_; }
  [[nodiscard]] QString errorLine() const;
  [[nodiscard]] QPushButton* submitButton() const { return submit_; }
  /// Presses the submit button.
  void submit();

 signals:
  /// The trimmed text; the dialog has closed.
  void submitted(const QString& text);

 private:
  Form form_;
  QPlainTextEdit* field_;
  QLabel* error_;
  QPushButton* submit_;
};

/// "Reject this iteration".
[[nodiscard]] GateNoteDialog::Form rejectDialogForm();
/// "What should autopilot build next?".
[[nodiscard]] GateNoteDialog::Form askDialogForm();

/// The issues of a refused action: its message as the title, one line per issue (or
/// that the server did not say why) and "Close".
class IssuesDialog : public CardDialog {
  Q_OBJECT
 public:
  IssuesDialog(const AutopilotActionException& error, bool isDark, QWidget* parent = nullptr);
  [[nodiscard]] const QStringList& lines() const { return lines_; }
  [[nodiscard]] const QString& title() const { return title_; }

 private:
  QString title_;
  QStringList lines_;
};

/// The log of what unattended mode decided, read from the service when the dialog opens
/// (no refresh of its own: close and open it again to see newer decisions): a progress
/// ring while loading, the error, or the concerns it built past and one expandable row
/// per decision.
class DecisionsDialog : public CardDialog {
  Q_OBJECT
 public:
  using Source = std::function<QCoro::Task<Json>(QString projectId)>;
  DecisionsDialog(QString projectId, Source source, bool isDark, QWidget* parent = nullptr);

  enum class Phase { loading, failed, loaded };
  [[nodiscard]] Phase phase() const { return phase_; }
  [[nodiscard]] const DecisionsView& view() const { return view_; }
  /// The text shown now (the error, or the heading, concerns and rows).
  [[nodiscard]] QString shownText() const;

 signals:
  void loaded();

 private:
  void showFailed(const QString& message);
  void showLoaded(const Json& reply);
  void dropLoading();

  bool isDark_;
  Phase phase_ = Phase::loading;
  DecisionsView view_;
  QStackedLayout* pages_;
  QWidget* loadedPage_ = nullptr;
  QWidget* loading_ = nullptr;
  QLabel* failed_;
};

}  // namespace hv
