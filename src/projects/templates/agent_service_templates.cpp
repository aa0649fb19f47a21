#include "projects/templates/agent_service_templates.h"

#include "api/api_exception.h"
#include "api/project_api.h"
#include "core/error_text.h"
#include "shared/ui/choice_dialog.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QDebug>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace hv {

namespace {

QString failureText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return e.message();
  } catch (...) {
    return errorText(std::current_exception());
  }
}

/// A tappable template card: icon, title, subtitle, description and a chevron.
QPushButton* templateCard(const AgentServiceTemplateInfo& info, QWidget* parent) {
  auto* card = new QPushButton(parent);
  card->setObjectName(QStringLiteral("TemplateCard"));
  card->setProperty("hvRole", QStringLiteral("card"));
  card->setAccessibleName(info.title);
  card->setAccessibleDescription(info.subtitle);
  card->setCursor(Qt::PointingHandCursor);
  const bool dark = AppTheme::isDark(parent);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(14, 12, 12, 12);
  row->setSpacing(12);
  auto* icon = new QLabel(card);
  icon->setPixmap(glyphPixmap(info.icon, 20, AppTheme::primary(dark)));
  row->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  auto* title = new QLabel(info.title, card);
  QFont f = title->font();
  f.setWeight(QFont::DemiBold);
  title->setFont(f);
  texts->addWidget(title);
  auto* subtitle = new QLabel(info.subtitle, card);
  subtitle->setProperty("hvText", QStringLiteral("bodySmall"));
  subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::primary(dark).name()));
  subtitle->setWordWrap(true);
  texts->addWidget(subtitle);
  auto* description = new QLabel(info.description, card);
  description->setProperty("hvText", QStringLiteral("bodySmall"));
  description->setWordWrap(true);
  texts->addWidget(description);
  row->addLayout(texts, 1);
  auto* chevron = new QLabel(QStringLiteral("›"), card);
  row->addWidget(chevron, 0, Qt::AlignVCenter);
  for (QLabel* l : card->findChildren<QLabel*>()) l->setAttribute(Qt::WA_TransparentForMouseEvents);
  card->setMinimumHeight(row->sizeHint().height());
  return card;
}

}  // namespace

const QList<AgentServiceTemplateInfo>& agentServiceTemplates() {
  static const QList<AgentServiceTemplateInfo> templates = {{
      .title = QStringLiteral("Agentic service (hv-agent-core)"),
      .subtitle = QStringLiteral("Ready-to-run Spring Boot service with agents wired up"),
      .description = QStringLiteral(
          "Scaffolds a bootable hv-agent-core service: pom, application.yml, config, seed agent and a chat endpoint. "
          "Open the project afterwards and ask the code-agent to add tools and agents — it uses the hv-add-* skills."),
      .icon = GlyphIcon::Sparkle,
      .defaultPort = 8090,
      .packageHint = QStringLiteral("e.g. com.acme.newsagent"),
  }};
  return templates;
}

std::optional<AgentServiceTemplateSpec> templateSpecFrom(const QString& name, const QString& package,
                                                         const QString& port, const AgentServiceTemplateInfo& info) {
  const QString trimmedName = name.trimmed();
  if (trimmedName.isEmpty()) return std::nullopt;
  AgentServiceTemplateSpec spec;
  spec.name = trimmedName;
  const QString trimmedPackage = package.trimmed();
  if (!trimmedPackage.isEmpty()) spec.package = trimmedPackage;
  bool ok = false;
  const int number = port.trimmed().toInt(&ok);
  spec.port = ok ? number : info.defaultPort;
  return spec;
}

_TemplateGalleryDialog::_TemplateGalleryDialog(QWidget* parent) : CardDialog(parent) {
  setObjectName(QStringLiteral("TemplateGallery"));
  setTitle(tr("Start from a template"));
  auto* content = new QWidget;
  content->setFixedWidth(460);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  for (const auto& info : agentServiceTemplates()) {
    QPushButton* card = templateCard(info, content);
    connect(card, &QPushButton::clicked, this, [this, info] {
      chosen_ = info;
      accept();
    });
    column->addWidget(card);
  }
  setContent(content);
  QPushButton* cancel = addAction(tr("Cancel"), ActionKind::Text);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

_TemplateSpecDialog::_TemplateSpecDialog(AgentServiceTemplateInfo info, QWidget* parent)
    : CardDialog(parent), info_(std::move(info)) {
  setObjectName(QStringLiteral("TemplateSpec"));
  setTitle(QStringLiteral("New ") + info_.title);
  auto* content = new QWidget;
  content->setFixedWidth(380);
  auto* form = new QFormLayout(content);
  form->setContentsMargins(0, 0, 0, 0);
  form->setRowWrapPolicy(QFormLayout::WrapAllRows);
  _name = new QLineEdit(content);
  _name->setObjectName(QStringLiteral("TemplateName"));
  _name->setPlaceholderText(QStringLiteral("e.g. my-news-agent"));
  _name->setAccessibleName(tr("Name (kebab-case)"));
  form->addRow(tr("Name (kebab-case)"), _name);
  _package = new QLineEdit(content);
  _package->setObjectName(QStringLiteral("TemplatePackage"));
  _package->setPlaceholderText(info_.packageHint);
  _package->setAccessibleName(tr("Java package (optional)"));
  form->addRow(tr("Java package (optional)"), _package);
  _port = new QLineEdit(QString::number(info_.defaultPort), content);
  _port->setObjectName(QStringLiteral("TemplatePort"));
  _port->setPlaceholderText(QString::number(info_.defaultPort));
  _port->setAccessibleName(tr("Port"));
  _port->setInputMethodHints(Qt::ImhDigitsOnly);
  form->addRow(tr("Port"), _port);
  auto* description = new QLabel(info_.description, content);
  description->setProperty("hvText", QStringLiteral("bodySmall"));
  description->setWordWrap(true);
  form->addRow(description);
  setContent(content);
  QPushButton* cancel = addAction(tr("Cancel"), ActionKind::Text);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  QPushButton* create = addAction(tr("Create"), ActionKind::Primary);
  create->setObjectName(QStringLiteral("TemplateCreate"));
  create->setAutoDefault(false);
  connect(create, &QPushButton::clicked, this, &_TemplateSpecDialog::create);
  connect(_name, &QLineEdit::returnPressed, this, &_TemplateSpecDialog::create);
  connect(_package, &QLineEdit::returnPressed, this, &_TemplateSpecDialog::create);
  connect(_port, &QLineEdit::returnPressed, this, &_TemplateSpecDialog::create);
  _name->setFocus(Qt::OtherFocusReason);
  setFocusProxy(_name);
}

void _TemplateSpecDialog::create() {
  // A blank name leaves the dialog open as it is.
  answer_ = templateSpecFrom(_name->text(), _package->text(), _port->text(), info_);
  if (answer_) accept();
}

QCoro::Task<bool> canUseAgentServiceTemplates() {
  std::exception_ptr failure;
  try {
    const Json reply = co_await ProjectApi::canCreateAgentServiceTemplate();
    const auto it = reply.find("canCreate");
    // Only the JSON value true grants it: the text "true" or the number 1 do not.
    co_return it != reply.end() && it->is_boolean() && it->get<bool>();
  } catch (...) {
    failure = std::current_exception();
  }
  qDebug().noquote().nospace() << "agent-service-template: gate check failed, hiding entry: " << errorText(failure);
  co_return false;
}

QCoro::Task<std::optional<Project>> startProjectFromTemplate(QPointer<QWidget> context) {
  if (!context) co_return std::nullopt;
  QPointer<_TemplateGalleryDialog> gallery = new _TemplateGalleryDialog(context);
  gallery->open();
  co_await dialogFinished(gallery.data());
  std::optional<AgentServiceTemplateInfo> chosen = gallery ? gallery->chosen() : std::nullopt;
  if (gallery) gallery->deleteLater();
  if (!chosen || !context) co_return std::nullopt;

  QPointer<_TemplateSpecDialog> specDialog = new _TemplateSpecDialog(*chosen, context);
  specDialog->open();
  co_await dialogFinished(specDialog.data());
  std::optional<AgentServiceTemplateSpec> spec = specDialog ? specDialog->answer() : std::nullopt;
  if (specDialog) specDialog->deleteLater();
  if (!spec || !context) co_return std::nullopt;

  // The messenger is taken before the request: the context may go while it runs.
  QPointer<SnackBarHost> snacks = SnackBarHost::of(context);
  if (!snacks && context->window()) snacks = new SnackBarHost(context->window());
  const QString title = chosen->title;
  std::optional<Project> created;
  QString failure;
  try {
    Project project = co_await ProjectApi::createAgentServiceTemplate(spec->name, spec->package, spec->port);
    created = std::move(project);
  } catch (...) {
    failure = failureText(std::current_exception());
  }
  if (!created) {
    qDebug().noquote().nospace() << "agent-service-template: create failed: " << failure;
    if (snacks) snacks->showMessage(QStringLiteral("Create failed: ") + failure);
    co_return std::nullopt;
  }
  if (snacks)
    snacks->showMessage(QStringLiteral("Created \"%1\" from %2. Open it and ask the code-agent to add tools/agents.")
                            .arg(created->name, title));
  std::optional<Project> out = created;
  co_return out;
}

}  // namespace hv
