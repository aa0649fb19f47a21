#include "integrations/ui/integration_connect_sheet.h"

#include "core/error_text.h"
#include "core/log.h"
#include "integrations/ui/integration_icons.h"
#include "integrations/ui/provider_brand_icon.h"
#include "theme/app_theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr const char* kConnectTag = "IntegrationConnectSheet";

QLabel* connectLabel(const QString& text, const QColor& color, double size, QWidget* parent, int weight = 400) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(AppTheme::ui(color, size, {.fontWeight = weight}).font(label->font()));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
  return label;
}

/// Up to `lines` lines of `label`'s text.
void capLines(QLabel* label, int lines) { label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2); }

/// The read-only scope line: a folder icon and the stored scope on the panel background.
class _ScopeLine : public QWidget {
 public:
  _ScopeLine(const QString& text, bool isDark, QWidget* parent) : QWidget(parent), isDark_(isDark) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    auto* icon = new QLabel(this);
    icon->setPixmap(integrationPixmap(IntegrationIcon::Folder, 16, AppTheme::muted(isDark), devicePixelRatioF()));
    row->addWidget(icon);
    auto* label = connectLabel(text, AppTheme::onBg(isDark), 12.5, this);
    row->addWidget(label, 1);
    setAccessibleName(text);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(AppTheme::border(isDark_), 0.6), 1));
    p.setBrush(AppTheme::panelBg(isDark_));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }

 private:
  bool isDark_;
};

QString titleOf(const IntegrationConnectSheetArgs& a) {
  return a.existing ? QStringLiteral("Update ") + a.existing->displayName
                    : QStringLiteral("Connect ") + a.spec.displayName;
}

}  // namespace

IntegrationConnectSheet::IntegrationConnectSheet(IntegrationConnectSheetArgs args, QWidget* parent)
    : _IntegrationSheetFrame(
          new ProviderBrandIcon(args.spec.provider, args.spec.displayName, 40, AppTheme::isDark(parent)), titleOf(args),
          args.spec.authType, args.existing ? tr("Save changes") : tr("Connect"), 0.85, AppTheme::isDark(parent),
          parent),
      args_(std::move(args)),
      cubit_(args_.integrations) {
  setObjectName(QStringLiteral("IntegrationConnectSheet"));
  const bool dark = isDark_;
  const bool editing = isEditing();

  // Display name.
  fields()->addWidget(connectLabel(tr("Display Name"), AppTheme::onBg(dark), 12.5, this, 600));
  displayName_ = new QLineEdit(editing ? args_.existing->displayName : args_.spec.displayName, this);
  displayName_->setPlaceholderText(QStringLiteral("e.g. ") + args_.spec.provider + QStringLiteral("-my-project"));
  displayName_->setAccessibleName(tr("Display Name"));
  fields()->addWidget(displayName_);

  // Repository scope (filled in by the background load).
  scopeArea_ = new QWidget(this);
  auto* scopeColumn = new QVBoxLayout(scopeArea_);
  scopeColumn->setContentsMargins(0, 0, 0, 0);
  scopeColumn->setSpacing(4);
  fields()->addWidget(scopeArea_);
  if (isVcs() && editing) {
    QString shown = args_.existing->configText("repoName");
    if (shown.isEmpty()) shown = args_.existing->configText("repoRemote");
    if (shown.isEmpty()) shown = QStringLiteral("All repos (project default)");
    scopeLine_ = QStringLiteral("Applies to: ") + shown;
    scopeColumn->addWidget(new _ScopeLine(scopeLine_, dark, scopeArea_));
  }
  scopeArea_->setVisible(!scopeLine_.isEmpty());

  // One field per requirement field.
  for (const RequirementsSpecField& f : args_.spec.fields) {
    const QString label = f.label + (f.required && !editing ? QStringLiteral(" *") : QString());
    labels_.insert(f.key, label);
    fields()->addWidget(connectLabel(label, AppTheme::onBg(dark), 12.5, this, 600));
    auto* input = new QLineEdit(this);
    input->setAccessibleName(f.label);
    if (f.example) input->setPlaceholderText(*f.example);
    if (f.secret) {
      input->setEchoMode(QLineEdit::Password);
      input->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
      auto* row = new QHBoxLayout;
      row->addWidget(input, 1);
      auto* eye = new QToolButton(this);
      eye->setAutoRaise(true);
      auto refreshEye = [eye, input, dark] {
        const bool hidden = input->echoMode() == QLineEdit::Password;
        eye->setIcon(integrationIcon(hidden ? IntegrationIcon::VisibilityOff : IntegrationIcon::Visibility, 18,
                                     AppTheme::muted(dark)));
        eye->setToolTip(hidden ? tr("Show") : tr("Hide"));
        eye->setAccessibleName(hidden ? tr("Show %1").arg(input->accessibleName())
                                      : tr("Hide %1").arg(input->accessibleName()));
      };
      refreshEye();
      connect(eye, &QToolButton::clicked, this, [input, refreshEye] {
        input->setEchoMode(input->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
        refreshEye();
      });
      row->addWidget(eye);
      fields()->addLayout(row);
      eyes_.insert(f.key, eye);
    } else {
      if (editing) input->setText(args_.existing->configText(f.key.toUtf8().constData()));
      fields()->addWidget(input);
    }
    fields_.insert(f.key, input);
    QString note = f.description.value_or(QString());
    if (f.secret && editing)
      note = note.isEmpty() ? QStringLiteral("Leave blank to keep the existing value.")
                            : note + QStringLiteral("  ·  Leave blank to keep the existing value.");
    notes_.insert(f.key, note);
    if (!note.isEmpty()) {
      auto* n = connectLabel(note, AppTheme::muted(dark), 11.5, this);
      capLines(n, 3);
      fields()->addWidget(n);
    }
  }

  // Setup steps.
  if (!args_.spec.setupSteps.isEmpty()) {
    auto* toggle = new QToolButton(this);
    toggle->setText(tr("Setup steps"));
    toggle->setCheckable(true);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setArrowType(Qt::RightArrow);
    toggle->setAutoRaise(true);
    toggle->setAccessibleName(tr("Setup steps"));
    fields()->addWidget(toggle);
    auto* steps = new QWidget(this);
    auto* stepsColumn = new QVBoxLayout(steps);
    stepsColumn->setContentsMargins(8, 0, 0, 0);
    int n = 1;
    for (const QString& step : args_.spec.setupSteps) {
      auto* row = new QHBoxLayout;
      auto* badge = connectLabel(QString::number(n++), AppTheme::primary(dark), 11, steps, 700);
      badge->setAlignment(Qt::AlignCenter);
      badge->setFixedSize(20, 20);
      badge->setStyleSheet(QStringLiteral("border-radius: 10px; background: %1;")
                               .arg(withOpacity(AppTheme::primary(dark), 0.15).name(QColor::HexArgb)));
      row->addWidget(badge, 0, Qt::AlignTop);
      row->addWidget(connectLabel(step, AppTheme::onBg(dark), 12.5, steps), 1);
      stepsColumn->addLayout(row);
    }
    if (args_.spec.docsUrl) {
      auto* row = new QHBoxLayout;
      auto* icon = new QLabel(steps);
      icon->setPixmap(integrationPixmap(IntegrationIcon::OpenInNew, 14, AppTheme::primary(dark), devicePixelRatioF()));
      row->addWidget(icon);
      auto* link = connectLabel(*args_.spec.docsUrl, AppTheme::primary(dark), 12.5, steps);
      link->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
      row->addWidget(link, 1);
      stepsColumn->addLayout(row);
    }
    steps->setVisible(false);
    connect(toggle, &QToolButton::toggled, this, [toggle, steps](bool open) {
      toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
      steps->setVisible(open);
    });
    fields()->addWidget(steps);
  }
  fields()->addStretch(1);
  finishTabOrder();

  connect(actionButton(), &QPushButton::clicked, this, [this] { QCoro::connect(_save(), this, [] {}); });
  if (isVcs()) QCoro::connect(_loadWorkspaceRepos(), this, [] {});
}

QString IntegrationConnectSheet::scopeLineText() const { return scopeBox_ ? QString() : scopeLine_; }
QString IntegrationConnectSheet::fieldNote(const QString& key) const { return notes_.value(key); }
QString IntegrationConnectSheet::fieldLabel(const QString& key) const { return labels_.value(key); }

std::optional<_WorkspaceRepo> IntegrationConnectSheet::selectedRepo() const {
  if (!scopeBox_) return std::nullopt;
  const int index = scopeBox_->currentIndex() - 1;  // entry 0 is the project default
  if (index < 0 || index >= repos_.size()) return std::nullopt;
  return repos_[index];
}

QCoro::Task<void> IntegrationConnectSheet::_loadWorkspaceRepos() {
  QPointer<IntegrationConnectSheet> self(this);
  const QString projectId = args_.projectId;
  const WorkspaceRepoLookup lookup = args_.repoLookup ? args_.repoLookup : liveWorkspaceRepoLookup();
  QList<_WorkspaceRepo> repos;
  try {
    QCoro::Task<QList<_WorkspaceRepo>> task = lookup(projectId);
    repos = co_await std::move(task);
  } catch (...) {
    // No repository choice then; the sheet works without it.
    hvLog(kConnectTag) << "no repository list: " << errorText(std::current_exception());
    co_return;
  }
  if (!self || repos.isEmpty()) co_return;
  self->showRepos(std::move(repos));
}

void IntegrationConnectSheet::showRepos(QList<_WorkspaceRepo> repos) {
  if (scopeBox_) return;  // listed once; later changes are the user's
  repos_ = std::move(repos);
  const std::optional<int> selected =
      preselectRepo(repos_, isEditing() ? args_.existing->configText("repoRemote") : QString());
  // The read-only line gives way to the drop-down.
  while (QLayoutItem* item = scopeArea_->layout()->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater(), w->hide();
    delete item;
  }
  const bool dark = isDark_;
  QLabel* appliesTo = connectLabel(tr("Applies to"), AppTheme::onBg(dark), 12.5, scopeArea_, 600);
  scopeArea_->layout()->addWidget(appliesTo);
  scopeBox_ = new QComboBox(scopeArea_);
  // A drop-down is announced by its entry; the label tells what it is for.
  appliesTo->setBuddy(scopeBox_);
  scopeBox_->setAccessibleName(tr("Applies to"));
  scopeBox_->addItem(tr("All repos (project default)"));
  for (const _WorkspaceRepo& repo : repos_) scopeBox_->addItem(repo.name);
  scopeBox_->setCurrentIndex(selected ? *selected + 1 : 0);
  scopeArea_->layout()->addWidget(scopeBox_);
  // Made after the form: it reads in its place, between the name and the fields.
  setTabOrder(displayName_, scopeBox_);
  auto* note =
      connectLabel(tr("Scope this credential to one repository, or leave it as the default for every repo in the "
                      "project."),
                   AppTheme::muted(dark), 11.5, scopeArea_);
  capLines(note, 2);
  scopeArea_->layout()->addWidget(note);
  scopeArea_->setVisible(true);
}

ConnectForm IntegrationConnectSheet::form() const {
  ConnectForm f;
  f.spec = args_.spec;
  f.projectId = args_.projectId;
  f.existing = args_.existing;
  f.displayName = displayName_->text();
  for (auto it = fields_.begin(); it != fields_.end(); ++it) f.values.insert(it.key(), it.value()->text());
  f.reposListed = scopeBox_ != nullptr;
  f.selected = selectedRepo();
  return f;
}

QCoro::Task<void> IntegrationConnectSheet::_save() {
  if (isSaving()) co_return;
  const ConnectSave save = _buildConnectSave(form());
  if (save.guardMessage) {
    showMessage(*save.guardMessage);
    co_return;
  }
  QPointer<IntegrationConnectSheet> self(this);
  QPointer<IntegrationCubit> cubit = cubit_;
  const bool editing = isEditing();
  const QString name = save.request.displayName;
  const auto sessionSource = args_.sessionId;
  setSaving(true);
  std::optional<QString> failure;
  bool registered = false;
  try {
    if (!cubit) throw std::runtime_error("The integrations of this project are closed");
    QCoro::Task<IntegrationSummary> connectTask = cubit->connect(save.request);
    const IntegrationSummary saved = co_await std::move(connectTask);
    // The session is read now: the chat may have started one since the sheet opened.
    const std::optional<QString> session = sessionSource ? sessionSource() : std::nullopt;
    if (cubit) {
      QCoro::Task<bool> start = cubit->startMcpAndRegister(saved.integrationId, saved.provider, session);
      registered = co_await std::move(start);
    }
  } catch (...) {
    failure = errorText(std::current_exception());
    hvLog(kConnectTag) << "save failed: " << *failure;
  }
  if (!self || !self->isVisible()) co_return;
  if (failure) {
    self->setSaving(false);
    self->showMessage(QStringLiteral("❌ ") + *failure);
    co_return;
  }
  self->showMessage(
      QStringLiteral("✅ %1 %2 — %3")
          .arg(name, editing ? QStringLiteral("updated") : QStringLiteral("connected"),
               registered ? QStringLiteral("MCP tools registered!") : QStringLiteral("ready for agents to use.")));
  self->accept();
}

IntegrationConnectSheet* openIntegrationConnectSheet(QWidget* context, IntegrationConnectSheetArgs args) {
  QWidget* window = context ? context->window() : nullptr;
  auto* sheet = new IntegrationConnectSheet(std::move(args), window);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->placeOver(window);
  sheet->open();
  return sheet;
}

}  // namespace hv
