#include "settings/ui/tool_server_sections.h"

#include "settings/settings_cubit.h"
#include "settings/ui/mcp_voice_panel.h"
#include "settings/ui/settings_page.h"
#include "settings/ui/settings_views.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hv::settings_views {

namespace {

QLabel* mutedText(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  _styleLabel(label, AppTheme::muted(AppTheme::isDark(parent)), 13, 400);
  return label;
}

}  // namespace

_CustomServersSection::_CustomServersSection(SettingsCubit* settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new _SettingsScroll(this);
  scroll->addChild(new _SectionHeader(GlyphIcon::Plug, QStringLiteral("MCP servers & IDEs"),
                                      QStringLiteral("Your own MCP servers. A text-to-speech server can be tried "
                                                     "under its row.")));
  auto* list = new QWidget;
  rows_ = new QVBoxLayout(list);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(10);
  empty_ = mutedText(QStringLiteral("No servers of your own yet."), list);
  rows_->addWidget(empty_);
  scroll->addChild(list);

  auto* form = new QWidget;
  auto* formRow = new QHBoxLayout(form);
  formRow->setContentsMargins(0, 0, 0, 0);
  formRow->setSpacing(8);
  name_ = new QLineEdit(form);
  name_->setPlaceholderText(QStringLiteral("Name"));
  name_->setAccessibleName(QStringLiteral("Server name"));
  url_ = new QLineEdit(form);
  url_->setPlaceholderText(QStringLiteral("http://localhost:8000/sse"));
  url_->setAccessibleName(QStringLiteral("Server URL"));
  add_ = new QPushButton(QStringLiteral("Add server"), form);
  formRow->addWidget(name_, 1);
  formRow->addWidget(url_, 2);
  formRow->addWidget(add_);
  connect(add_, &QPushButton::clicked, this, &_CustomServersSection::addServer);
  connect(url_, &QLineEdit::returnPressed, this, &_CustomServersSection::addServer);
  scroll->addSpacing(6);
  scroll->addChild(form);
  scroll->finish();
  column->addWidget(scroll);

  sync();
  if (settings_) connect(settings_, &CubitBase::changed, this, &_CustomServersSection::sync);
}

McpVoicePanel* _CustomServersSection::voicePanel(const QString& id) const {
  const auto it = rowById_.find(id);
  return it == rowById_.end() ? nullptr : it->second->findChild<McpVoicePanel*>();
}

void _CustomServersSection::addServer() {
  const QString name = name_->text().trimmed();
  const QString url = url_->text().trimmed();
  if (!settings_ || name.isEmpty() || url.isEmpty()) return;
  settings_->addServer(name, url);
  name_->clear();
  url_->clear();
}

void _CustomServersSection::sync() {
  std::map<QString, const McpServerEntry*> wanted;
  const SettingsState state = settings_ ? settings_->state() : SettingsState{};
  for (const McpServerEntry& e : state.mcpServers)
    if (e.type == McpServerType::custom && !e.url.isEmpty()) wanted[e.id] = &e;
  for (auto it = rowById_.begin(); it != rowById_.end();) {
    if (!wanted.contains(it->first)) {
      it->second->deleteLater();
      it = rowById_.erase(it);
    } else {
      ++it;
    }
  }
  for (const McpServerEntry& e : state.mcpServers) {
    if (!wanted.contains(e.id) || rowById_.contains(e.id)) continue;
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto* title = new QLabel(e.name, body);
    title->setTextFormat(Qt::PlainText);
    _styleLabel(title, AppTheme::onBg(AppTheme::isDark(this)), 14, 600);
    col->addWidget(title);
    col->addWidget(mutedText(e.url, body));
    col->addWidget(new McpVoicePanel(e, settings_, {}, body));
    auto* card = new _SettingsCard(body);
    rows_->addWidget(card);
    rowById_[e.id] = card;
  }
  empty_->setVisible(rowById_.empty());
}

_SandboxToolsSection::_SandboxToolsSection(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new _SettingsScroll(this);
  scroll->addChild(new _SectionHeader(GlyphIcon::Terminal, QStringLiteral("Sandbox"),
                                      QStringLiteral("The local sandbox runs commands for your agents.")));
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(mutedText(QStringLiteral("Call the sandbox's tools by hand to see that it answers."), row), 1);
  tester_ = new QPushButton(QStringLiteral("Tool Tester"), row);
  line->addWidget(tester_);
  scroll->addChild(new _SettingsCard(row));
  scroll->finish();
  column->addWidget(scroll);
  connect(tester_, &QPushButton::clicked, this,
          [this] { SettingsPage::openSandboxTester(tester_, QString::fromLatin1(kSandboxSseUrl)); });
}

}  // namespace hv::settings_views
