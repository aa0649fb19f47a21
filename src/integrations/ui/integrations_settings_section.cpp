#include "integrations/ui/integrations_settings_section.h"

#include "api/api_exception.h"
#include "core/error_text.h"
#include "core/log.h"
#include "integrations/ui/add_mcp_tools_sheet.h"
#include "integrations/ui/integration_connect_sheet.h"
#include "integrations/ui/integration_icons.h"
#include "integrations/ui/provider_brand_icon.h"
#include "shared/ui/choice_dialog.h"
#include "shared/ui/flow_layout.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/snack_bar_host.h"
#include "shared/ui/switch_button.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hv {

namespace {

constexpr const char* kSectionTag = "IntegrationsSection";
const QColor kGreen = QColor::fromRgba(0xFF4CAF50);
const QColor kRed = QColor::fromRgba(0xFFF44336);
const QColor kOrange = QColor::fromRgba(0xFFFF9800);
const QColor kRemoveRed = QColor::fromRgba(0xFFEF5350);

QLabel* sectionLabel(const QString& text, const QColor& color, double size, QWidget* parent, int weight = 400) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(AppTheme::ui(color, size, {.fontWeight = weight}).font(label->font()));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
  return label;
}

QColor disabledColor(bool isDark) { return withOpacity(AppTheme::onBg(isDark), 0.38); }

/// The text of an error for the user: an ApiException's text form, else its what().
QString userErrorText(const std::exception_ptr& error) { return errorText(error); }

void paintPanel(QWidget* w, bool isDark) {
  QPainter p(w);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  p.fillPath(path, AppTheme::panelBg(isDark));
  p.setPen(QPen(withOpacity(AppTheme::border(isDark), 0.6), 1));
  p.drawPath(path);
  if (w->hasFocus()) {
    p.setPen(QPen(AppTheme::primary(isDark), 2));
    p.drawPath(path);
  }
}

QToolButton* iconButton(IntegrationIcon icon, const QColor& color, const QString& tip, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setIcon(integrationIcon(icon, 18, color));
  b->setAutoRaise(true);
  b->setToolTip(tip);
  b->setAccessibleName(tip);
  b->setFocusPolicy(Qt::StrongFocus);
  return b;
}

}  // namespace

// ---- _ConnectedRow ----------------------------------------------------------------------------

QColor _ConnectedRow::statusColor(const IntegrationSummary& s, bool isDark) {
  if (!s.enabled) return disabledColor(isDark);
  const QString status = s.status.toLower();
  if (status == QLatin1String("connected") || status == QLatin1String("running")) return kGreen;
  if (status == QLatin1String("error") || status == QLatin1String("failed")) return kRed;
  return kOrange;
}

_ConnectedRow::_ConnectedRow(IntegrationSummary summary, bool isDark, bool canEdit, QWidget* parent)
    : QWidget(parent), summary_(std::move(summary)), isDark_(isDark), dot_(statusColor(summary_, isDark)) {
  setObjectName(QStringLiteral("integration-") + summary_.integrationId);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 8, 8, 8);
  row->setSpacing(10);
  icon_ = new ProviderBrandIcon(summary_.provider, summary_.displayName, 32, isDark, this);
  icon_->setOpacity(summary_.enabled ? 1.0 : 0.45);
  row->addWidget(icon_);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_ =
      sectionLabel(titleText(), summary_.enabled ? AppTheme::onBg(isDark) : disabledColor(isDark), 13.5, this, 600);
  title_->setMinimumWidth(40);
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  subtitle_ = sectionLabel(subtitleText(), AppTheme::muted(isDark), 11.5, this);
  subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  row->addLayout(texts, 1);
  switch_ = new SwitchButton(this);
  switch_->setChecked(summary_.enabled);
  const QString tip =
      summary_.enabled ? tr("On — agents can use this integration") : tr("Off — kept, but hidden from agents");
  switch_->setToolTip(tip);
  switch_->setAccessibleName(tr("%1 enabled").arg(summary_.displayName));
  switch_->setAccessibleDescription(tip);
  connect(switch_, &QAbstractButton::clicked, this, [this](bool on) { emit toggleRequested(on); });
  row->addWidget(switch_);
  dotWidget_ = new QWidget(this);
  dotWidget_->setFixedSize(8, 8);
  dotWidget_->setAccessibleName(tr("Status: %1").arg(summary_.status));
  dotWidget_->setToolTip(summary_.status);
  row->addWidget(dotWidget_);
  edit_ = iconButton(IntegrationIcon::Edit, AppTheme::muted(isDark), tr("Edit"), this);
  edit_->setEnabled(canEdit);
  connect(edit_, &QToolButton::clicked, this, &_ConnectedRow::editRequested);
  row->addWidget(edit_);
  remove_ = iconButton(IntegrationIcon::Delete, kRemoveRed, tr("Remove"), this);
  connect(remove_, &QToolButton::clicked, this, &_ConnectedRow::removeRequested);
  row->addWidget(remove_);
  setAccessibleName(titleText());
}

QString _ConnectedRow::titleText() const {
  return summary_.isMcp() ? QStringLiteral("MCP: ") + summary_.displayName : summary_.displayName;
}

QString _ConnectedRow::subtitleText() const {
  QString text;
  if (summary_.isMcp()) {
    text = QStringLiteral("MCP server");
  } else {
    QString repo = summary_.configText("repoName");
    if (repo.isEmpty()) repo = summary_.configText("repoRemote");
    text = repo.isEmpty() ? summary_.provider : summary_.provider + QStringLiteral(" · ") + repo;
  }
  if (!summary_.enabled) text += QStringLiteral(" · off — hidden from agents");
  return text;
}

void _ConnectedRow::paintEvent(QPaintEvent*) {
  paintPanel(this, isDark_);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(dot_);
  p.drawEllipse(QRectF(dotWidget_->geometry()));
}

// ---- _ProviderChip ----------------------------------------------------------------------------

_ProviderChip::_ProviderChip(RequirementsSpec spec, bool isDark, bool connected, QWidget* parent)
    : QPushButton(parent), spec_(std::move(spec)), isDark_(isDark), connected_(connected) {
  setObjectName(QStringLiteral("provider-") + spec_.provider);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(connected_ ? tr("%1, connected").arg(spec_.displayName) : tr("Connect %1").arg(spec_.displayName));
  setToolTip(spec_.displayName);
  icon_ = new ProviderBrandIcon(spec_.provider, spec_.displayName, 26, isDark, this);
  icon_->move(8, 5);
  setFont(AppTheme::ui(AppTheme::onBg(isDark), 13, {.fontWeight = 500}).font(font()));
}

QSize _ProviderChip::sizeHint() const {
  const int text = fontMetrics().horizontalAdvance(spec_.displayName);
  return {8 + 26 + 8 + text + 8 + 18 + 10, 36};
}

void _ProviderChip::paintEvent(QPaintEvent*) {
  paintPanel(this, isDark_);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(AppTheme::onBg(isDark_));
  const QRect textRect(8 + 26 + 8, 0, width() - (8 + 26 + 8) - 30, height());
  p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
             fontMetrics().elidedText(spec_.displayName, Qt::ElideRight, textRect.width()));
  const QPixmap mark =
      connected_ ? integrationPixmap(IntegrationIcon::CheckCircle, 18, kGreen, devicePixelRatioF())
                 : integrationPixmap(IntegrationIcon::AddCircle, 18, AppTheme::primary(isDark_), devicePixelRatioF());
  p.drawPixmap(QPointF(width() - 10 - 18, (height() - 18) / 2.0), mark);
}

// ---- IntegrationsSettingsSection --------------------------------------------------------------

IntegrationsSettingsSection::IntegrationsSettingsSection(QString projectId, bool isDark, ChatSessionSource sessionId,
                                                         IntegrationCubit* integrations, QWidget* parent)
    : QWidget(parent),
      projectId_(std::move(projectId)),
      isDark_(isDark),
      sessionId_(std::move(sessionId)),
      cubit_(integrations) {
  setObjectName(QStringLiteral("IntegrationsSettingsSection"));
  setAccessibleName(tr("Integrations"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  auto* heading = new QHBoxLayout;
  auto* puzzle = new QLabel(this);
  puzzle->setPixmap(integrationPixmap(IntegrationIcon::Puzzle, 18, AppTheme::onBg(isDark), devicePixelRatioF()));
  heading->addWidget(puzzle);
  auto* title = sectionLabel(tr("Integrations"), AppTheme::onBg(isDark), 15, this, 600);
  heading->addWidget(title, 1);
  column->addLayout(heading);
  auto* intro = sectionLabel(tr("Connect this project to GitHub, GitLab, Jira and more. Search a provider, add your "
                                "credentials, and its tools become available to the agents working on this project. "
                                "Scoped to this project only."),
                             AppTheme::muted(isDark), 12.5, this);
  intro->setWordWrap(true);
  column->addWidget(intro);
  mcp_ = new QPushButton(integrationIcon(IntegrationIcon::Hub, 16, AppTheme::primary(isDark)),
                         tr("Add MCP tools (JSON)"), this);
  mcp_->setProperty("hvRole", QStringLiteral("outlined"));
  mcp_->setAutoDefault(false);
  connect(mcp_, &QPushButton::clicked, this, [this] { _openMcpSheet(); });
  auto* mcpRow = new QHBoxLayout;
  mcpRow->addWidget(mcp_);
  mcpRow->addStretch(1);
  column->addLayout(mcpRow);

  // Error row.
  errorBox_ = new QWidget(this);
  errorBox_->setObjectName(QStringLiteral("integrations-error"));
  errorBox_->setAutoFillBackground(true);
  {
    QPalette pal = errorBox_->palette();
    pal.setColor(QPalette::Window, withOpacity(AppTheme::danger(isDark), 0.12));
    errorBox_->setPalette(pal);
  }
  auto* errorRow = new QHBoxLayout(errorBox_);
  errorRow->setContentsMargins(10, 8, 10, 8);
  auto* errorIcon = new QLabel(errorBox_);
  errorIcon->setPixmap(integrationPixmap(IntegrationIcon::Error, 18, AppTheme::danger(isDark), devicePixelRatioF()));
  errorRow->addWidget(errorIcon, 0, Qt::AlignTop);
  errorLabel_ = sectionLabel(QString(), AppTheme::danger(isDark), 12.5, errorBox_);
  errorLabel_->setWordWrap(true);
  errorLabel_->setMaximumHeight(errorLabel_->fontMetrics().lineSpacing() * 3 + 4);
  errorRow->addWidget(errorLabel_, 1);
  retry_ =
      new QPushButton(integrationIcon(IntegrationIcon::Refresh, 16, AppTheme::primary(isDark)), tr("Retry"), errorBox_);
  retry_->setProperty("hvRole", QStringLiteral("text"));
  retry_->setAutoDefault(false);
  connect(retry_, &QPushButton::clicked, this, [this] {
    if (cubit_) QCoro::connect(cubit_->loadAll(), this, [] {});
  });
  errorRow->addWidget(retry_, 0, Qt::AlignTop);
  column->addWidget(errorBox_);

  // Spinner.
  auto* ring = new ProgressRing(this, 20);
  ring->setAccessibleName(tr("Loading integrations"));
  spinner_ = ring;
  column->addWidget(spinner_, 0, Qt::AlignHCenter);

  // Loaded body.
  loadedBox_ = new QWidget(this);
  auto* body = new QVBoxLayout(loadedBox_);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(8);
  connectedLabel_ = sectionLabel(tr("Connected"), AppTheme::muted(isDark), 12, loadedBox_, 600);
  body->addWidget(connectedLabel_);
  rowsBox_ = new QWidget(loadedBox_);
  rowsColumn_ = new QVBoxLayout(rowsBox_);
  rowsColumn_->setContentsMargins(0, 0, 0, 0);
  rowsColumn_->setSpacing(6);
  body->addWidget(rowsBox_);
  addLabel_ = sectionLabel(QString(), AppTheme::muted(isDark), 12, loadedBox_, 600);
  body->addWidget(addLabel_);
  auto* searchRow = new QHBoxLayout;
  search_ = new QLineEdit(loadedBox_);
  search_->setObjectName(QStringLiteral("integrations-search"));
  search_->setPlaceholderText(tr("Search integrations (e.g. github, jira, slack)…"));
  search_->setAccessibleName(tr("Search integrations"));
  search_->addAction(integrationIcon(IntegrationIcon::Search, 16, AppTheme::muted(isDark)), QLineEdit::LeadingPosition);
  connect(search_, &QLineEdit::textChanged, this, &IntegrationsSettingsSection::setQuery);
  searchRow->addWidget(search_, 1);
  clear_ = iconButton(IntegrationIcon::Close, AppTheme::muted(isDark), tr("Clear search"), loadedBox_);
  clear_->setVisible(false);
  connect(clear_, &QToolButton::clicked, this, [this] {
    search_->clear();
    search_->setFocus();
  });
  searchRow->addWidget(clear_);
  body->addLayout(searchRow);
  note_ = sectionLabel(QString(), AppTheme::muted(isDark), 12.5, loadedBox_);
  note_->setWordWrap(true);
  body->addWidget(note_);
  chipsBox_ = new QWidget(loadedBox_);
  new FlowLayout(chipsBox_, 8, 8);
  chipsBox_->layout()->setContentsMargins(0, 0, 0, 0);
  body->addWidget(chipsBox_);
  noProviders_ = sectionLabel(tr("No providers available — is hv-integration-service running?"),
                              AppTheme::danger(isDark), 12.5, loadedBox_);
  noProviders_->setWordWrap(true);
  body->addWidget(noProviders_);
  column->addWidget(loadedBox_);

  if (cubit_) connect(cubit_, &CubitBase::changed, this, &IntegrationsSettingsSection::render);
  render();
}

QList<RequirementsSpec> IntegrationsSettingsSection::matchingProviders(const QList<RequirementsSpec>& providers,
                                                                       const QString& query) {
  const QString q = query.trimmed().toLower();
  QList<RequirementsSpec> out;
  if (q.isEmpty()) return out;
  for (const RequirementsSpec& s : providers)
    if (s.displayName.toLower().contains(q) || s.provider.toLower().contains(q)) out.push_back(s);
  // Plain character order: upper case before lower case.
  std::stable_sort(out.begin(), out.end(), [](const RequirementsSpec& a, const RequirementsSpec& b) {
    return QString::compare(a.displayName, b.displayName, Qt::CaseSensitive) < 0;
  });
  return out;
}

std::optional<IntegrationSummary> IntegrationsSettingsSection::chipTarget(const RequirementsSpec& spec,
                                                                          const QList<IntegrationSummary>& connected) {
  for (const IntegrationSummary& s : connected)
    if (s.provider == spec.provider && s.configText("repoRemote").isEmpty()) return s;
  return std::nullopt;
}

void IntegrationsSettingsSection::render() {
  const IntegrationState state = cubit_ ? cubit_->state() : IntegrationState(IntegrationInitial{});
  const auto* error = std::get_if<IntegrationError>(&state);
  const auto* loaded = std::get_if<IntegrationLoaded>(&state);
  errorBox_->setVisible(error != nullptr);
  if (error) errorLabel_->setText(error->message);
  spinner_->setVisible(!error && !loaded);
  loadedBox_->setVisible(loaded != nullptr);
  if (!loaded) return;

  // Connected rows, rebuilt from the list (a project has a handful).
  const bool rowHadFocus = rowsBox_->isAncestorOf(QApplication::focusWidget());
  QString focusedName =
      rowHadFocus && QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName() : QString();
  while (QLayoutItem* item = rowsColumn_->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater(), w->hide();
    delete item;
  }
  for (const IntegrationSummary& s : loaded->connected) {
    const auto spec = std::find_if(loaded->providers.begin(), loaded->providers.end(),
                                   [&](const RequirementsSpec& p) { return p.provider == s.provider; });
    const bool canEdit = spec != loaded->providers.end();
    auto* row = new _ConnectedRow(s, isDark_, canEdit, rowsBox_);
    if (canEdit) {
      const RequirementsSpec found = *spec;
      connect(row, &_ConnectedRow::editRequested, this, [this, found, s] { _openSheet(found, s); });
    }
    connect(row, &_ConnectedRow::removeRequested, this, [this, s] { QCoro::connect(_confirmRemove(s), this, [] {}); });
    connect(row, &_ConnectedRow::toggleRequested, this,
            [this, s](bool on) { QCoro::connect(_setEnabled(s, on), this, [] {}); });
    rowsColumn_->addWidget(row);
    if (rowHadFocus && row->toggle()->accessibleName() == focusedName) row->toggle()->setFocus();
  }
  // Rows made now would come last in the Tab order; they read in their place.
  QWidget* previous = mcp_;
  for (_ConnectedRow* row : rows()) {
    for (QWidget* control : {static_cast<QWidget*>(row->toggle()), static_cast<QWidget*>(row->editButton()),
                             static_cast<QWidget*>(row->removeButton())}) {
      setTabOrder(previous, control);
      previous = control;
    }
  }
  setTabOrder(previous, search_);
  setTabOrder(search_, clear_);
  connectedLabel_->setVisible(!loaded->connected.isEmpty());
  rowsBox_->setVisible(!loaded->connected.isEmpty());
  addLabel_->setText(loaded->connected.isEmpty() ? tr("Add an integration") : tr("Add another"));
  noProviders_->setVisible(loaded->providers.isEmpty());
  renderResults();
}

void IntegrationsSettingsSection::renderResults() {
  const IntegrationLoaded* loaded = cubit_ ? cubit_->loaded() : nullptr;
  clear_->setVisible(!query_.isEmpty());
  auto* flow = chipsBox_->layout();
  while (QLayoutItem* item = flow->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater(), w->hide();
    delete item;
  }
  if (!loaded) return;
  const QString q = query_.trimmed().toLower();
  if (q.isEmpty()) {
    note_->setText(tr("Start typing to find a provider — %1 available.").arg(loaded->providers.size()));
    note_->setVisible(true);
    chipsBox_->setVisible(false);
    return;
  }
  const QList<RequirementsSpec> matches = matchingProviders(loaded->providers, query_);
  if (matches.isEmpty()) {
    note_->setText(tr("No provider matches \"%1\".").arg(query_));
    note_->setVisible(true);
    chipsBox_->setVisible(false);
    return;
  }
  note_->clear();
  note_->setVisible(false);
  QWidget* previousChip = clear_;
  for (const RequirementsSpec& spec : matches) {
    const bool connected = std::any_of(loaded->connected.begin(), loaded->connected.end(),
                                       [&](const IntegrationSummary& s) { return s.provider == spec.provider; });
    auto* chip = new _ProviderChip(spec, isDark_, connected, chipsBox_);
    connect(chip, &QPushButton::clicked, this, [this, spec] {
      const IntegrationLoaded* now = cubit_ ? cubit_->loaded() : nullptr;
      _openSheet(spec, now ? chipTarget(spec, now->connected) : std::nullopt);
    });
    flow->addWidget(chip);
    // After the search field and its clear button, not after the rest of the page.
    setTabOrder(previousChip, chip);
    previousChip = chip;
  }
  chipsBox_->setVisible(true);
}

void IntegrationsSettingsSection::setQuery(const QString& query) {
  query_ = query;
  renderResults();
}

QList<_ConnectedRow*> IntegrationsSettingsSection::rows() const {
  QList<_ConnectedRow*> out;
  for (int i = 0; i < rowsColumn_->count(); ++i)
    if (auto* row = qobject_cast<_ConnectedRow*>(rowsColumn_->itemAt(i)->widget())) out.push_back(row);
  return out;
}

QList<_ProviderChip*> IntegrationsSettingsSection::chips() const {
  QList<_ProviderChip*> out;
  QLayout* flow = chipsBox_->layout();
  for (int i = 0; i < flow->count(); ++i)
    if (auto* chip = qobject_cast<_ProviderChip*>(flow->itemAt(i)->widget())) out.push_back(chip);
  return out;
}

QString IntegrationsSettingsSection::searchNote() const {
  return note_->isVisibleTo(loadedBox_) ? note_->text() : QString();
}
QString IntegrationsSettingsSection::errorText() const {
  return errorBox_->isVisibleTo(this) ? errorLabel_->text() : QString();
}
bool IntegrationsSettingsSection::showsSpinner() const { return spinner_->isVisibleTo(this); }
bool IntegrationsSettingsSection::showsNoProviders() const { return noProviders_->isVisibleTo(loadedBox_); }
QString IntegrationsSettingsSection::addLabelText() const { return addLabel_->text(); }

QWidget* IntegrationsSettingsSection::_openSheet(const RequirementsSpec& spec,
                                                 const std::optional<IntegrationSummary>& existing) {
  return openIntegrationConnectSheet(this, {.spec = spec,
                                            .projectId = projectId_,
                                            .existing = existing,
                                            .sessionId = sessionId_,
                                            .integrations = cubit_.data()});
}

QWidget* IntegrationsSettingsSection::_openMcpSheet() {
  QSet<QString> providers;
  if (const IntegrationLoaded* loaded = cubit_ ? cubit_->loaded() : nullptr)
    for (const IntegrationSummary& s : loaded->connected) providers.insert(s.provider);
  return openAddMcpToolsSheet(this, projectId_, providers, cubit_.data());
}

QCoro::Task<void> IntegrationsSettingsSection::_setEnabled(IntegrationSummary summary, bool enabled) {
  QPointer<IntegrationsSettingsSection> self(this);
  QPointer<IntegrationCubit> cubit = cubit_;
  if (!cubit) co_return;
  std::optional<QString> failure;
  try {
    QCoro::Task<void> task = cubit->setEnabled(summary.integrationId, enabled);
    co_await std::move(task);
  } catch (...) {
    failure = userErrorText(std::current_exception());
    hvLog(kSectionTag) << "toggle failed: " << *failure;
  }
  if (!self || !failure) co_return;
  if (SnackBarHost* host = SnackBarHost::of(self)) host->hideMessage();
  self->showMessage(QStringLiteral("❌ ") + *failure);
}

QCoro::Task<void> IntegrationsSettingsSection::_confirmRemove(IntegrationSummary summary) {
  QPointer<IntegrationsSettingsSection> self(this);
  ChoiceDialogSpec spec{
      .title = tr("Remove integration?"),
      .blocks = {DialogBlock{.text = tr("Remove \"%1\"? Its stored credentials are deleted and the MCP server stops.")
                                         .arg(summary.displayName)}},
      .choices = {DialogChoice{.label = tr("Cancel"), .answer = false},
                  DialogChoice{.label = tr("Remove"), .answer = true, .kind = CardDialog::ActionKind::Danger}}};
  const std::optional<bool> answer = co_await askChoice(this, std::move(spec));
  if (!self || !answer.value_or(false)) co_return;
  QPointer<IntegrationCubit> cubit = self->cubit_;
  if (!cubit) co_return;
  std::optional<QString> failure;
  try {
    QCoro::Task<void> task = cubit->deleteIntegration(summary.integrationId);
    co_await std::move(task);
  } catch (...) {
    failure = userErrorText(std::current_exception());
    hvLog(kSectionTag) << "remove failed: " << *failure;
  }
  if (self && failure) self->showMessage(QStringLiteral("❌ ") + *failure);
}

void IntegrationsSettingsSection::showMessage(const QString& text) {
  SnackBarHost* host = SnackBarHost::of(this);
  if (!host && window()) host = new SnackBarHost(window());
  if (host) host->showMessage(text);
  emit messageShown(text);
}

}  // namespace hv
