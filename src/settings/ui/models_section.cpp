#include "settings/ui/models_section.h"

#include "api/vi_ro_zedi.h"
#include "core/log.h"
#include "platform/preferences.h"
#include "platform/secure_store.h"
#include "settings/ui/embedding_model_setting.h"
#include "settings/ui/settings_page.h"
#include "settings/ui/settings_views.h"
#include "shared/ui/choice_dialog.h"
#include "shared/ui/flow_layout.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace hv::settings_views {

namespace {

QColor modelsTint(QColor c, double a) {
  c.setAlphaF(a);
  return c;
}

}  // namespace

QCoro::Task<bool> _confirmInsecureFetch(QWidget* parent, QString url) {
  ChoiceDialogSpec spec;
  spec.icon = GlyphIcon::ErrorOutline;
  spec.title = QStringLiteral("Send your API key unencrypted?");
  spec.blocks = {
      {DialogBlock::Kind::Mono, url},
      {DialogBlock::Kind::Body,
       QStringLiteral("This endpoint uses http://, not https://, and it is on the public internet. Asking it for "
                      "its models sends your API key as readable text. Anyone able to observe the connection can "
                      "take the key and use it on your account.")},
      {DialogBlock::Kind::Note, QStringLiteral("If the endpoint is yours, change it to https:// in LLM providers.")}};
  spec.choices = {{QStringLiteral("Go back"), false, CardDialog::ActionKind::Text},
                  {QStringLiteral("Fetch anyway"), true, CardDialog::ActionKind::Danger}};
  const std::optional<bool> answer = co_await askChoice(parent, std::move(spec));
  co_return answer.value_or(false);
}

// --- _ModelRow ------------------------------------------------------------------------

_ModelRow::_ModelRow(const QString& model, bool isDefault, QWidget* parent)
    : QFrame(parent), model_(model), isDefault_(isDefault) {
  const bool dark = AppTheme::isDark(parent);
  const QColor primary = AppTheme::primary(dark);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 8, 8, 8);
  row->setSpacing(10);
  icon_ = new QLabel(this);
  icon_->setPixmap(glyphPixmap(GlyphIcon::SmartToy, 18, isDefault ? primary : AppTheme::muted(dark)));
  row->addWidget(icon_, 0, Qt::AlignVCenter);
  auto* text = new QVBoxLayout;
  text->setSpacing(1);
  auto* name = new QLabel(model, this);
  name->setTextFormat(Qt::PlainText);
  _styleLabel(name, AppTheme::onBg(dark), 13.5, isDefault ? 600 : 400);
  text->addWidget(name);
  if (isDefault) {
    auto* marker = new QLabel(QStringLiteral("Default"), this);
    _styleLabel(marker, primary, 11.5, 500);
    text->addWidget(marker);
  }
  row->addLayout(text, 1);
  if (!isDefault) {
    setDefault_ = new QPushButton(QStringLiteral("Set default"), this);
    setDefault_->setProperty("hvRole", QStringLiteral("text"));
    setDefault_->setToolTip(QStringLiteral("Set as default"));
    setDefault_->setAccessibleName(QStringLiteral("Set %1 as default").arg(model));
    setDefault_->setCursor(Qt::PointingHandCursor);
    QFont f = setDefault_->font();
    f.setPixelSize(12);
    setDefault_->setFont(f);
    connect(setDefault_, &QPushButton::clicked, this, [this] { emit setDefaultRequested(model_); });
    row->addWidget(setDefault_, 0, Qt::AlignVCenter);
  }
  setAccessibleName(isDefault ? model + QStringLiteral(", default") : model);
}

void _ModelRow::paintEvent(QPaintEvent*) {
  const bool dark = AppTheme::isDark(this);
  const QColor primary = AppTheme::primary(dark);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (isDefault_) {
    p.setPen(QPen(primary, 1.5));
    p.setBrush(modelsTint(primary, 0.08));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
  } else {
    p.setPen(QPen(AppTheme::border(dark), 1));
    p.setBrush(AppTheme::cardBg(dark));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }
}

// --- _ModelsSection -------------------------------------------------------------------

_ModelsSection::_ModelsSection(ModelsSectionDeps deps, QWidget* parent) : QWidget(parent), deps_(std::move(deps)) {
  if (!deps_.preferences) deps_.preferences = &PreferencesStore::instance();
  if (!deps_.secure) deps_.secure = &SecureStore::instance();
  if (!deps_.network) deps_.network = &ViRoZedi::http();
  if (!deps_.confirmInsecure) deps_.confirmInsecure = _confirmInsecureFetch;
  if (!deps_.makeEmbeddingSetting) deps_.makeEmbeddingSetting = [] { return new _EmbeddingModelSetting(); };
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  spinner_ = new ProgressRing(this, 28);
  spinner_->setAccessibleName(QStringLiteral("Loading models"));
  column->addWidget(spinner_, 0, Qt::AlignCenter);
  _load();
}

QCoro::Task<void> _ModelsSection::_load() {
  QPointer<_ModelsSection> self(this);
  PreferencesStore* prefs = deps_.preferences;
  SecureStore* secure = deps_.secure;
  LocalModels local;
  try {
    local = co_await readLocalModels(*prefs, *secure);
  } catch (const std::exception& e) {
    hvLog("ModelsSection") << "reading the active profile failed:" << e.what();
  }
  if (!self) co_return;
  local_ = local;
  models_ = local.models;
  default_ = local.defaultModel;
  loading_ = false;
  build();
  emit settled();
}

void _ModelsSection::build() {
  const bool dark = AppTheme::isDark(this);
  delete spinner_;
  spinner_ = nullptr;
  auto* scroll = new _SettingsScroll(this);
  layout()->addWidget(scroll);
  subtitle_ = modelsSubtitle(local_.profileKey, local_.inferenceUrl);
  scroll->addChild(new _SectionHeader(GlyphIcon::SmartToy, QStringLiteral("Available Models"), subtitle_));
  scroll->addSpacing(12);

  auto* buttons = new QWidget;
  auto* flow = new FlowLayout(buttons, 12, 8);
  refresh_ = new QPushButton(buttons);
  refresh_->setProperty("hvRole", QStringLiteral("filled"));
  refresh_->setCursor(Qt::PointingHandCursor);
  connect(refresh_, &QPushButton::clicked, this, [this] { _fetchFromProvider(); });
  flow->addWidget(refresh_);
  manage_ = new QPushButton(glyphIcon(GlyphIcon::Key, 16, AppTheme::primary(dark)), QStringLiteral("Manage providers"),
                            buttons);
  manage_->setProperty("hvRole", QStringLiteral("outlined"));
  manage_->setCursor(Qt::PointingHandCursor);
  connect(manage_, &QPushButton::clicked, this, [this] { SettingsPage::jumpTo(this); });
  flow->addWidget(manage_);
  scroll->addChild(buttons);

  errorLabel_ = new QLabel;
  errorLabel_->setTextFormat(Qt::PlainText);
  errorLabel_->setWordWrap(true);
  _styleLabel(errorLabel_, AppTheme::danger(dark), 12, 400);
  scroll->addSpacing(8);
  scroll->addChild(errorLabel_);

  empty_ = new QLabel(QStringLiteral("No models yet \u2014 click Refresh above."));
  _styleLabel(empty_, modelsTint(AppTheme::onBg(dark), 0.55), 12.5, 400);
  scroll->addChild(empty_);

  rowsHost_ = new QWidget;
  rowsColumn_ = new QVBoxLayout(rowsHost_);
  rowsColumn_->setContentsMargins(0, 4, 0, 0);
  rowsColumn_->setSpacing(6);
  scroll->addChild(rowsHost_);

  if (deps_.makeEmbeddingSetting) {
    scroll->addSpacing(32);
    scroll->addChild(new _SectionHeader(GlyphIcon::AccountTree, QStringLiteral("Code intelligence"),
                                        QStringLiteral("Embedding model used to index & search your code.")));
    scroll->addSpacing(8);
    scroll->addChild(deps_.makeEmbeddingSetting());
  }
  scroll->finish();
  renderButtons();
  renderList();
}

void _ModelsSection::renderButtons() {
  if (!refresh_) return;
  const bool anthropic = local_.provider == LlmProvider::anthropic;
  refresh_->setText(fetching_   ? QStringLiteral("Fetching\u2026")
                    : anthropic ? QStringLiteral("Load Anthropic models")
                                : QStringLiteral("Refresh from provider"));
  refresh_->setIcon(glyphIcon(fetching_ ? GlyphIcon::Autorenew : GlyphIcon::Refresh, 16, Qt::white));
  refresh_->setEnabled(!fetching_);
  errorLabel_->setText(error_);
  errorLabel_->setVisible(!error_.isEmpty());
}

void _ModelsSection::renderList() {
  if (!rowsColumn_) return;
  const bool hadFocus = rowsHost_->isAncestorOf(focusWidget());
  while (QLayoutItem* item = rowsColumn_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  empty_->setVisible(models_.isEmpty());
  for (const QString& model : models_) {
    auto* row = new _ModelRow(model, default_ == model, rowsHost_);
    connect(row, &_ModelRow::setDefaultRequested, this, &_ModelsSection::_selectDefault);
    rowsColumn_->addWidget(row);
  }
  // The row that took the tap is gone: the keyboard goes on from the refresh button.
  if (hadFocus && refresh_) refresh_->setFocus(Qt::OtherFocusReason);
}

QString _ModelsSection::errorText() const { return error_; }

QList<_ModelRow*> _ModelsSection::rows() const {
  QList<_ModelRow*> out;
  if (!rowsColumn_) return out;
  for (int i = 0; i < rowsColumn_->count(); ++i)
    if (auto* row = qobject_cast<_ModelRow*>(rowsColumn_->itemAt(i)->widget())) out.append(row);
  return out;
}

QCoro::Task<void> _ModelsSection::_fetchFromProvider() {
  if (fetching_ || loading_) co_return;
  QPointer<_ModelsSection> self(this);
  fetching_ = true;
  error_.clear();
  renderButtons();

  const LocalModels local = local_;
  QStringList fresh;
  QString error;
  try {
    if (local.provider == LlmProvider::anthropic) {
      fresh = staticModels(LlmProvider::anthropic);
    } else if (local.inferenceUrl.isEmpty()) {
      error = QStringLiteral("No inference URL configured \u2014 set it in LLM Provider settings first.");
    } else {
      bool go = true;
      // The key would travel as readable text over the public internet: ask, as the
      // provider form does before it saves one.
      if (fetchExposesKey(local.inferenceUrl, local.apiKey)) {
        auto confirm = deps_.confirmInsecure;
        QWidget* parent = window();
        const QString shown = providerModelsUrl(local.inferenceUrl);
        go = co_await confirm(parent, shown);
      }
      if (!self) co_return;
      if (go) {
        fresh = co_await fetchProviderModels(*deps_.network, local.inferenceUrl, local.apiKey);
      } else {
        error = QStringLiteral("Not fetched: the address is not encrypted.");
      }
    }
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
    if (const qsizetype at = error.indexOf(QStringLiteral("Exception: ")); at >= 0) error.remove(at, 11);
    hvLog("ModelsSection") << "fetching the model list failed:" << e.what();
  }
  if (!self) co_return;
  if (error.isEmpty() && !fresh.isEmpty()) {
    models_ = fresh;
    default_ = defaultAfterRefresh(models_, default_);
    persistModels(*deps_.preferences, models_, default_);
    renderList();
  }
  error_ = error;
  fetching_ = false;
  renderButtons();
  emit settled();
}

void _ModelsSection::_selectDefault(const QString& model) {
  default_ = model;
  persistModels(*deps_.preferences, models_, default_);
  renderList();
}

}  // namespace hv::settings_views
