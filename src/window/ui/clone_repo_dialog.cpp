#include "window/ui/clone_repo_dialog.h"

#include "core/error_text.h"
#include "core/log.h"
#include "projects/project_cubit.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/snack_bar_host.h"
#include "shared/ui/text_field.h"
#include "theme/app_theme.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <utility>

namespace hv {

namespace {

constexpr int kContentWidth = 460;

QCoro::Task<std::optional<QString>> desktopFolderPicker(QWidget* parent) {
  const QString folder = QFileDialog::getExistingDirectory(parent, {}, QDir::homePath());
  co_return folder.isEmpty() ? std::nullopt : std::optional<QString>(folder);
}

SnackBarHost* snackHostFor(QWidget* window) {
  if (!window) return nullptr;
  if (SnackBarHost* host = SnackBarHost::of(window)) return host;
  return new SnackBarHost(window);
}

}  // namespace

CloneRepoDialog::CloneRepoDialog(FolderPicker pickDir, QWidget* parent)
    : CardDialog(parent), pickDir_(pickDir ? std::move(pickDir) : FolderPicker(desktopFolderPicker)) {
  setObjectName(QStringLiteral("CloneRepoDialog"));
  setTitle(QStringLiteral("Clone from Remote URL"));
  setWindowTitle(QStringLiteral("Clone from Remote URL"));
  setAccessibleName(windowTitle());
  const bool dark = AppTheme::themeFor(this).isDark;

  auto* content = new QWidget;
  content->setFixedWidth(kContentWidth);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  url_ = new TextField(QStringLiteral("Remote URL"), content);
  url_->setPlaceholderText(QStringLiteral("https://github.com/org/repo.git"));
  url_->input()->setAccessibleName(QStringLiteral("Remote URL"));
  column->addWidget(url_);
  column->addSpacing(12);

  branch_ = new TextField(QStringLiteral("Branch (optional)"), content);
  branch_->setPlaceholderText(QStringLiteral("e.g. main"));
  branch_->input()->setAccessibleName(QStringLiteral("Branch (optional)"));
  column->addWidget(branch_);
  column->addSpacing(12);

  auto* folderRow = new QHBoxLayout;
  folderRow->setSpacing(8);
  folderLabel_ = new QLabel(content);
  folderLabel_->setObjectName(QStringLiteral("CloneTargetFolder"));
  folderLabel_->setMinimumWidth(0);
  folderLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  folderRow->addWidget(folderLabel_, 1);
  choose_ = new QPushButton(glyphIcon(GlyphIcon::FolderOpen, 16, AppTheme::primary(dark)), QStringLiteral("Choose…"),
                            content);
  choose_->setObjectName(QStringLiteral("CloneChooseFolder"));
  choose_->setAutoDefault(false);
  connect(choose_, &QPushButton::clicked, this, &CloneRepoDialog::_pickDir);
  folderRow->addWidget(choose_);
  column->addLayout(folderRow);

  errorLabel_ = new QLabel(content);
  errorLabel_->setObjectName(QStringLiteral("CloneError"));
  errorLabel_->setWordWrap(true);
  errorLabel_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; margin-top: 10px;")
                                 .arg(AppTheme::themeFor(this).colorScheme.error.name()));
  errorLabel_->hide();
  column->addWidget(errorLabel_);
  setContent(content);

  cancel_ = addAction(QStringLiteral("Cancel"), ActionKind::Text);
  clone_ = addAction(QStringLiteral("Clone"), ActionKind::Primary);
  // Enter in a field must not clone: no button is the dialog's default.
  for (QPushButton* b : {cancel_, clone_}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(clone_, &QPushButton::clicked, this, &CloneRepoDialog::_submit);
  renderFolder();
  url_->input()->setFocus();
  // The card takes the width of its 460 px content.
  // (adjustSize would cap a window at two thirds of a small screen and cut the card.)
  layout()->setSizeConstraint(QLayout::SetMinimumSize);
  resize(sizeHint());
}

void CloneRepoDialog::renderFolder() {
  const bool dark = AppTheme::themeFor(this).isDark;
  const bool chosen = parent_ && !parent_->isEmpty();
  const QString text = chosen ? *parent_ : QStringLiteral("No target folder chosen");
  const QColor color = chosen ? AppTheme::themeFor(this).colorScheme.onSurface : AppTheme::iconMuted(dark);
  folderLabel_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(color.name()));
  folderLabel_->setToolTip(chosen ? *parent_ : QString());
  const int room = kContentWidth - choose_->sizeHint().width() - 8;
  folderLabel_->setText(folderLabel_->fontMetrics().elidedText(text, Qt::ElideMiddle, room));
}

void CloneRepoDialog::_pickDir() {
  QCoro::connect(runPick(), this, [] {});
}

QCoro::Task<void> CloneRepoDialog::runPick() {
  QPointer<CloneRepoDialog> self(this);
  FolderPicker pick = pickDir_;
  const std::optional<QString> folder = co_await pick(this);
  if (!self) co_return;
  // A cancelled picker keeps the earlier choice.
  if (folder && !folder->isEmpty() && isVisible()) {
    parent_ = *folder;
    renderFolder();
  }
  emit pickFinished();
}

void CloneRepoDialog::setError(const QString& message) {
  error_ = message;
  errorLabel_->setText(message);
  errorLabel_->show();
  resize(sizeHint());
}

void CloneRepoDialog::_submit() {
  const QString url = url_->text().trimmed();
  if (url.isEmpty()) {
    setError(QStringLiteral("Enter a remote URL."));
    return;
  }
  if (!parent_ || parent_->isEmpty()) {
    setError(QStringLiteral("Choose a target parent folder."));
    return;
  }
  const QString branch = branch_->text().trimmed();
  result_ = CloneRequest{
      .url = url, .branch = branch.isEmpty() ? std::nullopt : std::optional<QString>(branch), .parentFolder = *parent_};
  accept();
}

QCoro::Task<std::optional<CloneRequest>> CloneRepoDialog::ask(QWidget* parent, FolderPicker pickDir) {
  QPointer<CloneRepoDialog> dialog(new CloneRepoDialog(std::move(pickDir), parent));
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->open();
  co_await qCoro(dialog.data(), &QDialog::finished);
  if (!dialog) co_return std::nullopt;
  std::optional<CloneRequest> result = dialog->QDialog::result() == QDialog::Accepted ? dialog->result_ : std::nullopt;
  dialog->deleteLater();
  co_return result;
}

QCoro::Task<void> cloneFromUrl(QPointer<QWidget> window, CloneFlow flow) {
  if (!window) co_return;
  std::function<QCoro::Task<std::optional<CloneRequest>>(QWidget*)> ask = flow.ask;
  if (!ask) ask = [](QWidget* parent) { return CloneRepoDialog::ask(parent); };
  const std::optional<CloneRequest> request = co_await ask(window.data());
  if (!request || !window || !window->isVisible()) co_return;
  // The snack bars go where the window is now, even if the window changes meanwhile.
  QPointer<SnackBarHost> snacks = snackHostFor(window.data());
  if (snacks) snacks->showMessage(QStringLiteral("⏳ Cloning repository…"), 4000);
  QString path;
  std::exception_ptr failure;
  try {
    path = co_await flow.clone(*request);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The container's messages already hide any credentials of the address.
    if (snacks) snacks->showMessage(QStringLiteral("⚠️ Clone failed: ") + errorText(failure));
    co_return;
  }
  if (flow.pinHostPath) flow.pinHostPath(path);
  if (window && window->isVisible() && flow.openFilesRail) flow.openFilesRail();
  if (snacks) snacks->showMessage(QStringLiteral("✓ Cloned into ") + path);
}

std::function<QCoro::Task<QString>(const CloneRequest&)> cloneWith(ProjectCubit& cubit) {
  QPointer<ProjectCubit> guard(&cubit);
  return [guard](const CloneRequest& request) -> QCoro::Task<QString> {
    const CloneRequest copy = request;
    if (!guard) throw std::runtime_error("The project window was closed.");
    co_return co_await guard->cloneFromUrl(copy.url, copy.parentFolder, copy.branch);
  };
}

}  // namespace hv
