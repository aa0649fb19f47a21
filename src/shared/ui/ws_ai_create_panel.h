#pragma once

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QFrame;

namespace hv {

class ProgressRing;

/// What the caller of a create panel supplies.
struct WsAiCreatePanelConfig {
  /// Placeholder of the description field, an example description.
  QString hint;
  QString submitLabel;
  /// Second line of the header.
  QString subtitle;
  /// Does the creation with the trimmed, non-empty description; throws on failure.
  std::function<QCoro::Task<void>(QString description)> onSubmit;
  /// Closes the panel; the caller removes it.
  std::function<void()> onClose;
};

/// The form through which the user asks the service to create something from a free-text
/// description: an error box, a close cross, a header, a 4-to-10-line field focused on
/// open, "Cancel" and the submit button. While the caller's onSubmit runs the form is
/// busy; a failure shows its message here, success closes the panel through onClose.
///
/// Enter inserts a line break; Ctrl+Enter submits as the button does; Escape closes.
class WsAiCreatePanel : public QWidget {
  Q_OBJECT
 public:
  explicit WsAiCreatePanel(WsAiCreatePanelConfig config, QWidget* parent = nullptr);

  [[nodiscard]] QPlainTextEdit* field() const { return field_; }
  [[nodiscard]] QPushButton* submitButton() const { return submit_; }
  [[nodiscard]] QPushButton* cancelButton() const { return cancel_; }
  [[nodiscard]] QPushButton* closeButton() const { return close_; }
  [[nodiscard]] bool isBusy() const { return busy_; }
  /// The message in the error box, if one shows.
  [[nodiscard]] const std::optional<QString>& error() const { return error_; }

  /// Submits the field's text as the button does.
  void _submit();

  /// Shown when the description is empty or blank.
  static QString emptyDescriptionMessage();
  /// The printed text of a failure without its leading type label ("Exception: " of a plain
  /// error, "ApiException: " of a service error); other text is kept as it is.
  [[nodiscard]] static QString failureMessage(const QString& printed);

  static constexpr int kMinLines = 4;
  static constexpr int kMaxLines = 10;

 signals:
  /// The busy state or the error changed.
  void stateChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void close();
  void setBusy(bool busy);
  void setError(std::optional<QString> error);
  void fitFieldHeight();
  void placeSpinner();
  void refreshIcons();

  WsAiCreatePanelConfig config_;
  bool busy_ = false;
  bool closed_ = false;
  bool focusedOnce_ = false;
  std::optional<QString> error_;

  QFrame* errorBox_;
  QLabel* errorIcon_;
  QLabel* errorText_;
  QPushButton* close_;
  QLabel* badgeIcon_;
  QFrame* badge_;
  QPlainTextEdit* field_;
  QPushButton* cancel_;
  QPushButton* submit_;
  ProgressRing* spinner_;
};

}  // namespace hv
