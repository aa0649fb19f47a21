#include "settings/ui/embedding_model_setting.h"

#include "api/project_api.h"
#include "core/error_text.h"
#include "core/json.h"
#include "shared/ui/choice_dialog.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace hv::settings_views {

namespace {

constexpr int kFailureSnackMs = 6000;

QString reindexedCount(const Json& answer) {
  const auto it = answer.is_object() ? answer.find("reindexedProjects") : answer.end();
  if (!answer.is_object() || it == answer.end() || it->is_null()) return QStringLiteral("?");
  return it->is_string() ? json::toQ(it->get<std::string>()) : QString::fromUtf8(json::dump(*it));
}

}  // namespace

_EmbeddingModelSetting::_EmbeddingModelSetting(Confirm confirm, QWidget* parent)
    : QWidget(parent), confirm_(std::move(confirm)) {
  stack_ = new QStackedLayout(this);
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  status_->setTextFormat(Qt::PlainText);
  status_->setProperty("hvText", QStringLiteral("bodySmall"));
  status_->setProperty("hvTone", QStringLiteral("muted"));
  form_ = new QWidget(this);
  auto* column = new QVBoxLayout(form_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  dropDown_ = new QComboBox(form_);
  dropDown_->setAccessibleName(QStringLiteral("Embedding model"));
  dropDown_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  dropDown_->setMinimumContentsLength(24);
  note_ = new QLabel(form_);
  note_->setWordWrap(true);
  note_->setTextFormat(Qt::PlainText);
  note_->setProperty("hvText", QStringLiteral("bodySmall"));
  note_->setProperty("hvTone", QStringLiteral("muted"));
  urlLabel_ = new QLabel(QStringLiteral("Embedding server URL"), form_);
  urlField_ = new QLineEdit(form_);
  urlField_->setPlaceholderText(QStringLiteral("http://your-embedding-server:port"));
  urlLabel_->setBuddy(urlField_);
  urlField_->setAccessibleName(urlLabel_->text());
  modelLabel_ = new QLabel(QStringLiteral("Model name"), form_);
  modelField_ = new QLineEdit(form_);
  modelField_->setPlaceholderText(QStringLiteral("e.g. text-embedding-3-small / nomic-embed-text"));
  modelLabel_->setBuddy(modelField_);
  modelField_->setAccessibleName(modelLabel_->text());
  auto* row = new QHBoxLayout;
  apply_ = new QPushButton(QStringLiteral("Apply && re-index"), form_);
  apply_->setProperty("hvRole", QStringLiteral("filled"));
  apply_->setCursor(Qt::PointingHandCursor);
  spinner_ = new ProgressRing(apply_, 14);
  spinner_->hide();
  current_ = new QLabel(form_);
  current_->setTextFormat(Qt::PlainText);
  current_->setProperty("hvText", QStringLiteral("bodySmall"));
  current_->setProperty("hvTone", QStringLiteral("muted"));
  current_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(apply_);
  row->addSpacing(10);
  row->addWidget(current_, 1);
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
  connect(apply_, &QPushButton::clicked, this, [this] { _apply(); });
  render();
  _load();
}

QCoro::Task<void> _EmbeddingModelSetting::_load() {
  QPointer<_EmbeddingModelSetting> self(this);
  const std::optional<Json> reply = co_await ProjectApi::getEmbeddingConfig();
  if (!self) co_return;
  std::optional<EmbeddingConfig> config;
  if (reply && reply->is_object()) config = EmbeddingConfig::fromJson(*reply);
  selection_ = AccountEmbeddingSelection::loaded(std::move(config));
  loading_ = false;
  render();
  emit settled();
}

QCoro::Task<void> _EmbeddingModelSetting::_apply() {
  QPointer<_EmbeddingModelSetting> self(this);
  const AccountEmbeddingSelection chosen = selection_;
  const EmbeddingOption* picked = chosen.selected();
  if (!picked || applying_ || !chosen.canApply()) co_return;
  const EmbeddingOption option = *picked;
  const QString title = QStringLiteral("Switch embedding model?");
  bool yes = false;
  if (confirm_) {
    auto confirm = confirm_;
    const QString text = chosen.confirmText();
    yes = co_await confirm(title, text);
  } else {
    ChoiceDialogSpec spec{.title = title,
                          .blocks = {DialogBlock{.text = chosen.confirmText()}},
                          .choices = {DialogChoice{.label = QStringLiteral("Cancel"), .answer = false},
                                      DialogChoice{.label = QStringLiteral("Switch && re-index"),
                                                   .answer = true,
                                                   .kind = CardDialog::ActionKind::Primary}}};
    const std::optional<bool> answer = co_await askChoice(this, std::move(spec));
    yes = answer.value_or(false);
  }
  if (!self || !yes) co_return;
  applying_ = true;
  render();
  std::exception_ptr failure;
  try {
    const QString api = option.api;
    const QString model = chosen.model();
    const std::optional<QString> url = chosen.url();
    const Json answer = co_await ProjectApi::switchEmbeddingModel(api, model, url);
    if (!self) co_return;
    showMessage(
        QStringLiteral("Switched to %1 \u2014 re-indexing %2 project(s).").arg(option.label, reindexedCount(answer)),
        SnackBarHost::kDefaultDurationMs, false);
    co_await _load();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) showMessage(QStringLiteral("Switch failed: %1").arg(errorText(failure)), kFailureSnackMs, true);
  applying_ = false;
  render();
  emit settled();
}

void _EmbeddingModelSetting::showMessage(const QString& text, int durationMs, bool failure) {
  SnackBarHost* host = SnackBarHost::of(this);
  if (!host) host = new SnackBarHost(window());
  host->showMessage(text, durationMs, failure ? std::optional<QColor>(AppTheme::dangerOf(this)) : std::nullopt);
  emit messageShown(text);
}

QString _EmbeddingModelSetting::statusText() const {
  return stack_->currentWidget() == status_ ? status_->text() : QString();
}

QString _EmbeddingModelSetting::currentText() const { return current_->toolTip(); }

void _EmbeddingModelSetting::render() {
  if (loading_) {
    status_->setText(QStringLiteral("Loading\u2026"));
    stack_->setCurrentWidget(status_);
    return;
  }
  const auto& config = selection_.config;
  if (!config || config->error) {
    status_->setText(
        QStringLiteral("Code index unavailable (%1).").arg(config ? *config->error : QStringLiteral("offline")));
    stack_->setCurrentWidget(status_);
    return;
  }
  const bool keepFocus = form_->isAncestorOf(focusWidget());
  stack_->setCurrentWidget(form_);
  {
    QSignalBlocker block(dropDown_);
    dropDown_->clear();
    for (const EmbeddingOption& option : config->options) dropDown_->addItem(option.label, option.id);
    dropDown_->setCurrentIndex(dropDown_->findData(selection_.selectedId));
  }
  dropDown_->setEnabled(!applying_);
  const EmbeddingOption* option = selection_.selected();
  note_->setText(option ? option->note : QString());
  note_->setVisible(option && !option->note.isEmpty());
  const bool needsUrl = option && option->needsUrl;
  const bool needsModel = option && option->needsModel;
  urlLabel_->setVisible(needsUrl);
  urlField_->setVisible(needsUrl);
  modelLabel_->setVisible(needsModel);
  modelField_->setVisible(needsModel);
  if (urlField_->text() != selection_.urlField) urlField_->setText(selection_.urlField);
  if (modelField_->text() != selection_.modelField) modelField_->setText(selection_.modelField);
  apply_->setEnabled(!applying_ && selection_.canApply());
  apply_->setText(applying_ ? QString() : QStringLiteral("Apply && re-index"));
  spinner_->setVisible(applying_);
  if (applying_) spinner_->move((apply_->width() - spinner_->width()) / 2, (apply_->height() - spinner_->height()) / 2);
  const QString hint = selection_.currentHint();
  current_->setToolTip(hint);
  current_->setText(current_->fontMetrics().elidedText(hint, Qt::ElideRight, std::max(60, current_->width())));
  if (keepFocus && !focusWidget()) dropDown_->setFocus(Qt::OtherFocusReason);
}

}  // namespace hv::settings_views
