#include "integrations/ui/add_mcp_tools_sheet.h"

#include "core/error_text.h"
#include "integrations/ui/integration_icons.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hv {

namespace {

QLabel* mcpLabel(const QString& text, const QColor& color, double size, QWidget* parent, int weight = 400) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(AppTheme::ui(color, size, {.fontWeight = weight}).font(label->font()));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
  return label;
}

QLabel* hubIcon(bool isDark) {
  auto* icon = new QLabel;
  icon->setPixmap(integrationPixmap(IntegrationIcon::Hub, 28, AppTheme::primary(isDark)));
  icon->setFixedSize(32, 32);
  icon->setAlignment(Qt::AlignCenter);
  return icon;
}

const char* kExample = R"({
  "servers": {
    "github": {
      "type": "http",
      "url": "https://api.githubcopilot.com/mcp/",
      "headers": { "Authorization": "Bearer ${input:pat}" }
    }
  },
  "inputs": [
    { "id": "pat", "type": "promptString", "description": "GitHub token", "password": true }
  ]
})";

}  // namespace

AddMcpToolsSheet::AddMcpToolsSheet(QString projectId, QSet<QString> connectedProviders, IntegrationCubit* integrations,
                                   QWidget* parent)
    : _IntegrationSheetFrame(hubIcon(AppTheme::isDark(parent)), tr("Add MCP tools"), tr("Paste an MCP server config"),
                             tr("Add MCP tools"), 0.7, AppTheme::isDark(parent), parent),
      projectId_(std::move(projectId)),
      connectedProviders_(std::move(connectedProviders)),
      cubit_(integrations) {
  setObjectName(QStringLiteral("AddMcpToolsSheet"));
  const bool dark = isDark_;
  fields()->addWidget(mcpLabel(tr("Name"), AppTheme::onBg(dark), 12.5, this, 600));
  name_ = new QLineEdit(this);
  name_->setPlaceholderText(tr("e.g. My Server"));
  name_->setAccessibleName(tr("Name"));
  fields()->addWidget(name_);

  fields()->addWidget(mcpLabel(tr("MCP server config (JSON)"), AppTheme::onBg(dark), 12.5, this, 600));
  config_ = new QPlainTextEdit(this);
  config_->setAccessibleName(tr("MCP server config (JSON)"));
  config_->setTabChangesFocus(true);
  QFont mono = config_->font();
  mono.setFamily(AppTheme::monoFamily());
  mono.setPointSizeF(12.5 * 0.75);
  mono.setPixelSize(13);
  config_->setFont(mono);
  config_->setPlaceholderText(QString::fromUtf8(kExample));
  const int line = config_->fontMetrics().lineSpacing();
  config_->setMinimumHeight(line * 5 + 12);
  config_->setMaximumHeight(line * 12 + 12);
  connect(config_, &QPlainTextEdit::textChanged, this, [this] { _reparseInputs(config_->toPlainText()); });
  fields()->addWidget(config_);
  auto* note =
      mcpLabel(tr("Supports {\"mcpServers\":{…}} and VS Code {\"servers\":{…}} (type: \"http\"/\"sse\", headers, "
                  "inputs). URL/SSE + HTTP servers only."),
               AppTheme::muted(dark), 11.5, this);
  note->setMaximumHeight(note->fontMetrics().lineSpacing() * 3 + 2);
  fields()->addWidget(note);

  inputsBox_ = new QWidget(this);
  inputsColumn_ = new QVBoxLayout(inputsBox_);
  inputsColumn_->setContentsMargins(0, 0, 0, 0);
  inputsColumn_->setSpacing(8);
  fields()->addWidget(inputsBox_);

  errorRow_ = new QWidget(this);
  auto* errorLayout = new QHBoxLayout(errorRow_);
  errorLayout->setContentsMargins(0, 0, 0, 0);
  auto* errorIcon = new QLabel(errorRow_);
  errorIcon->setPixmap(integrationPixmap(IntegrationIcon::Error, 16, AppTheme::danger(dark), devicePixelRatioF()));
  errorLayout->addWidget(errorIcon, 0, Qt::AlignTop);
  errorLabel_ = mcpLabel(QString(), AppTheme::danger(dark), 12.5, errorRow_);
  errorLabel_->setAccessibleName(tr("Error"));
  errorLayout->addWidget(errorLabel_, 1);
  errorRow_->setVisible(false);
  fields()->addWidget(errorRow_);
  fields()->addStretch(1);
  finishTabOrder();

  connect(actionButton(), &QPushButton::clicked, this, [this] { QCoro::connect(_save(), this, [] {}); });
}

QString AddMcpToolsSheet::inputLabel(const QString& id) const {
  const QLabel* label = inputLabels_.value(id);
  return label ? label->text() : QString();
}

void AddMcpToolsSheet::_reparseInputs(const QString& text) {
  QList<_McpInput> next = _parseMcpInputs(text);
  QSet<QString> nextIds;
  for (const _McpInput& i : next) nextIds.insert(i.id);
  QSet<QString> currentIds;
  for (const _McpInput& i : inputs_) currentIds.insert(i.id);
  if (nextIds == currentIds) {
    // Same ids: the fields stay as they are (labels change at the next rebuild).
    inputs_ = std::move(next);
    return;
  }
  for (auto it = inputFields_.begin(); it != inputFields_.end();) {
    if (nextIds.contains(it.key())) {
      ++it;
      continue;
    }
    it.value()->deleteLater();
    it = inputFields_.erase(it);
  }
  for (const _McpInput& i : next) {
    if (inputFields_.contains(i.id)) continue;
    auto* field = new QLineEdit(this);
    inputFields_.insert(i.id, field);
  }
  inputs_ = std::move(next);
  rebuildInputs();
}

void AddMcpToolsSheet::rebuildInputs() {
  // The fields survive (they hold the values); labels and rows are made afresh.
  while (QLayoutItem* item = inputsColumn_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      if (auto* f = qobject_cast<QLineEdit*>(w)) {
        f->setParent(this);
        f->hide();
      } else {
        w->hide();
        w->deleteLater();
      }
    } else if (QLayout* l = item->layout()) {
      while (QLayoutItem* inner = l->takeAt(0)) {
        if (QWidget* w = inner->widget()) {
          if (auto* f = qobject_cast<QLineEdit*>(w)) {
            f->setParent(this);
            f->hide();
          } else {
            w->hide();
            w->deleteLater();
          }
        }
        delete inner;
      }
    }
    delete item;
  }
  inputLabels_.clear();
  const bool dark = isDark_;
  QWidget* previous = config_;
  for (const _McpInput& i : inputs_) {
    QLineEdit* field = inputFields_.value(i.id);
    if (!field) continue;
    auto* label = mcpLabel(i.label, AppTheme::onBg(dark), 12.5, inputsBox_, 600);
    inputLabels_.insert(i.id, label);
    inputsColumn_->addWidget(label);
    field->setParent(inputsBox_);
    field->setPlaceholderText(QStringLiteral("${input:") + i.id + QLatin1Char('}'));
    field->setAccessibleName(i.label);
    field->setEchoMode(i.password ? QLineEdit::Password : QLineEdit::Normal);
    field->setInputMethodHints(i.password ? Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase
                                          : Qt::ImhNone);
    // A key for a secret, a pencil for anything else.
    for (QAction* a : field->actions()) field->removeAction(a);
    field->addAction(
        integrationIcon(i.password ? IntegrationIcon::Key : IntegrationIcon::Pencil, 16, AppTheme::muted(dark)),
        QLineEdit::LeadingPosition);
    inputsColumn_->addWidget(field);
    field->show();
    setTabOrder(previous, field);
    previous = field;
  }
  inputsBox_->setVisible(!inputs_.isEmpty());
}

void AddMcpToolsSheet::setError(const QString& message) {
  error_ = message;
  errorLabel_->setText(message);
  errorRow_->setVisible(!message.isEmpty());
}

QCoro::Task<void> AddMcpToolsSheet::_save() {
  if (isSaving()) co_return;
  McpForm form;
  form.projectId = projectId_;
  form.name = name_->text();
  form.configText = config_->toPlainText();
  form.inputs = inputs_;
  for (auto it = inputFields_.begin(); it != inputFields_.end(); ++it) form.values.insert(it.key(), it.value()->text());
  form.connectedProviders = connectedProviders_;
  const McpSave save = _buildMcpSave(form);
  if (save.error) {
    setError(*save.error);
    co_return;
  }
  QPointer<AddMcpToolsSheet> self(this);
  QPointer<IntegrationCubit> cubit = cubit_;
  const QString name = save.request.displayName;
  setSaving(true);
  setError(QString());
  std::optional<QString> failure;
  try {
    if (!cubit) throw std::runtime_error("The integrations of this project are closed");
    QCoro::Task<IntegrationSummary> task = cubit->connect(save.request);
    (void)co_await std::move(task);
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  if (!self || !self->isVisible()) co_return;
  if (failure) {
    self->setSaving(false);
    self->setError(*failure);
    co_return;
  }
  self->showMessage(QStringLiteral("✅ MCP tools added — ") + name);
  self->accept();
}

AddMcpToolsSheet* openAddMcpToolsSheet(QWidget* context, const QString& projectId,
                                       const QSet<QString>& connectedProviders, IntegrationCubit* integrations) {
  QWidget* window = context ? context->window() : nullptr;
  auto* sheet = new AddMcpToolsSheet(projectId, connectedProviders, integrations, window);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->placeOver(window);
  sheet->open();
  return sheet;
}

}  // namespace hv
