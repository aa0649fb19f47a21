#include "settings/ui/mcp_section.h"

#include "settings/mcp_import.h"
#include "settings/settings_cubit.h"
#include "settings/ui/mcp_voice_panel.h"
#include "settings/ui/section_parts.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/switch_button.h"
#include "theme/app_theme.h"

#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv::settings_views {

namespace {

constexpr int kFadeMs = 200;
constexpr int kConnectedSnackMs = 2000;

bool startsWithHttp(const QString& text) { return text.startsWith(QLatin1String("http")); }

std::optional<McpServerEntry> findEntry(const QList<McpServerEntry>& list, const QString& id) {
  for (const McpServerEntry& e : list)
    if (e.id == id) return e;
  return std::nullopt;
}

QString findUrl(const QList<McpServerEntry>& list, const QString& id) {
  const auto e = findEntry(list, id);
  return e ? e->url : QString();
}

void styleSwitch(SwitchButton* sw, bool enabled) {
  sw->setToolTip(enabled ? QStringLiteral("Disable") : QStringLiteral("Enable"));
}

QColor faded(QColor c) {
  c.setAlphaF(c.alphaF() * 0.45);
  return c;
}

}  // namespace

// --- tables ---------------------------------------------------------------------------

const std::vector<_IdeSpec>& _ideSpecs() {
  static const std::vector<_IdeSpec> specs{
      {QString::fromLatin1(McpServerEntry::kIntellijId),
       QStringLiteral("IntelliJ IDEA"),
       QStringLiteral("JetBrains family \u2014 IDEA, WebStorm, PyCharm, GoLand\u2026"),
       QStringLiteral("\U0001F9E0"),
       QColor::fromRgba(0xFFFF318C),
       QStringLiteral("http://localhost:63342/mcp/sse"),
       {QStringLiteral("1. Open Settings \u2192 Plugins \u2192 Marketplace"),
        QStringLiteral("2. Search for \"MCP Server\" and install it"), QStringLiteral("3. Restart the IDE"),
        QStringLiteral("4. Go to Tools \u2192 MCP Server \u2192 Copy SSE URL"),
        QStringLiteral("5. Paste the URL above and click Connect")}},
      {QString::fromLatin1(McpServerEntry::kVsCodeId),
       QStringLiteral("VS Code"),
       QStringLiteral("Visual Studio Code \u2014 any extension that exposes an MCP SSE endpoint"),
       QStringLiteral("\U0001F499"),
       QColor::fromRgba(0xFF007ACC),
       QStringLiteral("http://localhost:3000/sse"),
       {QStringLiteral("1. Install \"MCP Server\" or \"Copilot MCP\" from VS Code Marketplace"),
        QStringLiteral("2. Open Command Palette (Ctrl/Cmd+Shift+P)"),
        QStringLiteral("3. Run \"MCP: Start Server\" and note the port"),
        QStringLiteral("4. Paste the SSE URL above (e.g. http://localhost:3000/sse)"),
        QStringLiteral("5. Click Connect")}},
  };
  return specs;
}

std::optional<QString> _importFromJson(SettingsCubit& settings, const QString& text) {
  const McpImportResult read = readMcpServersJson(text);
  for (const McpImportResult::Server& server : read.servers) settings.addServer(server.name, server.url);
  return read.message;
}

std::optional<QString> _validateNewServer(const QString& name, const QString& url) {
  if (name.trimmed().isEmpty()) return QStringLiteral("Name is required");
  const QString u = url.trimmed();
  if (u.isEmpty() || !startsWithHttp(u)) return QStringLiteral("Enter a valid URL (http://\u2026)");
  return std::nullopt;
}

// --- _IdeCard -------------------------------------------------------------------------

_IdeCard::_IdeCard(_IdeSpec spec, SettingsCubit* settings, const QString& initialUrl, QWidget* parent)
    : _SettingsCard(nullptr, parent), spec_(std::move(spec)), settings_(settings) {
  const bool dark = AppTheme::isDark(parent);
  auto* column = static_cast<QVBoxLayout*>(layout());
  column->setSpacing(10);

  auto* top = new QHBoxLayout;
  top->setSpacing(10);
  auto* emoji = new QLabel(spec_.emoji, this);
  QFont ef = emoji->font();
  ef.setPixelSize(22);
  emoji->setFont(ef);
  top->addWidget(emoji, 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  title_ = _textLine(spec_.title, AppTheme::onBg(dark), 15, 700, this);
  subtitle_ = _textLine(spec_.subtitle, AppTheme::muted(dark), 12.5, 400, this);
  titles->addWidget(title_);
  titles->addWidget(subtitle_);
  top->addLayout(titles, 1);
  chip_ = new _StatusChip(false, this);
  top->addWidget(chip_, 0, Qt::AlignVCenter);
  switch_ = new SwitchButton(this);
  switch_->setOnColor(spec_.accent);
  switch_->setAccessibleName(spec_.title);
  top->addWidget(switch_, 0, Qt::AlignVCenter);
  column->addLayout(top);
  connect(switch_, &QAbstractButton::clicked, this, [this] {
    if (settings_ && entry_) settings_->toggleServer(entry_->id);
    render();
  });

  auto* second = new QHBoxLayout;
  second->setSpacing(8);
  url_ = new QLineEdit(initialUrl, this);
  url_->setPlaceholderText(spec_.urlHint);
  url_->setAccessibleName(spec_.title + QStringLiteral(" SSE URL"));
  url_->setToolTip(QStringLiteral("SSE URL"));
  url_->addAction(glyphIcon(GlyphIcon::Plug, 16, AppTheme::muted(dark)), QLineEdit::LeadingPosition);
  // The clear button empties the field only; the stored URL stays.
  url_->setClearButtonEnabled(true);
  auto* fieldColumn = new QVBoxLayout;
  fieldColumn->setSpacing(2);
  auto* fieldLabel = new QLabel(QStringLiteral("SSE URL"), this);
  fieldLabel->setProperty("hvRole", QStringLiteral("fieldLabel"));
  fieldLabel->setBuddy(url_);
  fieldColumn->addWidget(fieldLabel);
  fieldColumn->addWidget(url_);
  second->addLayout(fieldColumn, 1);
  connect_ = new QPushButton(this);
  connect_->setProperty("hvRole", QStringLiteral("filled"));
  connect_->setCursor(Qt::PointingHandCursor);
  connect_->setStyleSheet(
      QStringLiteral(
          "QPushButton { background-color: %1; border-color: %1; color: white; }"
          "QPushButton:disabled { background-color: %2; border-color: %2; color: rgba(255, 255, 255, 0.55); }")
          .arg(spec_.accent.name(), faded(spec_.accent).name(QColor::HexArgb)));
  auto* busy = new ProgressRing(connect_, 14);
  busy->setColor(QColor(Qt::white));
  busy->setObjectName(QStringLiteral("ConnectSpinner"));
  busy->hide();
  second->addWidget(connect_, 0, Qt::AlignBottom);
  column->addLayout(second);
  connect(url_, &QLineEdit::textChanged, this, &_IdeCard::render);
  connect(url_, &QLineEdit::returnPressed, this, [this] {
    if (connect_->isEnabled()) _detach(_connect(), QStringLiteral("connect"));
  });
  connect(connect_, &QPushButton::clicked, this, [this] { _detach(_connect(), QStringLiteral("connect")); });

  auto* howTo = new QToolButton(this);
  howTo->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  howTo->setText(QStringLiteral("How to set up"));
  howTo->setAutoRaise(true);
  howTo->setCursor(Qt::PointingHandCursor);
  howTo_ = howTo;
  column->addWidget(howTo, 0, Qt::AlignLeft);
  connect(howTo, &QToolButton::clicked, this, &_IdeCard::toggleExpanded);

  steps_ = new QWidget(this);
  auto* stepsColumn = new QVBoxLayout(steps_);
  stepsColumn->setContentsMargins(8, 0, 0, 0);
  stepsColumn->setSpacing(3);
  for (const QString& step : spec_.steps) stepsColumn->addWidget(_textLine(step, AppTheme::muted(dark), 12.5, 400));
  auto* fade = new QGraphicsOpacityEffect(steps_);
  steps_->setGraphicsEffect(fade);
  steps_->hide();
  column->addWidget(steps_);

  render();
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &_IdeCard::render);
}

void _IdeCard::setEntry(std::optional<McpServerEntry> entry) {
  entry_ = std::move(entry);
  render();
}

bool _IdeCard::connected() const { return entry_ && entry_->enabled && !entry_->url.isEmpty(); }

QString _IdeCard::chipText() const { return chip_->text(); }

void _IdeCard::toggleExpanded() {
  expanded_ = !expanded_;
  auto* fade = static_cast<QGraphicsOpacityEffect*>(steps_->graphicsEffect());
  auto* animation = new QPropertyAnimation(fade, "opacity", steps_);
  animation->setDuration(kFadeMs);
  if (expanded_) {
    steps_->show();
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
  } else {
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    connect(animation, &QPropertyAnimation::finished, steps_, [this] {
      if (!expanded_) steps_->hide();
    });
  }
  animation->start(QAbstractAnimation::DeleteWhenStopped);
  render();
}

QCoro::Task<void> _IdeCard::_connect() {
  const QString text = url_->text().trimmed();
  if (text.isEmpty() || !startsWithHttp(text) || connecting_) co_return;
  QPointer<_IdeCard> self(this);
  connecting_ = true;
  render();
  const QString id = spec_.id;
  const bool wasDisabled = entry_ && !entry_->enabled;
  const bool exists = entry_.has_value();
  if (settings_) {
    settings_->updateServerUrl(id, text);
    // Connecting always leaves the endpoint on.
    if (exists && wasDisabled && self && settings_) settings_->toggleServer(id);
  }
  if (!self) co_return;
  connecting_ = false;
  render();
  _snack(this, spec_.title + QStringLiteral(" connected"), kConnectedSnackMs);
}

void _IdeCard::render() {
  const bool dark = AppTheme::isDark(this);
  const bool enabled = entry_ && entry_->enabled;
  setBorderColor(connected() ? std::optional<QColor>(spec_.accent) : std::nullopt);
  chip_->setConnected(connected());
  switch_->setChecked(enabled);
  switch_->setEnabled(entry_.has_value());
  styleSwitch(switch_, enabled);
  const bool hasUrl = !url_->text().trimmed().isEmpty();
  auto* busy = connect_->findChild<ProgressRing*>(QStringLiteral("ConnectSpinner"));
  connect_->setText(connecting_ ? QString() : (connected() ? QStringLiteral("Update") : QStringLiteral("Connect")));
  connect_->setAccessibleName(connected() ? QStringLiteral("Update") : QStringLiteral("Connect"));
  connect_->setMinimumWidth(92);
  busy->setVisible(connecting_);
  busy->move((connect_->width() - busy->width()) / 2, (connect_->height() - busy->height()) / 2);
  connect_->setEnabled(hasUrl && !connecting_);
  howTo_->setIcon(glyphIcon(expanded_ ? GlyphIcon::ArrowBack : GlyphIcon::Info, 16, AppTheme::primary(dark)));
  howTo_->setAccessibleName(expanded_ ? QStringLiteral("Hide how to set up") : QStringLiteral("How to set up"));
  _styleLabel(title_, AppTheme::onBg(dark), 15, 700);
  _styleLabel(subtitle_, AppTheme::muted(dark), 12.5, 400);
}

// --- _ServerRow -----------------------------------------------------------------------

_ServerRow::_ServerRow(McpServerEntry entry, SettingsCubit* settings, QWidget* parent)
    : QWidget(parent), entry_(std::move(entry)), settings_(settings) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  icon_ = new QLabel(this);
  icon_->setFixedSize(20, 20);
  row->addWidget(icon_, 0, Qt::AlignVCenter);
  auto* text = new QVBoxLayout;
  text->setSpacing(2);
  title_ = _textLine(entry_.name, QColor(), 14, 600, this);
  subtitle_ = _textLine(QString(), QColor(), 12.5, 400, this, false);
  subtitle_->setMinimumWidth(1);
  text->addWidget(title_);
  text->addWidget(subtitle_);
  row->addLayout(text, 1);
  switch_ = new SwitchButton(this);
  switch_->setAccessibleName(entry_.name);
  row->addWidget(switch_, 0, Qt::AlignVCenter);
  connect(switch_, &QAbstractButton::clicked, this, [this] {
    if (settings_) settings_->toggleServer(entry_.id);
    render();
  });
  const bool removable =
      !entry_.isBuiltIn && entry_.type != McpServerType::ide && entry_.type != McpServerType::desktop;
  auto* slot = new QWidget(this);
  slot->setFixedSize(32, 32);
  if (removable) {
    remove_ = new QToolButton(slot);
    remove_->setFixedSize(32, 32);
    remove_->setAutoRaise(true);
    remove_->setToolTip(QStringLiteral("Remove"));
    remove_->setAccessibleName(QStringLiteral("Remove ") + entry_.name);
    remove_->setCursor(Qt::PointingHandCursor);
    // Removed at once, without a question.
    connect(remove_, &QToolButton::clicked, this, [this] {
      if (settings_) settings_->removeServer(entry_.id);
    });
  }
  row->addWidget(slot, 0, Qt::AlignVCenter);
  render();
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &_ServerRow::render);
}

void _ServerRow::setEntry(McpServerEntry entry) {
  entry_ = std::move(entry);
  render();
}

QString _ServerRow::subtitle() const { return subtitle_->text(); }

void _ServerRow::render() {
  const bool dark = AppTheme::isDark(this);
  const bool on = entry_.enabled;
  const bool builtIn = entry_.type == McpServerType::builtIn;
  const QColor ink = on ? AppTheme::primary(dark) : faded(AppTheme::muted(dark));
  icon_->setPixmap(glyphPixmap(builtIn ? GlyphIcon::Folder : GlyphIcon::Plug, 20, ink, devicePixelRatioF()));
  title_->setText(entry_.name);
  _styleLabel(title_, on ? AppTheme::onBg(dark) : faded(AppTheme::onBg(dark)), 14, 600);
  QString sub;
  QColor subInk = AppTheme::muted(dark);
  if (builtIn) {
    sub = QStringLiteral("Built-in \u00b7 read, write, search, move files & dirs \u00b7 localhost");
  } else if (entry_.url.isEmpty()) {
    sub = QStringLiteral("No URL configured");
    subInk = QColor(0xF5, 0x9E, 0x0B);
  } else {
    sub = entry_.url;
  }
  subtitle_->setText(sub);
  subtitle_->setToolTip(entry_.url);
  _styleLabel(subtitle_, subInk, 12.5, 400);
  switch_->setChecked(on);
  styleSwitch(switch_, on);
  if (remove_) remove_->setIcon(glyphIcon(GlyphIcon::Close, 18, AppTheme::danger(dark)));
}

// --- _AddServerForm -------------------------------------------------------------------

_AddServerForm::_AddServerForm(QWidget* parent) : QWidget(parent) {
  const bool dark = AppTheme::isDark(parent);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(_textLine(QStringLiteral("New MCP Server"), AppTheme::onBg(dark), 14, 600, this));
  auto* fields = new QHBoxLayout;
  fields->setSpacing(8);
  auto field = [this](const QString& label, const QString& hint, QLineEdit*& out) {
    auto* box = new QVBoxLayout;
    box->setSpacing(2);
    auto* caption = new QLabel(label, this);
    caption->setProperty("hvRole", QStringLiteral("fieldLabel"));
    out = new QLineEdit(this);
    out->setPlaceholderText(hint);
    out->setAccessibleName(label);
    caption->setBuddy(out);
    box->addWidget(caption);
    box->addWidget(out);
    return box;
  };
  fields->addLayout(field(QStringLiteral("Name"), QStringLiteral("e.g. My Custom MCP"), name_), 2);
  fields->addLayout(field(QStringLiteral("SSE URL"), QStringLiteral("http://localhost:PORT/sse"), url_), 3);
  column->addLayout(fields);
  error_ = new QLabel(this);
  error_->setTextFormat(Qt::PlainText);
  error_->setProperty("hvRole", QStringLiteral("fieldError"));
  error_->setWordWrap(true);
  error_->hide();
  column->addWidget(error_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = _roleButton(QStringLiteral("Cancel"), "text", std::nullopt, this);
  save_ = _roleButton(QStringLiteral("Save"), "filled", std::nullopt, this);
  buttons->addWidget(cancel_);
  buttons->addWidget(save_);
  column->addLayout(buttons);
  connect(cancel_, &QPushButton::clicked, this, &_AddServerForm::cancelRequested);
  connect(save_, &QPushButton::clicked, this, &_AddServerForm::saveRequested);
  connect(name_, &QLineEdit::returnPressed, this, &_AddServerForm::saveRequested);
  connect(url_, &QLineEdit::returnPressed, this, &_AddServerForm::saveRequested);
}

QString _AddServerForm::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void _AddServerForm::setError(const std::optional<QString>& error) {
  error_->setText(error.value_or(QString()));
  error_->setVisible(error.has_value());
  error_->setAccessibleName(error.value_or(QString()));
}

void _AddServerForm::clear() {
  name_->clear();
  url_->clear();
}

// --- _CapRow --------------------------------------------------------------------------

_CapRow::_CapRow(GlyphIcon icon, const QString& label, const QString& badge, const QString& description,
                 QWidget* parent)
    : QWidget(parent), glyph_(icon), label_(label) {
  const bool dark = AppTheme::isDark(parent);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 2, 0, 2);
  row->setSpacing(8);
  icon_ = new QLabel(this);
  icon_->setFixedSize(18, 18);
  row->addWidget(icon_);
  title_ = _textLine(label, AppTheme::onBg(dark), 13.5, 600, this, false);
  row->addWidget(title_);
  if (!badge.isEmpty()) {
    auto* tag = _textLine(badge, AppTheme::primary(dark), 10.5, 600, this, false);
    QPalette pal = tag->palette();
    QColor tint = AppTheme::primary(dark);
    tint.setAlphaF(0.12);
    pal.setColor(QPalette::Window, tint);
    tag->setPalette(pal);
    tag->setAutoFillBackground(true);
    tag->setContentsMargins(5, 1, 5, 1);
    row->addWidget(tag);
  }
  auto* desc = _textLine(QStringLiteral("\u2014 ") + description, AppTheme::muted(dark), 12, 400, this, false);
  desc->setMinimumWidth(1);
  desc->setToolTip(description);
  row->addWidget(desc, 1);
  switch_ = new SwitchButton(this);
  switch_->setAccessibleName(label);
  switch_->setAccessibleDescription(description);
  row->addWidget(switch_);
  connect(switch_, &QAbstractButton::clicked, this, [this](bool on) { emit changed(on); });
}

void _CapRow::setValue(bool on, bool changeable) {
  const bool dark = AppTheme::isDark(this);
  const QColor ink = on ? AppTheme::onBg(dark) : faded(AppTheme::onBg(dark));
  icon_->setPixmap(
      glyphPixmap(glyph_, 18, on ? AppTheme::primary(dark) : faded(AppTheme::muted(dark)), devicePixelRatioF()));
  _styleLabel(title_, ink, 13.5, 600);
  switch_->setChecked(on);
  switch_->setVisible(changeable);
}

// --- _DesktopAccessCard ---------------------------------------------------------------

_DesktopAccessCard::_DesktopAccessCard(SettingsCubit* settings, QWidget* parent)
    : _SettingsCard(nullptr, parent), settings_(settings) {
  const bool dark = AppTheme::isDark(parent);
  auto* column = static_cast<QVBoxLayout*>(layout());
  column->setSpacing(8);
  auto* head = new QHBoxLayout;
  head->setSpacing(10);
  icon_ = new QLabel(this);
  icon_->setFixedSize(24, 24);
  head->addWidget(icon_, 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  titleLabel_ = _textLine(QStringLiteral("Desktop Access"), AppTheme::onBg(dark), 15, 700, this);
  subtitle_ =
      _textLine(QStringLiteral("Host file access \u00b7 Command execution"), AppTheme::muted(dark), 12.5, 400, this);
  titles->addWidget(titleLabel_);
  titles->addWidget(subtitle_);
  head->addLayout(titles, 1);
  pill_ = new QLabel(this);
  pill_->setTextFormat(Qt::PlainText);
  head->addWidget(pill_, 0, Qt::AlignVCenter);
  column->addLayout(head);

  struct Spec {
    DesktopCapability cap;
    GlyphIcon icon;
    QString label;
    QString badge;
    QString description;
  };
  const Spec specs[] = {
      {DesktopCapability::read, GlyphIcon::FolderOpen, QStringLiteral("Read"), QStringLiteral("default"),
       QStringLiteral("Browse, read, search files and copy to sandbox")},
      {DesktopCapability::write, GlyphIcon::Article, QStringLiteral("Write"), QString(),
       QStringLiteral("Create, edit, and move files on host")},
      {DesktopCapability::exec, GlyphIcon::Terminal, QStringLiteral("Execute"), QString(),
       QStringLiteral("Run bash scripts and shell commands on host")},
  };
  for (const Spec& s : specs) {
    auto* row = new _CapRow(s.icon, s.label, s.badge, s.description, this);
    rows_[s.cap] = row;
    column->addWidget(row);
    connect(row, &_CapRow::changed, this, [this, cap = s.cap](bool on) {
      if (!settings_ || !entry_) return;
      const auto f = flagsAfter(entry_->enabledCapabilities.value_or(DesktopCapabilities{}), cap, on);
      _detach(settings_->setDesktopCapabilities({.read = f[0], .write = f[1], .exec = f[2]}),
              QStringLiteral("setDesktopCapabilities"));
    });
  }

  warning_ = new QFrame(this);
  auto* warnRow = new QHBoxLayout(warning_);
  warnRow->setContentsMargins(10, 8, 10, 8);
  warnRow->setSpacing(8);
  auto* warnIcon = new QLabel(warning_);
  warnIcon->setObjectName(QStringLiteral("WarningIcon"));
  warnIcon->setFixedSize(18, 18);
  warnRow->addWidget(warnIcon, 0, Qt::AlignTop);
  auto* warnText = _textLine(QStringLiteral("Write and Execute grant the AI the ability to modify files and run "
                                            "commands on your machine. Use with caution."),
                             QColor(0xB4, 0x53, 0x09), 12.5, 500, warning_);
  warnText->setObjectName(QStringLiteral("WarningText"));
  warnRow->addWidget(warnText, 1);
  column->addWidget(warning_);
  render();
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &_DesktopAccessCard::render);
}

std::array<bool, 3> _DesktopAccessCard::flagsAfter(const DesktopCapabilities& current, DesktopCapability capability,
                                                   bool on) {
  DesktopCapabilities next = current;
  next.removeAll(capability);
  if (on) next.push_back(capability);
  return {next.contains(DesktopCapability::read), next.contains(DesktopCapability::write),
          next.contains(DesktopCapability::exec)};
}

void _DesktopAccessCard::setEntry(std::optional<McpServerEntry> entry) {
  entry_ = std::move(entry);
  render();
}

bool _DesktopAccessCard::active() const {
  return entry_ && entry_->enabledCapabilities && !entry_->enabledCapabilities->isEmpty();
}

QString _DesktopAccessCard::pillText() const { return pill_->text(); }

_CapRow* _DesktopAccessCard::row(DesktopCapability capability) const { return rows_.at(capability); }

bool _DesktopAccessCard::warningShown() const { return !warning_->isHidden(); }

void _DesktopAccessCard::render() {
  const bool dark = AppTheme::isDark(this);
  const bool on = active();
  setBorderColor(on ? std::optional<QColor>(AppTheme::primary(dark)) : std::nullopt);
  icon_->setPixmap(
      glyphPixmap(GlyphIcon::Dashboard, 24, on ? AppTheme::primary(dark) : AppTheme::muted(dark), devicePixelRatioF()));
  _styleLabel(titleLabel_, AppTheme::onBg(dark), 15, 700);
  _styleLabel(subtitle_, AppTheme::muted(dark), 12.5, 400);
  pill_->setText(QStringLiteral("\u25CF ") + (on ? QStringLiteral("Active") : QStringLiteral("Off")));
  pill_->setAccessibleName(on ? QStringLiteral("Active") : QStringLiteral("Off"));
  const QColor ink = on ? AppTheme::primary(dark) : AppTheme::muted(dark);
  QColor fill = ink;
  fill.setAlphaF(0.12);
  pill_->setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: %2; border-radius: 10px; "
                                      "padding: 2px 9px; font-weight: 600; }")
                           .arg(ink.name(), fill.name(QColor::HexArgb)));
  const DesktopCapabilities caps =
      entry_ ? entry_->enabledCapabilities.value_or(DesktopCapabilities{}) : DesktopCapabilities{};
  for (auto& [cap, row] : rows_) row->setValue(caps.contains(cap), entry_.has_value());
  const bool risky = caps.contains(DesktopCapability::write) || caps.contains(DesktopCapability::exec);
  warning_->setVisible(risky);
  const QColor amber = dark ? QColor(0xFB, 0xBF, 0x24) : QColor(0xB4, 0x53, 0x09);
  QColor amberFill = QColor(0xF5, 0x9E, 0x0B);
  amberFill.setAlphaF(dark ? 0.14 : 0.10);
  warning_->setStyleSheet(QStringLiteral("QFrame { background-color: %1; border: 1px solid %2; border-radius: 8px; }")
                              .arg(amberFill.name(QColor::HexArgb), amber.name()));
  if (auto* wi = warning_->findChild<QLabel*>(QStringLiteral("WarningIcon")))
    wi->setPixmap(glyphPixmap(GlyphIcon::ErrorOutline, 18, amber, devicePixelRatioF()));
  if (auto* wt = warning_->findChild<QLabel*>(QStringLiteral("WarningText"))) {
    _styleLabel(wt, amber, 12.5, 500);
    wt->setStyleSheet(QStringLiteral("QLabel { border: none; background: transparent; }"));
  }
}

// --- _PasteJsonDialog -----------------------------------------------------------------

_PasteJsonDialog::_PasteJsonDialog(Importer importer, QWidget* parent)
    : CardDialog(parent), importer_(std::move(importer)) {
  const bool dark = AppTheme::isDark(parent);
  setTitle(QStringLiteral("Import MCP servers from JSON"));
  setAccessibleName(QStringLiteral("Import MCP servers from JSON"));
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(_textLine(QStringLiteral("Paste an mcpServers JSON block. Each entry needs a \"url\" field:"),
                              AppTheme::onBg(dark), 13.5, 400, content));
  column->addWidget(
      _monoLine(QStringLiteral("{ \"mcpServers\": { \"my-server\": { \"url\": \"http://\u2026/sse\" } } }"),
                QColor(Qt::gray), content));
  field_ = new QPlainTextEdit(content);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(12);
  field_->setFont(mono);
  field_->setPlaceholderText(QStringLiteral("{ \"mcpServers\": { \u2026 } }"));
  field_->setAccessibleName(QStringLiteral("mcpServers JSON"));
  field_->setTabChangesFocus(true);
  field_->setFixedHeight(QFontMetrics(mono).lineSpacing() * 7 + 14);
  field_->setMinimumWidth(420);
  column->addWidget(field_);
  error_ = new QLabel(content);
  error_->setTextFormat(Qt::PlainText);
  error_->setWordWrap(true);
  error_->setProperty("hvRole", QStringLiteral("fieldError"));
  error_->hide();
  column->addWidget(error_);
  setContent(content);
  QPushButton* cancel = addAction(QStringLiteral("Cancel"), ActionKind::Text);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  import_ = addAction(QStringLiteral("Import"), ActionKind::Primary);
  connect(import_, &QPushButton::clicked, this, &_PasteJsonDialog::runImport);
}

QString _PasteJsonDialog::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void _PasteJsonDialog::runImport() {
  const std::optional<QString> message = importer_(field_->toPlainText().trimmed());
  if (!message) {
    accept();
    return;
  }
  error_->setText(*message);
  error_->setAccessibleName(*message);
  error_->show();
}

// --- _McpSection ----------------------------------------------------------------------

_McpSection::_McpSection(SettingsCubit* settings, QWidget* parent) : QWidget(parent), settings_(settings) {
  const bool dark = AppTheme::isDark(parent);
  const QList<McpServerEntry> stored = settings_ ? settings_->state().mcpServers : QList<McpServerEntry>{};
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new _SettingsScroll(this);

  scroll->addChild(new _SectionHeader(GlyphIcon::Plug, QStringLiteral("Connect Your IDE"),
                                      QStringLiteral("Turn on the MCP server in your editor, then paste the SSE URL "
                                                     "below.")));
  for (const _IdeSpec& spec : _ideSpecs()) {
    auto* card = new _IdeCard(spec, settings_, findUrl(stored, spec.id));
    ideCards_.push_back(card);
    scroll->addChild(card);
    scroll->addSpacing(10);
  }

  scroll->addSpacing(12);
  scroll->addChild(new _SectionHeader(GlyphIcon::Server, QStringLiteral("Custom MCP Servers"),
                                      QStringLiteral("Add any MCP-compatible server via its SSE endpoint.")));
  empty_ = _textLine(QStringLiteral("No custom servers yet."), AppTheme::muted(dark), 13, 400);
  scroll->addChild(empty_);
  auto* customs = new QWidget;
  customList_ = new QVBoxLayout(customs);
  customList_->setContentsMargins(0, 0, 0, 0);
  customList_->setSpacing(10);
  scroll->addChild(customs);
  scroll->addSpacing(6);

  form_ = new _AddServerForm;
  auto* formCard = new _SettingsCard(form_);
  formCard->setObjectName(QStringLiteral("AddServerCard"));
  scroll->addChild(formCard);
  connect(form_, &_AddServerForm::saveRequested, this, &_McpSection::_submitAddCustom);
  connect(form_, &_AddServerForm::cancelRequested, this, &_McpSection::_cancelAdd);
  buttons_ = new QWidget;
  auto* buttonRow = new QHBoxLayout(buttons_);
  buttonRow->setContentsMargins(0, 0, 0, 0);
  buttonRow->setSpacing(8);
  addButton_ = _roleButton(QStringLiteral("Add Server"), "outlined", std::nullopt, buttons_);
  pasteButton_ = _roleButton(QStringLiteral("Paste JSON"), "outlined", std::nullopt, buttons_);
  buttonRow->addWidget(addButton_, 1);
  buttonRow->addWidget(pasteButton_, 1);
  scroll->addChild(buttons_);
  connect(addButton_, &QPushButton::clicked, this, [this] {
    showForm(true);
    form_->nameField()->setFocus(Qt::OtherFocusReason);
  });
  connect(pasteButton_, &QPushButton::clicked, this, [this] { _showPasteJsonDialog(); });

  scroll->addSpacing(12);
  scroll->addChild(new _SectionHeader(GlyphIcon::Folder, QStringLiteral("Built-in Tools"),
                                      QStringLiteral("Pre-configured capabilities shipped with Halvenor.")));
  auto* builtIns = new QWidget;
  builtInList_ = new QVBoxLayout(builtIns);
  builtInList_->setContentsMargins(0, 0, 0, 0);
  builtInList_->setSpacing(10);
  scroll->addChild(builtIns);

  scroll->addSpacing(12);
  scroll->addChild(new _SectionHeader(GlyphIcon::Dashboard, QStringLiteral("Desktop Access"),
                                      QStringLiteral("Allow AI to read, write, and run commands directly on this "
                                                     "machine.")));
  desktop_ = new _DesktopAccessCard(settings_);
  scroll->addChild(desktop_);
  scroll->finish();
  column->addWidget(scroll);

  showForm(false);
  render();
  if (settings_) connect(settings_, &CubitBase::changed, this, &_McpSection::render);
}

_IdeCard* _McpSection::ideCard(const QString& id) const {
  for (_IdeCard* c : ideCards_)
    if (c->spec().id == id) return c;
  return nullptr;
}

QList<_ServerRow*> _McpSection::customRows() const {
  QList<_ServerRow*> out;
  for (int i = 0; i < customList_->count(); ++i)
    if (QWidget* card = customList_->itemAt(i)->widget())
      if (auto* row = card->findChild<_ServerRow*>()) out << row;
  return out;
}

QList<_ServerRow*> _McpSection::builtInRows() const {
  QList<_ServerRow*> out;
  for (int i = 0; i < builtInList_->count(); ++i)
    if (QWidget* card = builtInList_->itemAt(i)->widget())
      if (auto* row = card->findChild<_ServerRow*>()) out << row;
  return out;
}

McpVoicePanel* _McpSection::voicePanel(const QString& id) const {
  const auto it = customCards_.find(id);
  return it == customCards_.end() ? nullptr : it->second->findChild<McpVoicePanel*>();
}

bool _McpSection::emptyLineShown() const { return !empty_->isHidden(); }

void _McpSection::showForm(bool shown) {
  formShown_ = shown;
  form_->parentWidget()->setVisible(shown);
  buttons_->setVisible(!shown);
  render();
}

void _McpSection::_submitAddCustom() {
  const QString name = form_->nameField()->text().trimmed();
  const QString url = form_->urlField()->text().trimmed();
  if (const auto error = _validateNewServer(name, url)) {
    form_->setError(error);
    return;
  }
  if (settings_) settings_->addServer(name, url);
  form_->clear();
  form_->setError(std::nullopt);
  showForm(false);
  addButton_->setFocus(Qt::OtherFocusReason);
}

void _McpSection::_cancelAdd() {
  form_->setError(std::nullopt);
  form_->clear();
  showForm(false);
  addButton_->setFocus(Qt::OtherFocusReason);
}

_PasteJsonDialog* _McpSection::_showPasteJsonDialog() {
  QPointer<SettingsCubit> settings = settings_;
  auto* dialog = new _PasteJsonDialog(
      [settings](const QString& text) -> std::optional<QString> {
        if (!settings) return QStringLiteral("Failed to parse \u2014 check the format and try again");
        return _importFromJson(*settings, text);
      },
      this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  connect(dialog, &QDialog::finished, this, [this] {
    if (pasteButton_->isVisible()) pasteButton_->setFocus(Qt::OtherFocusReason);
  });
  dialog->open();
  dialog->field()->setFocus(Qt::OtherFocusReason);
  return dialog;
}

void _McpSection::render() {
  const QList<McpServerEntry> list = settings_ ? settings_->state().mcpServers : QList<McpServerEntry>{};
  for (_IdeCard* card : ideCards_) card->setEntry(findEntry(list, card->spec().id));

  // Custom rows: kept while their server stays (a voice panel keeps what it found); a
  // row whose URL changed is made afresh.
  std::map<QString, const McpServerEntry*> customs;
  for (const McpServerEntry& e : list)
    if (e.type == McpServerType::custom) customs[e.id] = &e;
  for (auto it = customCards_.begin(); it != customCards_.end();) {
    const auto wanted = customs.find(it->first);
    if (wanted == customs.end() || urlById_[it->first] != wanted->second->url) {
      customList_->removeWidget(it->second);
      it->second->hide();
      it->second->deleteLater();
      rowById_.erase(it->first);
      urlById_.erase(it->first);
      it = customCards_.erase(it);
    } else {
      ++it;
    }
  }
  int at = 0;
  for (const McpServerEntry& e : list) {
    if (e.type != McpServerType::custom) continue;
    auto found = customCards_.find(e.id);
    if (found == customCards_.end()) {
      auto* body = new QWidget;
      auto* col = new QVBoxLayout(body);
      col->setContentsMargins(0, 0, 0, 0);
      col->setSpacing(6);
      auto* row = new _ServerRow(e, settings_, body);
      col->addWidget(row);
      if (!e.url.isEmpty()) col->addWidget(new McpVoicePanel(e, settings_, {}, body));
      auto* card = new _SettingsCard(body);
      found = customCards_.emplace(e.id, card).first;
      rowById_[e.id] = row;
      urlById_[e.id] = e.url;
    } else {
      rowById_[e.id]->setEntry(e);
    }
    // Moved to its place in list order (a kept row is taken out first).
    customList_->removeWidget(found->second);
    customList_->insertWidget(at++, found->second);
    found->second->show();
  }
  empty_->setVisible(customCards_.empty() && !formShown_);

  // Built-in rows.
  std::map<QString, const McpServerEntry*> builtIns;
  for (const McpServerEntry& e : list)
    if (e.type == McpServerType::builtIn) builtIns[e.id] = &e;
  for (auto it = builtInCards_.begin(); it != builtInCards_.end();) {
    if (!builtIns.contains(it->first)) {
      builtInList_->removeWidget(it->second);
      it->second->hide();
      it->second->deleteLater();
      it = builtInCards_.erase(it);
    } else {
      ++it;
    }
  }
  at = 0;
  for (const McpServerEntry& e : list) {
    if (e.type != McpServerType::builtIn) continue;
    auto found = builtInCards_.find(e.id);
    if (found == builtInCards_.end()) {
      found = builtInCards_.emplace(e.id, new _SettingsCard(new _ServerRow(e, settings_))).first;
    } else if (auto* row = found->second->findChild<_ServerRow*>()) {
      row->setEntry(e);
    }
    builtInList_->removeWidget(found->second);
    builtInList_->insertWidget(at++, found->second);
    found->second->show();
  }

  std::optional<McpServerEntry> desktop;
  for (const McpServerEntry& e : list)
    if (e.type == McpServerType::desktop) {
      desktop = e;
      break;
    }
  desktop_->setEntry(desktop);
}

}  // namespace hv::settings_views
