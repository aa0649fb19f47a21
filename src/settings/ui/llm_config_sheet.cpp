#include "settings/ui/llm_config_sheet.h"

#include "core/log.h"
#include "settings/ui/settings_views.h"
#include "shared/ui/choice_dialog.h"
#include "shared/ui/glyph_icons.h"
#include "theme/app_theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hv::settings_views {

namespace {

constexpr int kModelListMaxHeight = 210;
const QString kPublicWarning = QStringLiteral(
    "This address is not encrypted (http://). Your API key, your prompts and the replies travel the public internet as "
    "readable text - anyone on the path can capture the key. Use https:// if the endpoint supports it.");
const QString kPrivateWarning = QStringLiteral(
    "This address is not encrypted (http://). Traffic stays on your local network, but the API key and every prompt "
    "are "
    "readable by anyone else on it. Note also that agents running in the cloud cannot reach a private address like "
    "this "
    "at all.");

QColor tinted(QColor c, double alpha) {
  c.setAlphaF(alpha);
  return c;
}

QString withoutExceptionPrefix(QString text) {
  const int at = text.indexOf(QLatin1String("Exception: "));
  if (at >= 0) text.remove(at, int(qstrlen("Exception: ")));
  return text;
}

QLabel* fieldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setProperty("hvRole", QStringLiteral("fieldLabel"));
  return label;
}

}  // namespace

// --- _TransportWarning ----------------------------------------------------------------

_TransportWarning::_TransportWarning(const QString& url, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("TransportWarning"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 10, 10, 10);
  row->setSpacing(8);
  icon_ = new QLabel(this);
  icon_->setFixedSize(16, 16);
  row->addWidget(icon_, 0, Qt::AlignTop);
  text_ = new QLabel(this);
  text_->setWordWrap(true);
  text_->setTextFormat(Qt::PlainText);
  row->addWidget(text_, 1);
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &_TransportWarning::restyle);
  setUrl(url);
}

void _TransportWarning::setUrl(const QString& url) {
  risk_ = EndpointRiskCheck::assess(url);
  const bool shown = risk_ == EndpointRisk::publicInternet || risk_ == EndpointRisk::privateNetwork;
  text_->setText(risk_ == EndpointRisk::publicInternet ? kPublicWarning : shown ? kPrivateWarning : QString());
  setAccessibleName(text_->text());
  restyle();
  setVisible(shown);
}

QString _TransportWarning::text() const { return isVisibleTo(parentWidget()) ? text_->text() : QString(); }

void _TransportWarning::restyle() {
  const bool isPublic = risk_ == EndpointRisk::publicInternet;
  const QColor tone = isPublic ? AppTheme::dangerOf(this) : AppTheme::warningOf(this);
  icon_->setPixmap(glyphPixmap(isPublic ? GlyphIcon::ErrorOutline : GlyphIcon::Info, 16, tone));
  _styleLabel(text_, tone, 11.5, 400);
  update();
}

void _TransportWarning::paintEvent(QPaintEvent*) {
  const QColor tone = risk_ == EndpointRisk::publicInternet ? AppTheme::dangerOf(this) : AppTheme::warningOf(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(tinted(tone, 0.45), 1));
  p.setBrush(tinted(tone, 0.08));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

QCoro::Task<bool> _confirmInsecure(QWidget* parent, QString url) {
  ChoiceDialogSpec spec;
  spec.icon = GlyphIcon::ErrorOutline;
  spec.title = QStringLiteral("Send your API key unencrypted?");
  spec.blocks = {
      {DialogBlock::Kind::Mono, url},
      {DialogBlock::Kind::Body,
       QStringLiteral("This endpoint uses http://, not https://, and it is on the public internet. Your API key, your "
                      "prompts and the replies will be sent as readable text. Anyone able to observe the connection "
                      "can take the key and use it on your account.")},
      {DialogBlock::Kind::Note,
       QStringLiteral("If the endpoint is yours, try https:// instead. Save anyway only if you accept that risk.")}};
  spec.choices = {{QStringLiteral("Go back"), false, CardDialog::ActionKind::Text},
                  {QStringLiteral("Save anyway"), true, CardDialog::ActionKind::Danger}};
  const std::optional<bool> answer = co_await askChoice(parent, std::move(spec));
  co_return answer.value_or(false);
}

// --- _ConfigSheet ---------------------------------------------------------------------

_ConfigSheet::_ConfigSheet(ConfigSheetInput input, LlmProfilesDeps deps, std::function<void()> done, QWidget* parent)
    : QWidget(parent),
      input_(std::move(input)),
      deps_(LlmProfilesDeps::withDefaults(std::move(deps))),
      done_(std::move(done)) {
  setObjectName(QStringLiteral("LlmConfigSheet"));
  const _ProviderDef& entry = input_.entry;
  const bool adding = !input_.profile;

  models_ = adding || input_.profile->modelsList.isEmpty() ? entry.models : input_.profile->modelsList;
  // Editing starts from the model the profile is used with, so that saving another
  // change does not switch its model to the first of the list.
  selected_ = adding ? (models_.isEmpty() ? std::nullopt : std::optional<QString>(models_.first()))
                     : chosenModelOf(*deps_.preferences, input_.profile->provider, models_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  auto* header = new QHBoxLayout;
  title_ = new QLabel(entry.name, this);
  header->addWidget(title_, 1);
  close_ = new QToolButton(this);
  close_->setToolTip(QStringLiteral("Close"));
  close_->setAccessibleName(QStringLiteral("Close"));
  close_->setCursor(Qt::PointingHandCursor);
  connect(close_, &QToolButton::clicked, this, [this] {
    if (done_) done_();
  });
  header->addWidget(close_);
  column->addLayout(header);
  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::HLine);
  column->addWidget(rule);

  if (entry.id == QLatin1String("custom")) {
    column->addWidget(fieldLabel(QStringLiteral("Name"), this));
    name_ = new QLineEdit(this);
    name_->setPlaceholderText(QStringLiteral("Home LiteLLM"));
    name_->setAccessibleName(QStringLiteral("Name"));
    if (input_.profile) name_->setText(input_.profile->displayName);
    column->addWidget(name_);
    auto* help = new QLabel(QStringLiteral("Lets you keep several custom endpoints side by side."), this);
    help->setProperty("hvRole", QStringLiteral("fieldHelp"));
    column->addWidget(help);
  }

  column->addWidget(fieldLabel(QStringLiteral("Inference URL"), this));
  url_ = new QLineEdit(this);
  url_->setAccessibleName(QStringLiteral("Inference URL"));
  url_->setPlaceholderText(entry.baseUrl.isEmpty() ? QStringLiteral("https://your-endpoint/v1") : entry.baseUrl);
  url_->setText(adding ? entry.baseUrl : input_.profile->inferenceUrl);
  column->addWidget(url_);
  warning_ = new _TransportWarning(url_->text(), this);
  column->addWidget(warning_);
  connect(url_, &QLineEdit::textChanged, warning_, &_TransportWarning::setUrl);

  if (entry.needsKey) {
    column->addWidget(fieldLabel(QStringLiteral("API Key"), this));
    auto* keyRow = new QHBoxLayout;
    key_ = new QLineEdit(this);
    key_->setAccessibleName(QStringLiteral("API Key"));
    key_->setEchoMode(QLineEdit::Password);
    const std::optional<QString> masked = input_.profile ? input_.profile->maskedApiKey : std::nullopt;
    key_->setPlaceholderText(masked && !masked->isEmpty()
                                 ? QStringLiteral("Current: ") + *masked + QStringLiteral("  (leave blank to keep)")
                                 : QStringLiteral("Paste your API key here"));
    keyRow->addWidget(key_, 1);
    eye_ = new QToolButton(this);
    eye_->setCheckable(true);
    eye_->setText(QStringLiteral("Show"));
    eye_->setToolTip(QStringLiteral("Show the key"));
    eye_->setAccessibleName(QStringLiteral("Show the key"));
    connect(eye_, &QToolButton::toggled, this, [this](bool visible) {
      key_->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
      eye_->setText(visible ? QStringLiteral("Hide") : QStringLiteral("Show"));
      eye_->setToolTip(visible ? QStringLiteral("Hide the key") : QStringLiteral("Show the key"));
      eye_->setAccessibleName(eye_->toolTip());
    });
    keyRow->addWidget(eye_);
    column->addLayout(keyRow);
  }

  modelsBox_ = new QWidget(this);
  auto* modelsColumn = new QVBoxLayout(modelsBox_);
  modelsColumn->setContentsMargins(0, 4, 0, 0);
  modelsColumn->setSpacing(6);
  auto* caption = new QLabel(QStringLiteral("SELECTED MODEL"), modelsBox_);
  caption->setObjectName(QStringLiteral("SelectedModelCaption"));
  modelsColumn->addWidget(caption);
  selectedLabel_ = new QLabel(modelsBox_);
  selectedLabel_->setTextFormat(Qt::PlainText);
  modelsColumn->addWidget(selectedLabel_);
  filter_ = new QLineEdit(modelsBox_);
  filter_->setAccessibleName(QStringLiteral("Search models"));
  searchIcon_ = filter_->addAction(QIcon(), QLineEdit::LeadingPosition);
  connect(filter_, &QLineEdit::textChanged, this, &_ConfigSheet::renderModels);
  modelsColumn->addWidget(filter_);
  list_ = new QListWidget(modelsBox_);
  list_->setAccessibleName(QStringLiteral("Models"));
  list_->setMaximumHeight(kModelListMaxHeight);
  connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { selectModel(item->text()); });
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { selectModel(item->text()); });
  modelsColumn->addWidget(list_);
  noMatch_ = new QLabel(modelsBox_);
  noMatch_->setTextFormat(Qt::PlainText);
  modelsColumn->addWidget(noMatch_);
  column->addWidget(modelsBox_);

  modelNameLabel_ = fieldLabel(QStringLiteral("Model name"), this);
  column->addWidget(modelNameLabel_);
  modelName_ = new QLineEdit(this);
  modelName_->setAccessibleName(QStringLiteral("Model name"));
  modelName_->setPlaceholderText(QStringLiteral("e.g. gpt-4o"));
  modelName_->setText(selected_.value_or(QString()));
  connect(modelName_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const QString trimmed = text.trimmed();
    selected_ = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
  });
  column->addWidget(modelName_);

  fetch_ = new QPushButton(QStringLiteral("Fetch available models"), this);
  fetch_->setProperty("hvRole", QStringLiteral("text"));
  connect(fetch_, &QPushButton::clicked, this, [this] { _fetchModels(); });
  column->addWidget(fetch_, 0, Qt::AlignLeft);
  fetchError_ = new QLabel(this);
  fetchError_->setTextFormat(Qt::PlainText);
  fetchError_->setWordWrap(true);
  fetchError_->hide();
  column->addWidget(fetchError_);
  saveError_ = new QLabel(this);
  saveError_->setTextFormat(Qt::PlainText);
  saveError_->setWordWrap(true);
  saveError_->hide();
  column->addWidget(saveError_);

  auto* actions = new QHBoxLayout;
  test_ = new QPushButton(QStringLiteral("Test"), this);
  test_->setProperty("hvRole", QStringLiteral("outlined"));
  connect(test_, &QPushButton::clicked, this, [this] { _test(); });
  actions->addWidget(test_);
  actions->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setProperty("hvRole", QStringLiteral("text"));
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (done_) done_();
  });
  actions->addWidget(cancel_);
  save_ = new QPushButton(QStringLiteral("Save"), this);
  save_->setProperty("hvRole", QStringLiteral("filled"));
  save_->setDefault(true);
  connect(save_, &QPushButton::clicked, this, [this] { _save(); });
  actions->addWidget(save_);
  column->addLayout(actions);
  testResult_ = new QLabel(this);
  testResult_->setTextFormat(Qt::PlainText);
  testResult_->setWordWrap(true);
  testResult_->hide();
  column->addWidget(testResult_);
  column->addStretch(1);

  for (QPushButton* b : {fetch_, test_, cancel_, save_}) b->setCursor(Qt::PointingHandCursor);
  renderModels();
  renderFlags();
  restyle();
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &_ConfigSheet::restyle);
  if (adding && key_) key_->setFocus(Qt::OtherFocusReason);
}

QString _ConfigSheet::_profileDisplayName() const {
  const QString typed = name_ ? name_->text().trimmed() : QString();
  if (!typed.isEmpty()) return typed;
  if (input_.profile) return input_.profile->displayName;
  return input_.entry.name;
}

QString _ConfigSheet::_profileKey() const {
  return hv::_profileKey({.entryId = input_.entry.id,
                          .editedKey = input_.profile ? std::optional<QString>(input_.profile->provider) : std::nullopt,
                          .displayName = _profileDisplayName(),
                          .existingKeys = input_.existingKeys});
}

QString _ConfigSheet::testResult() const { return testResult_->isHidden() ? QString() : testResult_->text(); }
QString _ConfigSheet::fetchError() const { return fetchError_->isHidden() ? QString() : fetchError_->text(); }
QString _ConfigSheet::saveError() const { return saveError_->isHidden() ? QString() : saveError_->text(); }

void _ConfigSheet::selectModel(const std::optional<QString>& model) {
  selected_ = model;
  renderModels();
}

void _ConfigSheet::replaceModels(const QStringList& models) {
  models_ = models;
  if (!selected_ || !models_.contains(*selected_))
    selected_ = models_.isEmpty() ? std::nullopt : std::optional(models_.first());
  renderModels();
}

void _ConfigSheet::renderModels() {
  const bool dark = AppTheme::isDark(this);
  const bool any = !models_.isEmpty();
  modelsBox_->setVisible(any);
  modelName_->setVisible(!any);
  modelNameLabel_->setVisible(!any);
  if (!any) return;
  selectedLabel_->setText(selected_.value_or(QStringLiteral("None chosen yet")));
  _styleLabel(selectedLabel_, selected_ ? AppTheme::onBg(dark) : AppTheme::faint(dark), 14, selected_ ? 600 : 400);
  filter_->setPlaceholderText(QStringLiteral("Filter ") + QString::number(models_.size()) + QStringLiteral(" models"));
  const QString needle = filter_->text().trimmed().toLower();
  list_->clear();
  for (const QString& m : models_) {
    if (!needle.isEmpty() && !m.toLower().contains(needle)) continue;
    auto* item = new QListWidgetItem(m, list_);
    const bool chosen = selected_ == m;
    QFont f = list_->font();
    f.setPixelSize(13);
    f.setBold(chosen);
    item->setFont(f);
    if (chosen) {
      item->setForeground(AppTheme::primary(dark));
      item->setIcon(glyphIcon(GlyphIcon::CheckCircle, 16, AppTheme::primary(dark)));
      item->setBackground(tinted(AppTheme::primary(dark), 0.08));
      list_->setCurrentItem(item);
    }
  }
  const bool none = list_->count() == 0;
  // As tall as its rows, up to the limit, then it scrolls.
  if (!none)
    list_->setFixedHeight(
        std::min(kModelListMaxHeight, list_->sizeHintForRow(0) * int(list_->count()) + 2 * list_->frameWidth() + 4));
  list_->setVisible(!none);
  noMatch_->setVisible(none);
  noMatch_->setText(QStringLiteral("No model matches \"") + filter_->text() + QStringLiteral("\""));
}

void _ConfigSheet::setMessage(QLabel* label, const QString& text, const QColor& color) {
  label->setText(text);
  label->setVisible(!text.isEmpty());
  _styleLabel(label, color, label == testResult_ ? 13 : 12, 400);
}

void _ConfigSheet::renderFlags() {
  test_->setEnabled(!testing_);
  test_->setText(testing_ ? QStringLiteral("Testing…") : QStringLiteral("Test"));
  fetch_->setEnabled(!fetching_);
  fetch_->setText(fetching_ ? QStringLiteral("Fetching models…") : QStringLiteral("Fetch available models"));
  save_->setEnabled(!saving_);
  save_->setText(saving_ ? QStringLiteral("Saving…") : QStringLiteral("Save"));
}

void _ConfigSheet::restyle() {
  const bool dark = AppTheme::isDark(this);
  _styleLabel(title_, AppTheme::onBg(dark), 18, 600);
  close_->setIcon(glyphIcon(GlyphIcon::Close, 18, AppTheme::onBg(dark)));
  fetch_->setIcon(glyphIcon(GlyphIcon::Refresh, 16, AppTheme::primary(dark)));
  searchIcon_->setIcon(glyphIcon(GlyphIcon::Search, 16, AppTheme::muted(dark)));
  if (auto* caption = findChild<QLabel*>(QStringLiteral("SelectedModelCaption")))
    _styleLabel(caption, AppTheme::primary(dark), 11, 700);
  setMessage(fetchError_, fetchError_->text(), AppTheme::danger(dark));
  setMessage(saveError_, saveError_->text(), AppTheme::danger(dark));
  const QString result = testResult_->text();
  setMessage(testResult_, result,
             result.startsWith(QStringLiteral("✓")) ? AppTheme::success(dark) : AppTheme::danger(dark));
  renderModels();
}

Json _ConfigSheet::probeBody(const QString& model) const {
  Json body = Json::object();
  body["inferenceUrl"] = json::toStd(url_->text().trimmed());
  if (!model.isEmpty()) body["modelName"] = json::toStd(model);
  const QString key = key_ ? key_->text().trimmed() : QString();
  if (!key.isEmpty()) body["apiKey"] = json::toStd(key);
  if (input_.profile) body["provider"] = json::toStd(input_.profile->provider);
  return body;
}

QCoro::Task<void> _ConfigSheet::_test() {
  QPointer<_ConfigSheet> self(this);
  testing_ = true;
  setMessage(testResult_, QString(), AppTheme::danger(AppTheme::isDark(this)));
  renderFlags();
  auto probe = deps_.probe;
  QString result;
  QStringList models;
  try {
    const Json answer = co_await probe(probeBody(selected_.value_or(QString())));
    const ProbeAnswer read = readProbeAnswer(answer);
    const QString message =
        read.message.value_or(read.success ? QStringLiteral("Connected") : QStringLiteral("Failed"));
    result = (read.success ? QStringLiteral("✓ ") : QStringLiteral("✗ ")) + message;
    models = read.models;
  } catch (const std::exception& e) {
    result = QStringLiteral("✗ ") + QString::fromUtf8(e.what());
  }
  if (!self) co_return;
  if (!models.isEmpty()) replaceModels(models);
  const bool dark = AppTheme::isDark(this);
  setMessage(testResult_, result,
             result.startsWith(QStringLiteral("✓")) ? AppTheme::success(dark) : AppTheme::danger(dark));
  testing_ = false;
  renderFlags();
}

QCoro::Task<void> _ConfigSheet::_fetchModels() {
  QPointer<_ConfigSheet> self(this);
  const bool dark = AppTheme::isDark(this);
  if (url_->text().trimmed().isEmpty()) {
    setMessage(fetchError_, QStringLiteral("URL is required"), AppTheme::danger(dark));
    co_return;
  }
  fetching_ = true;
  setMessage(fetchError_, QString(), AppTheme::danger(dark));
  renderFlags();
  auto probe = deps_.probe;
  QString error;
  QStringList models;
  try {
    const ProbeAnswer read = readProbeAnswer(co_await probe(probeBody(QString())));
    if (!read.success) throw std::runtime_error(read.message.value_or(QStringLiteral("Failed")).toStdString());
    if (read.models.isEmpty()) throw std::runtime_error("No models returned");
    models = read.models;
  } catch (const std::exception& e) {
    error = withoutExceptionPrefix(QString::fromUtf8(e.what()));
  }
  if (!self) co_return;
  if (error.isEmpty()) replaceModels(models);
  setMessage(fetchError_, error, AppTheme::danger(AppTheme::isDark(this)));
  fetching_ = false;
  renderFlags();
}

QCoro::Task<void> _ConfigSheet::_save() {
  QPointer<_ConfigSheet> self(this);
  const bool dark = AppTheme::isDark(this);
  const QString url = url_->text().trimmed();
  if (url.isEmpty() && input_.entry.id != QLatin1String("ollama")) {
    setMessage(saveError_, QStringLiteral("Inference URL is required"), AppTheme::danger(dark));
    co_return;
  }
  const QString key = key_ ? key_->text().trimmed() : QString();
  // The service sends whichever key the profile has, typed now or stored before: a kept
  // key goes over plain HTTP just the same.
  const bool storedKey = input_.profile && input_.profile->maskedApiKey && !input_.profile->maskedApiKey->isEmpty();
  if (EndpointRiskCheck::assess(url) == EndpointRisk::publicInternet && (!key.isEmpty() || storedKey)) {
    const bool yes = co_await _confirmInsecure(window(), url);
    if (!yes || !self) co_return;
  }
  saving_ = true;
  setMessage(saveError_, QString(), AppTheme::danger(dark));
  renderFlags();

  LlmProfileSave save{.key = _profileKey(),
                      .displayName = _profileDisplayName(),
                      .inferenceUrl = url,
                      .apiKey = key,
                      .models = models_,
                      .model = selected_.value_or(models_.isEmpty() ? QString() : models_.first())};
  auto deps = deps_;
  auto done = done_;
  QString error;
  try {
    co_await saveLlmProfileAndActivate(deps, std::move(save));
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
    hvLog("LlmSettings") << "Saving the profile failed: " << e.what();
  }
  if (!self) co_return;
  saving_ = false;
  renderFlags();
  if (!error.isEmpty()) {
    setMessage(saveError_, error, AppTheme::danger(AppTheme::isDark(this)));
    co_return;
  }
  if (done) done();
}

}  // namespace hv::settings_views
