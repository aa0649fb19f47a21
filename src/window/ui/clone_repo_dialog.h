#pragma once

#include "shared/ui/card_dialog.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace hv {

class ProjectCubit;
class SnackBarHost;
class TextField;

/// What the clone dialog hands back.
struct CloneRequest {
  /// Trimmed, never empty.
  QString url;
  /// Trimmed; none when the field was empty or blank.
  std::optional<QString> branch;
  /// The folder the clone is made in, never empty.
  QString parentFolder;
};

/// Asks for a folder; none when the user cancels.
using FolderPicker = std::function<QCoro::Task<std::optional<QString>>(QWidget* parent)>;

/// "Clone from Remote URL": the repository's address, an optional branch and the folder
/// to clone into. "Clone" checks the fields and closes with a CloneRequest; an error
/// stays until the next check replaces it. Enter in a field does not submit.
class CloneRepoDialog : public CardDialog {
  Q_OBJECT
 public:
  /// `pickDir` is the desktop's folder picker when empty.
  explicit CloneRepoDialog(FolderPicker pickDir = {}, QWidget* parent = nullptr);

  [[nodiscard]] TextField* urlField() const { return url_; }
  [[nodiscard]] TextField* branchField() const { return branch_; }
  [[nodiscard]] QPushButton* chooseButton() const { return choose_; }
  [[nodiscard]] QPushButton* cloneButton() const { return clone_; }
  [[nodiscard]] QPushButton* cancelButton() const { return cancel_; }
  /// The chosen parent folder, if any.
  [[nodiscard]] const std::optional<QString>& parentFolder() const { return parent_; }
  /// The message on show, if any.
  [[nodiscard]] const std::optional<QString>& errorMessage() const { return error_; }
  /// The outcome once "Clone" succeeded.
  [[nodiscard]] const std::optional<CloneRequest>& request() const { return result_; }

  /// Runs the folder picker; a returned path becomes the parent folder.
  void _pickDir();
  /// Checks the fields; closes with the request when they hold.
  void _submit();

  /// Shows the dialog over `parent` and yields its request; none when dismissed.
  static QCoro::Task<std::optional<CloneRequest>> ask(QWidget* parent, FolderPicker pickDir = {});

 signals:
  /// The folder picker returned (with or without a folder).
  void pickFinished();

 private:
  QCoro::Task<void> runPick();
  void setError(const QString& message);
  void renderFolder();

  FolderPicker pickDir_;
  std::optional<QString> parent_;
  std::optional<QString> error_;
  std::optional<CloneRequest> result_;
  TextField* url_;
  TextField* branch_;
  QLabel* folderLabel_;
  QPushButton* choose_;
  QLabel* errorLabel_;
  QPushButton* cancel_;
  QPushButton* clone_;
};

/// The clone flow behind the menu item, as the window runs it.
struct CloneFlow {
  /// Shows the dialog; none when dismissed. CloneRepoDialog::ask when empty.
  std::function<QCoro::Task<std::optional<CloneRequest>>(QWidget* parent)> ask;
  /// Clones, links and opens the project; yields the new folder; throws a message for the user.
  std::function<QCoro::Task<QString>(const CloneRequest& request)> clone;
  /// Pins the new folder in the chat.
  std::function<void(const QString& path)> pinHostPath;
  /// Opens the files rail.
  std::function<void()> openFilesRail;
};

/// Asks for a repository, clones it through `flow` and reports in snack bars over
/// `window`: "⏳ Cloning repository…", then "✓ Cloned into <path>" or "⚠️ Clone failed: <why>".
QCoro::Task<void> cloneFromUrl(QPointer<QWidget> window, CloneFlow flow);

/// The clone step over the project container.
[[nodiscard]] std::function<QCoro::Task<QString>(const CloneRequest&)> cloneWith(ProjectCubit& cubit);

}  // namespace hv
