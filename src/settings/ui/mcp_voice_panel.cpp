#include "settings/ui/mcp_voice_panel.h"

#include "core/log.h"
#include "settings/settings_cubit.h"
#include "theme/app_theme.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr const char* kTag = "McpVoicePanel";

/// Settings the panel fills itself or that only make sense to the server's own callers.
bool isOwnParam(const std::string& name) {
  static const char* const kOwn[] = {"text", "language", "speaker", "output_filename", "output_dir", "format"};
  for (const char* own : kOwn)
    if (name == own) return true;
  return false;
}

QString textForm(const Json& value) {
  return value.is_string() ? json::toQ(value.get<std::string>()) : QString::fromUtf8(json::dump(value));
}

/// The fixed values of a setting's schema: its non-empty "enum" list, as text.
std::optional<QStringList> enumOf(const Json& schema) {
  if (!schema.is_object()) return std::nullopt;
  const auto values = schema.find("enum");
  if (values == schema.end() || !values->is_array() || values->empty()) return std::nullopt;
  QStringList out;
  for (const Json& v : *values) out.append(textForm(v));
  return out;
}

QString capitalised(const QString& name) { return name.isEmpty() ? name : name.left(1).toUpper() + name.mid(1); }

void styleLabel(QLabel* label, const QColor& color, int pixelSize, QFont::Weight weight = QFont::Normal) {
  QFont f = label->font();
  f.setPixelSize(pixelSize);
  f.setWeight(weight);
  label->setFont(f);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
}

}  // namespace

McpVoicePanel::McpVoicePanel(McpServerEntry entry, SettingsCubit* settings, McpVoicePanelOptions options,
                             QWidget* parent)
    : QWidget(parent), entry_(std::move(entry)), settings_(settings), options_(std::move(options)) {
  setObjectName(QStringLiteral("McpVoicePanel"));
  player_ = options_.makePlayer ? options_.makePlayer() : makeMediaVoicePlayer();
  if (entry_.voice && entry_.voice->is_object()) {
    const Json& saved = *entry_.voice;
    if (const auto it = saved.find("language"); it != saved.end() && !it->is_null()) language_ = textForm(*it);
    if (const auto it = saved.find("speaker"); it != saved.end() && !it->is_null()) speaker_ = textForm(*it);
  }
  _applySampleForLang();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  header_ = new QToolButton(this);
  header_->setObjectName(QStringLiteral("VoicePanelHeader"));
  header_->setText(QStringLiteral("Voice && config"));  // "&&": a lone "&" marks a shortcut
  header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  header_->setIcon(style()->standardIcon(QStyle::SP_MediaVolume));
  header_->setIconSize(QSize(18, 18));
  header_->setAutoRaise(true);
  header_->setCheckable(true);
  header_->setAccessibleName(QStringLiteral("Voice & config"));
  header_->setAccessibleDescription(QStringLiteral("For testing — videos use what you request in chat"));
  QFont hf = header_->font();
  hf.setPixelSize(13);
  hf.setWeight(QFont::DemiBold);
  header_->setFont(hf);
  connect(header_, &QToolButton::toggled, this, &McpVoicePanel::setExpanded);
  column->addWidget(header_);
  subtitle_ = new QLabel(QStringLiteral("For testing — videos use what you request in chat"), this);
  subtitle_->setContentsMargins(30, 0, 0, 0);
  column->addWidget(subtitle_);

  body_ = new QWidget(this);
  auto* bodyColumn = new QVBoxLayout(body_);
  bodyColumn->setContentsMargins(16, 6, 16, 12);
  bodyColumn->setSpacing(8);
  progress_ = new QProgressBar(body_);
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(3);
  bodyColumn->addWidget(progress_);
  blockingLabel_ = new QLabel(body_);
  blockingLabel_->setTextFormat(Qt::PlainText);
  blockingLabel_->setWordWrap(true);
  bodyColumn->addWidget(blockingLabel_);
  controls_ = new QWidget(body_);
  bodyColumn->addWidget(controls_);
  column->addWidget(body_);

  restyle();
  render();
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &McpVoicePanel::restyle);
}

McpVoicePanel::~McpVoicePanel() {
  // Nothing keeps playing once the panel has gone.
  if (player_) player_->stop();
}

McpVoiceClient McpVoicePanel::client() const { return McpVoiceClient(entry_.url, options_.clock, options_.boundMs); }

void McpVoicePanel::setExpanded(bool expanded) {
  if (expanded_ == expanded) return;
  expanded_ = expanded;
  {
    const QSignalBlocker block(header_);
    header_->setChecked(expanded);
  }
  render();
  if (expanded && !discovering_ && !discovered_) {
    [[maybe_unused]] auto t = _discover();
  }
}

QCoro::Task<void> McpVoicePanel::_discover() {
  QPointer<McpVoicePanel> self(this);
  discovering_ = true;
  blocking_.reset();
  render();
  const McpVoiceClient voice = client();
  QString failure;
  std::optional<QString> tool;
  QStringList languages;
  QStringList speakers;
  Json schema = Json::object();
  bool haveTool = false;
  const QString savedLanguage = language_.value_or(QString());
  try {
    tool = co_await voice.detectTtsTool();
    haveTool = tool.has_value();
    if (haveTool) {
      languages = co_await voice.listLanguages();
      if (!languages.isEmpty()) {
        const QString chosen = savedLanguage.isEmpty() ? languages.first() : savedLanguage;
        speakers = co_await voice.listSpeakers(chosen);
      }
      schema = co_await voice.speakSchemaProps();
    }
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  if (!self) co_return;
  discovering_ = false;
  discovered_ = true;
  if (!failure.isEmpty()) {
    hvLog(kTag) << "discovery failed";
    blocking_ = QStringLiteral("Could not reach the server: ") + failure;
  } else if (!haveTool) {
    blocking_ = QStringLiteral("This server does not expose a text-to-speech tool.");
  } else {
    tool_ = tool;
    if (languages.isEmpty()) {
      freeText_ = true;
    } else {
      languages_ = languages;
      if (!language_ || language_->isEmpty()) language_ = languages.first();
      speakers_ = speakers;
    }
    schema_ = schema.is_object() ? schema : Json::object();
    _initConfigFromSaved();
    _applySampleForLang();
    buildControls();
  }
  render();
  emit settled();
}

QStringList McpVoicePanel::_configParams() const {
  QStringList names;
  for (const auto& [key, value] : schema_.items())
    if (!isOwnParam(key)) names.append(QString::fromStdString(key));
  return names;
}

void McpVoicePanel::_initConfigFromSaved() {
  const Json saved = entry_.voice && entry_.voice->is_object() ? *entry_.voice : Json::object();
  for (const QString& name : _configParams()) {
    const std::string key = name.toStdString();
    const auto it = saved.find(key);
    const bool has = it != saved.end() && !it->is_null();
    if (enumOf(schema_[key])) {
      choices_[name] = has ? std::optional<QString>(textForm(*it)) : std::nullopt;
    } else if (!texts_.contains(name)) {
      texts_[name] = has ? textForm(*it) : QString();
    }
  }
}

Json McpVoicePanel::_collectConfig() const {
  Json config = Json::object();
  for (const auto& [name, choice] : choices_)
    if (choice && !choice->isEmpty()) config[name.toStdString()] = choice->toStdString();
  for (const auto& [name, text] : texts_) {
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) config[name.toStdString()] = trimmed.toStdString();
  }
  return config;
}

bool McpVoicePanel::_isEnglish() const { return language_.value_or(QString()).toLower() == QLatin1String("english"); }

void McpVoicePanel::_applySampleForLang() {
  if (autoSample_) {
    sampleText_ = _isEnglish() ? QStringLiteral("This is a test of the selected voice.") : QString();
    if (sample_) sample_->setText(sampleText_);
  }
  if (sample_) {
    const QString lang = language_.value_or(QString());
    sample_->setPlaceholderText(
        _isEnglish() ? QString() : QStringLiteral("Type text in %1 — a %1 voice can't read English").arg(lang));
  }
}

void McpVoicePanel::_onLang(const QString& language) {
  if (language.isEmpty()) return;
  language_ = language;
  speaker_.reset();
  speakers_.clear();
  fillSpeakers();
  _applySampleForLang();
  [[maybe_unused]] auto t = _loadSpeakers(language);
}

QCoro::Task<void> McpVoicePanel::_loadSpeakers(QString language) {
  QPointer<McpVoicePanel> self(this);
  // The list follows the language chosen last, however the answers cross.
  const int generation = ++speakersGeneration_;
  const McpVoiceClient voice = client();
  const QStringList speakers = co_await voice.listSpeakers(language);
  if (!self || generation != speakersGeneration_) co_return;
  speakers_ = speakers;
  fillSpeakers();
  emit settled();
}

QCoro::Task<void> McpVoicePanel::_test() {
  const QString language = language_.value_or(QString());
  if (language.isEmpty()) {
    setStatus(QStringLiteral("Pick a language first."));
    co_return;
  }
  const QString sample = sampleText_.trimmed();
  if (sample.isEmpty()) {
    setStatus(QStringLiteral("Type sample text in %1 to test the voice.").arg(language));
    co_return;
  }
  QPointer<McpVoicePanel> self(this);
  const QString chosen = speaker_.value_or(QString());
  const QString speaker = (freeText_ || speakers_.contains(chosen)) ? chosen : QString();
  const QString label = speaker.isEmpty() ? QStringLiteral("default voice") : speaker;
  testing_ = true;
  setStatus(QStringLiteral("Synthesizing (%1 · %2)…").arg(language, label));
  render();
  const McpVoiceClient voice = client();
  SpeakRequest request{.config = _collectConfig(),
                       .language = language,
                       .speaker = speaker,
                       .text = sample,
                       .tool = tool_.value_or(QStringLiteral("speak"))};
  QString failure;
  try {
    const QString url = co_await voice.speak(std::move(request));
    if (!self) co_return;
    setStatus(QStringLiteral("Playing (%1 · %2)…").arg(language, label));
    player_->stop();
    const QUrl audio(url);
    co_await player_->play(audio);
    if (!self) co_return;
    setStatus(QStringLiteral("Played · %1 · %2").arg(language, label));
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  if (!self) co_return;
  if (!failure.isEmpty()) setStatus(QStringLiteral("Test failed: ") + failure);
  testing_ = false;
  render();
  emit settled();
}

void McpVoicePanel::_save() {
  saving_ = true;
  setStatus(std::nullopt);
  render();
  Json voice = Json::object();
  const QString language = language_.value_or(QString());
  const QString speaker = speaker_.value_or(QString());
  if (!language.isEmpty()) voice["language"] = language.toStdString();
  if (!speaker.isEmpty() && (freeText_ || speakers_.contains(speaker))) voice["speaker"] = speaker.toStdString();
  const Json config = _collectConfig();
  for (const auto& [key, value] : config.items()) voice[key] = value;
  if (settings_) settings_->updateServerVoice(entry_.id, voice);
  entry_.voice = voice.empty() ? std::nullopt : std::optional<Json>(voice);
  saving_ = false;
  setStatus(QStringLiteral("Saved (playground memory)."));
  render();
}

QWidget* McpVoicePanel::configControl(const QString& name) const {
  const auto it = configControls_.find(name);
  return it == configControls_.end() ? nullptr : it->second;
}

void McpVoicePanel::buildControls() {
  auto* form = new QVBoxLayout(controls_);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(8);
  const auto labelled = [this, form](const QString& text, QWidget* field) {
    auto* label = new QLabel(text, controls_);
    label->setBuddy(field);
    form->addWidget(label);
    form->addWidget(field);
  };

  if (freeText_) {
    languageField_ = new QLineEdit(language_.value_or(QString()), controls_);
    languageField_->setPlaceholderText(QStringLiteral("as the server expects, e.g. English"));
    languageField_->setAccessibleName(QStringLiteral("Language"));
    connect(languageField_, &QLineEdit::textChanged, this, [this](const QString& text) {
      const QString t = text.trimmed();
      language_ = t.isEmpty() ? std::nullopt : std::optional<QString>(t);
      _applySampleForLang();
    });
    labelled(QStringLiteral("Language"), languageField_);
    speakerField_ = new QLineEdit(speaker_.value_or(QString()), controls_);
    speakerField_->setAccessibleName(QStringLiteral("Speaker / voice (optional)"));
    connect(speakerField_, &QLineEdit::textChanged, this, [this](const QString& text) {
      const QString t = text.trimmed();
      speaker_ = t.isEmpty() ? std::nullopt : std::optional<QString>(t);
    });
    labelled(QStringLiteral("Speaker / voice (optional)"), speakerField_);
  } else {
    languageBox_ = new QComboBox(controls_);
    languageBox_->setAccessibleName(QStringLiteral("Language"));
    languageBox_->addItems(languages_);
    languageBox_->setCurrentIndex(int(languages_.indexOf(language_.value_or(QString()))));
    connect(languageBox_, &QComboBox::activated, this, [this](int index) { _onLang(languageBox_->itemText(index)); });
    labelled(QStringLiteral("Language"), languageBox_);
    speakerBox_ = new QComboBox(controls_);
    speakerBox_->setAccessibleName(QStringLiteral("Speaker (optional)"));
    connect(speakerBox_, &QComboBox::activated, this, [this](int index) {
      const QVariant value = speakerBox_->itemData(index);
      speaker_ = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
    });
    labelled(QStringLiteral("Speaker (optional)"), speakerBox_);
    fillSpeakers();
  }

  for (const QString& name : _configParams()) {
    const Json& schema = schema_[name.toStdString()];
    if (const std::optional<QStringList> values = enumOf(schema)) {
      auto* box = new QComboBox(controls_);
      box->setAccessibleName(capitalised(name));
      box->addItem(QStringLiteral("Default"));
      for (const QString& v : *values) box->addItem(v, v);
      const std::optional<QString> choice = choices_[name];
      box->setCurrentIndex(choice && values->contains(*choice) ? int(values->indexOf(*choice)) + 1 : 0);
      connect(box, &QComboBox::activated, this, [this, name, box](int index) {
        const QVariant value = box->itemData(index);
        choices_[name] = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
      });
      labelled(capitalised(name), box);
      configControls_[name] = box;
    } else {
      auto* field = new QLineEdit(texts_[name], controls_);
      field->setAccessibleName(name + QStringLiteral(" (optional)"));
      if (schema.is_object()) {
        const auto description = schema.find("description");
        if (description != schema.end() && description->is_string())
          field->setPlaceholderText(json::toQ(description->get<std::string>()));
      }
      connect(field, &QLineEdit::textChanged, this, [this, name](const QString& text) { texts_[name] = text; });
      labelled(capitalised(name) + QStringLiteral(" (optional)"), field);
      configControls_[name] = field;
    }
  }

  sample_ = new QLineEdit(sampleText_, controls_);
  sample_->setAccessibleName(QStringLiteral("Sample text"));
  connect(sample_, &QLineEdit::textChanged, this, [this](const QString& text) { sampleText_ = text; });
  // Once the user has written a sample, a change of language leaves it alone.
  connect(sample_, &QLineEdit::textEdited, this, [this] { autoSample_ = false; });
  labelled(QStringLiteral("Sample text"), sample_);
  _applySampleForLang();

  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  save_ = new QPushButton(QStringLiteral("Save"), controls_);
  save_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  connect(save_, &QPushButton::clicked, this, &McpVoicePanel::_save);
  row->addWidget(save_);
  test_ = new QPushButton(QStringLiteral("Test"), controls_);
  test_->setProperty("hvRole", QStringLiteral("outlined"));
  test_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  connect(test_, &QPushButton::clicked, this, [this] { [[maybe_unused]] auto t = _test(); });
  row->addWidget(test_);
  row->addSpacing(4);
  statusLabel_ = new QLabel(controls_);
  statusLabel_->setTextFormat(Qt::PlainText);
  statusLabel_->setMinimumWidth(40);
  statusLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(statusLabel_, 1);
  form->addLayout(row);
  restyle();
}

void McpVoicePanel::fillSpeakers() {
  if (!speakerBox_) return;
  speakerBox_->clear();
  speakerBox_->addItem(QStringLiteral("Default voice"));
  for (const QString& s : std::as_const(speakers_)) speakerBox_->addItem(s, s);
  const qsizetype at = speakers_.indexOf(speaker_.value_or(QString()));
  speakerBox_->setCurrentIndex(speaker_ && at >= 0 ? int(at) + 1 : 0);
}

void McpVoicePanel::setStatus(std::optional<QString> text) {
  status_ = std::move(text);
  if (statusLabel_) {
    const QString t = status_.value_or(QString());
    statusLabel_->setText(
        statusLabel_->fontMetrics().elidedText(t, Qt::ElideRight, std::max(statusLabel_->width(), 200)));
    statusLabel_->setToolTip(t);
    statusLabel_->setAccessibleName(t);
  }
}

void McpVoicePanel::render() {
  body_->setVisible(expanded_);
  progress_->setVisible(discovering_);
  blockingLabel_->setVisible(blocking_.has_value());
  blockingLabel_->setText(blocking_.value_or(QString()));
  controls_->setVisible(discovered_ && !blocking_);
  if (save_) save_->setEnabled(!saving_);
  if (test_) {
    test_->setEnabled(!testing_);
    test_->setText(testing_ ? QStringLiteral("Testing…") : QStringLiteral("Test"));
  }
}

void McpVoicePanel::restyle() {
  const bool dark = AppTheme::isDark(this);
  styleLabel(subtitle_, AppTheme::muted(dark), 12);
  QFont sf = subtitle_->font();
  sf.setPointSizeF(-1);
  sf.setPixelSize(11);
  subtitle_->setFont(sf);
  styleLabel(blockingLabel_, AppTheme::warning(dark), 12);
  if (statusLabel_) styleLabel(statusLabel_, AppTheme::muted(dark), 11);
}

}  // namespace hv
