#include "projects/ui/project_embedding_selector.h"

#include "api/project_api.h"
#include "core/error_text.h"
#include "shared/ui/choice_dialog.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/snack_bar_host.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace hv {

ProjectEmbeddingSelector::ProjectEmbeddingSelector(QString projectId, QWidget* parent, Confirm confirm)
    : QWidget(parent), projectId_(std::move(projectId)), confirm_(std::move(confirm)) {
  stack_ = new QStackedLayout(this);
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  status_->setProperty("hvTone", QStringLiteral("muted"));
  form_ = new QWidget(this);
  auto* column = new QVBoxLayout(form_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  dropDown_ = new QComboBox(form_);
  dropDown_->setAccessibleName(tr("Embedding model"));
  dropDown_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  dropDown_->setMinimumContentsLength(24);
  note_ = new QLabel(form_);
  note_->setWordWrap(true);
  note_->setProperty("hvText", QStringLiteral("bodySmall"));
  note_->setProperty("hvTone", QStringLiteral("muted"));
  urlLabel_ = new QLabel(tr("Embedding server URL"), form_);
  urlField_ = new QLineEdit(form_);
  urlField_->setPlaceholderText(tr("http://your-embedding-server:port"));
  urlLabel_->setBuddy(urlField_);
  urlField_->setAccessibleName(urlLabel_->text());
  modelLabel_ = new QLabel(tr("Model name"), form_);
  modelField_ = new QLineEdit(form_);
  modelField_->setPlaceholderText(tr("e.g. text-embedding-3-small / nomic-embed-text"));
  modelLabel_->setBuddy(modelField_);
  modelField_->setAccessibleName(modelLabel_->text());
  auto* row = new QHBoxLayout;
  apply_ = new QPushButton(tr("Apply && re-index"), form_);
  spinner_ = new ProgressRing(apply_, 14);
  spinner_->hide();
  activeHint_ = new QLabel(form_);
  activeHint_->setProperty("hvText", QStringLiteral("bodySmall"));
  activeHint_->setProperty("hvTone", QStringLiteral("muted"));
  activeHint_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(apply_);
  row->addSpacing(10);
  row->addWidget(activeHint_, 1);
  for (QWidget* w : std::initializer_list<QWidget*>{dropDown_, note_, urlLabel_, urlField_, modelLabel_, modelField_})
    column->addWidget(w);
  column->addLayout(row);
  stack_->addWidget(status_);
  stack_->addWidget(form_);

  connect(dropDown_, &QComboBox::activated, this, [this](int index) {
    selection_.selectedId = dropDown_->itemData(index).toString();
    render();
  });
  connect(urlField_, &QLineEdit::textEdited, this, [this](const QString& text) {
    selection_.urlField = text;
    render();
  });
  connect(modelField_, &QLineEdit::textEdited, this, [this](const QString& text) {
    selection_.modelField = text;
    render();
  });
  connect(apply_, &QPushButton::clicked, this, [this] { (void)apply(); });
  render();
}

void ProjectEmbeddingSelector::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!loadStarted_) (void)load();
}

QCoro::Task<void> ProjectEmbeddingSelector::load() {
  loadStarted_ = true;
  QPointer<ProjectEmbeddingSelector> self(this);
  const std::optional<Json> reply = co_await ProjectApi::getProjectEmbeddingConfig(projectId_);
  if (!self) co_return;  // the selector went away: dropped
  std::optional<EmbeddingConfig> config;
  if (reply && reply->is_object()) config = EmbeddingConfig::fromJson(*reply);
  selection_ = EmbeddingSelection::loaded(std::move(config));
  loading_ = false;
  render();
}

QCoro::Task<void> ProjectEmbeddingSelector::apply() {
  QPointer<ProjectEmbeddingSelector> self(this);
  const EmbeddingSelection chosen = selection_;
  if (!chosen.changed() || busy_) co_return;
  const QString label = chosen.label();
  bool yes = false;
  if (confirm_) {
    auto confirm = confirm_;
    yes = co_await confirm(chosen.confirmTitle(), chosen.confirmText());
  } else {
    ChoiceDialogSpec spec{
        .title = chosen.confirmTitle(),
        .blocks = {DialogBlock{.text = chosen.confirmText()}},
        .choices = {
            DialogChoice{.label = tr("Cancel"), .answer = false},
            DialogChoice{.label = tr("Apply && re-index"), .answer = true, .kind = CardDialog::ActionKind::Primary}}};
    const std::optional<bool> answer = co_await askChoice(this, std::move(spec));
    yes = answer.value_or(false);
  }
  if (!self || !yes) co_return;
  busy_ = true;
  render();
  ProjectApi::ProjectEmbeddingChoice choice;
  if (chosen.followsGlobal()) {
    choice.clear = true;
  } else {
    const EmbeddingOption* option = chosen.selected();
    choice.api = option->api;
    choice.model = chosen.model();
    choice.url = chosen.needsUrl() ? chosen.url() : option->url;
  }
  std::exception_ptr failure;
  try {
    (void)co_await ProjectApi::setProjectEmbeddingModel(projectId_, choice);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    busy_ = false;
    render();
    showMessage(tr("Switch failed: %1").arg(errorText(failure)), 6000);
    co_return;
  }
  showMessage(tr("Set to %1 — re-indexing this project.").arg(label), 4000);
  co_await load();
  if (!self) co_return;
  busy_ = false;
  render();
}

void ProjectEmbeddingSelector::showMessage(const QString& text, int durationMs) {
  SnackBarHost* host = SnackBarHost::of(this);
  if (!host) host = new SnackBarHost(window());
  host->showMessage(text, durationMs);
  emit messageShown(text);
}

QString ProjectEmbeddingSelector::statusText() const {
  return stack_->currentWidget() == status_ ? status_->text() : QString();
}

QString ProjectEmbeddingSelector::activeHintText() const { return activeHint_->toolTip(); }

void ProjectEmbeddingSelector::render() {
  if (loading_) {
    status_->setText(tr("Loading…"));
    stack_->setCurrentWidget(status_);
    return;
  }
  const auto& config = selection_.config;
  if (!config || config->error) {
    status_->setText(tr("Code index unavailable (%1).").arg(config ? *config->error : tr("offline")));
    stack_->setCurrentWidget(status_);
    return;
  }
  stack_->setCurrentWidget(form_);
  // The drop-down: the global default, then each option.
  QSignalBlocker block(dropDown_);
  dropDown_->clear();
  dropDown_->addItem(tr("Default (follow global)"), QString::fromLatin1(EmbeddingSelection::kDefaultId));
  for (const EmbeddingOption& option : config->options) dropDown_->addItem(option.label, option.id);
  const EmbeddingOption* option = selection_.selected();
  dropDown_->setCurrentIndex(option ? dropDown_->findData(option->id) : 0);
  dropDown_->setEnabled(!busy_);

  note_->setText(option ? option->note : QString());
  note_->setVisible(option && !option->note.isEmpty());
  const bool needsUrl = selection_.needsUrl();
  const bool needsModel = selection_.needsModel();
  urlLabel_->setVisible(needsUrl);
  urlField_->setVisible(needsUrl);
  modelLabel_->setVisible(needsModel);
  modelField_->setVisible(needsModel);
  if (urlField_->text() != selection_.urlField) urlField_->setText(selection_.urlField);
  if (modelField_->text() != selection_.modelField) modelField_->setText(selection_.modelField);

  apply_->setEnabled(!busy_ && selection_.changed());
  apply_->setText(busy_ ? QString() : tr("Apply && re-index"));
  spinner_->setVisible(busy_);
  if (busy_) spinner_->move((apply_->width() - spinner_->width()) / 2, (apply_->height() - spinner_->height()) / 2);
  const QString hint = selection_.activeHint();
  activeHint_->setToolTip(hint);
  activeHint_->setText(activeHint_->fontMetrics().elidedText(hint, Qt::ElideRight, std::max(60, activeHint_->width())));
}

}  // namespace hv
