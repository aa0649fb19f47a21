#include "workspace/project_settings_tab.h"

#include "api/project_api.h"
#include "core/error_text.h"
#include "core/log.h"
#include "integrations/ui/integrations_settings_section.h"
#include "models/wire_values.h"
#include "platform/clock.h"
#include "projects/project_cubit.h"
#include "projects/ui/project_embedding_selector.h"
#include "projects/ui/workspace_view_icons.h"
#include "shared/ui/card_frame.h"
#include "shared/ui/choice_dialog.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr const char* kSettingsTabTag = "ProjectSettingsTab";
constexpr QRgb kSettingsTabGreen = 0xFF4CAF50;
/// The longer snack time of a failed reset or delete.
constexpr int kLongSnackMs = 6000;

QLabel* sectionTitle(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setProperty("hvText", QStringLiteral("titleSmall"));
  return label;
}

QLabel* note(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setProperty("hvText", QStringLiteral("bodySmall"));
  label->setProperty("hvTone", QStringLiteral("muted"));
  return label;
}

void setColour(QLabel* label, const QColor& colour) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, colour);
  label->setPalette(pal);
}

/// Centres a spinner over where a button's icon sits.
void placeSpinner(QPushButton* button, ProgressRing* spinner) {
  spinner->move(16, (button->height() - spinner->height()) / 2);
}

}  // namespace

// ---- _IndexStatusLine -------------------------------------------------------------------

_IndexStatusLine::_IndexStatusLine(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  icon_ = new QLabel(this);
  icon_->setFixedSize(16, 16);
  spinner_ = new ProgressRing(this, 14);
  spinner_->hide();
  text_ = new QLabel(this);
  text_->setWordWrap(true);
  text_->setProperty("hvText", QStringLiteral("bodySmall"));
  row->addWidget(icon_);
  row->addWidget(spinner_);
  row->addWidget(text_, 1);
  setAccessibleName(tr("Index status"));
}

void _IndexStatusLine::show(IndexPhase phase, bool isDark) {
  ViewIcon icon = ViewIcon::Help;
  QColor colour = AppTheme::faint(isDark);
  QString text;
  switch (phase) {
    case IndexPhase::hidden:
      text = tr("Not indexed yet.");
      break;
    case IndexPhase::preparing:
      colour = AppTheme::primary(isDark);
      text = tr("Re-indexing… this can take a moment.");
      break;
    case IndexPhase::built:
      icon = ViewIcon::CheckCircle;
      colour = QColor::fromRgba(kSettingsTabGreen);
      text = tr("Knowledge base ready.");
      break;
    case IndexPhase::failed:
      icon = ViewIcon::ErrorOutline;
      colour = AppTheme::danger(isDark);
      text = tr("Indexing stopped — use Resume below to continue from where it left off.");
      break;
  }
  const bool spinning = phase == IndexPhase::preparing;
  icon_->setVisible(!spinning);
  spinner_->setVisible(spinning);
  if (!spinning) icon_->setPixmap(viewIconPixmap(icon, 16, colour, devicePixelRatioF()));
  text_->setText(text);
  setColour(text_, colour);
  setAccessibleDescription(text);
}

QString _IndexStatusLine::text() const { return text_->text(); }

// ---- _RepoStatRow -----------------------------------------------------------------------

_RepoStatRow::_RepoStatRow(const RepoIndexStat& repo, bool isDark, const QDateTime& now, std::function<void()> onResume,
                           bool resuming, QWidget* parent)
    : QWidget(parent), id_(repo.repoId.value_or(QStringLiteral("—"))) {
  const RepoIndexStatus status = repoIndexStatus(repo.status);
  dot_ = repoStatusColour(status, isDark);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(18, 4, 0, 4);
  row->setSpacing(10);
  idLabel_ = new QLabel(id_, this);
  idLabel_->setTextFormat(Qt::PlainText);
  idLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  idLabel_->setMinimumWidth(40);
  idLabel_->setToolTip(id_);
  counts_ = new QLabel(tr("%1 files · %2 chunks").arg(repo.fileCount).arg(repo.chunkCount), this);
  counts_->setProperty("hvText", QStringLiteral("bodySmall"));
  setColour(counts_, AppTheme::faint(isDark));
  row->addWidget(idLabel_, 1);
  row->addWidget(counts_);
  if (onResume) {
    if (resuming) {
      spinner_ = new ProgressRing(this, 14);
      spinner_->setAccessibleName(tr("Resuming %1").arg(id_));
      row->addWidget(spinner_);
    } else {
      resume_ = new QToolButton(this);
      resume_->setText(tr("Resume"));
      resume_->setIcon(viewIcon(ViewIcon::Play, 14, AppTheme::primary(isDark)));
      resume_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
      resume_->setToolTip(tr("Continue from where it stopped (keeps existing progress)"));
      resume_->setAccessibleName(tr("Resume %1").arg(id_));
      resume_->setAutoRaise(true);
      resume_->setCursor(Qt::PointingHandCursor);
      QPalette pal = resume_->palette();
      pal.setColor(QPalette::ButtonText, AppTheme::primary(isDark));
      resume_->setPalette(pal);
      connect(resume_, &QToolButton::clicked, this, [onResume] { onResume(); });
      row->addWidget(resume_);
    }
  }
  time_ = new QLabel(repoStatTimeText(repo, now), this);
  time_->setFixedWidth(96);
  time_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  time_->setProperty("hvText", QStringLiteral("bodySmall"));
  setColour(time_, AppTheme::faint(isDark));
  row->addWidget(time_);
  setAccessibleName(QStringLiteral("%1, %2, %3, %4").arg(id_, repoStatusWord(status), counts_->text(), time_->text()));
}

bool _RepoStatRow::showsSpinner() const { return spinner_ != nullptr; }
QString _RepoStatRow::idText() const { return id_; }
QString _RepoStatRow::countsText() const { return counts_->text(); }
QString _RepoStatRow::timeText() const { return time_->text(); }

void _RepoStatRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  idLabel_->setText(idLabel_->fontMetrics().elidedText(id_, Qt::ElideRight, idLabel_->width()));
}

void _RepoStatRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(dot_);
  p.drawEllipse(QRectF(2, height() / 2.0 - 4, 8, 8));
}

// ---- _ProjectSettingsTab ----------------------------------------------------------------

_ProjectSettingsTab::_ProjectSettingsTab(ProjectSettingsTabArgs args, QWidget* parent)
    : QWidget(parent), args_(std::move(args)), indexing_(args_.indexing) {
  setObjectName(QStringLiteral("settings-") + args_.projectId);
  setAccessibleName(tr("Project settings"));
  buildLayout();
  if (indexing_) {
    lastPhase_ = indexing_->state().phase;
    connect(indexing_, &CubitBase::changed, this, &_ProjectSettingsTab::onIndexing);
  }
  statusLine_->show(lastPhase_, args_.isDark);
  renderButtons();
  renderStats();
  (void)loadStats();
}

void _ProjectSettingsTab::buildLayout() {
  const bool dark = args_.isDark;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setAccessibleName(tr("Project settings"));
  // Tab goes to the controls; the area follows the focused one.
  scroll->setFocusPolicy(Qt::NoFocus);
  outer->addWidget(scroll);
  auto* page = new QWidget(scroll);
  scroll->setWidget(page);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 20, 24, 32);
  column->setSpacing(10);

  // 1. Title and the project's name.
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  auto* icon = new QLabel(page);
  icon->setPixmap(viewIconPixmap(ViewIcon::Settings, 20, AppTheme::onBg(dark), devicePixelRatioF()));
  auto* title = new QLabel(tr("Project settings"), page);
  title->setProperty("hvText", QStringLiteral("titleLarge"));
  titleRow->addWidget(icon);
  titleRow->addWidget(title, 1);
  column->addLayout(titleRow);
  auto* name = new QLabel(args_.projectName, page);
  name->setTextFormat(Qt::PlainText);
  setColour(name, AppTheme::faint(dark));
  column->addWidget(name);
  column->addSpacing(12);

  // 2. Code intelligence.
  column->addWidget(sectionTitle(tr("Code Intelligence"), page));
  column->addWidget(note(tr("Rebuild this project's code index (vector RAG + knowledge graph). Use this if search "
                            "results look stale or wrong, or after large changes on disk."),
                         page));
  reset_ = new QPushButton(page);
  reset_->setProperty("hvRole", QStringLiteral("outlined"));
  reset_->setProperty("hvTone", QStringLiteral("danger"));
  reset_->setCursor(Qt::PointingHandCursor);
  resetSpinner_ = new ProgressRing(reset_, 14);
  resetSpinner_->setColor(AppTheme::danger(dark));
  resetSpinner_->hide();
  connect(reset_, &QPushButton::clicked, this, [this] { (void)resetCodeIntelligence(); });
  column->addWidget(reset_, 0, Qt::AlignLeft);
  column->addSpacing(12);

  // 3. Embedding model.
  column->addWidget(sectionTitle(tr("Embedding model"), page));
  column->addWidget(note(tr("Model used to embed this project's code for search. The global setting (app Settings) "
                            "is the default; choosing one here overrides it for THIS project only. Switching "
                            "re-indexes this project."),
                         page));
  auto* selector = new ProjectEmbeddingSelector(args_.projectId, page);
  // Only as tall as its form: the stacked pages would otherwise keep the tallest one's room.
  selector->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  column->addWidget(selector);
  column->addSpacing(8);

  // 4. Index status.
  statusLine_ = new _IndexStatusLine(page);
  column->addWidget(statusLine_);

  // 5. Index statistics.
  auto* card = new CardFrame(page);
  card->setObjectName(QStringLiteral("IndexStatsCard"));
  card->setColors(AppTheme::panelBg(dark), AppTheme::border(dark));
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(14, 10, 10, 12);
  cardColumn->setSpacing(4);
  auto* header = new QHBoxLayout;
  auto* statsTitle = new QLabel(tr("Index stats"), card);
  statsTitle->setProperty("hvText", QStringLiteral("labelLarge"));
  totals_ = new QLabel(card);
  totals_->setProperty("hvText", QStringLiteral("bodySmall"));
  setColour(totals_, AppTheme::faint(dark));
  refresh_ = new QToolButton(card);
  refresh_->setIcon(viewIcon(ViewIcon::Refresh, 16, AppTheme::iconMuted(dark)));
  refresh_->setAutoRaise(true);
  refresh_->setToolTip(tr("Refresh"));
  refresh_->setAccessibleName(tr("Refresh index stats"));
  refresh_->setCursor(Qt::PointingHandCursor);
  refreshSpinner_ = new ProgressRing(card, 14);
  refreshSpinner_->hide();
  connect(refresh_, &QToolButton::clicked, this, [this] { (void)loadStats(); });
  header->addWidget(statsTitle);
  header->addSpacing(8);
  header->addWidget(totals_, 1);
  header->addWidget(refreshSpinner_);
  header->addWidget(refresh_);
  cardColumn->addLayout(header);
  statsBody_ = new QLabel(card);
  statsBody_->setWordWrap(true);
  statsBody_->setProperty("hvText", QStringLiteral("bodySmall"));
  setColour(statsBody_, AppTheme::faint(dark));
  cardColumn->addWidget(statsBody_);
  rowsBox_ = new QWidget(card);
  rowsColumn_ = new QVBoxLayout(rowsBox_);
  rowsColumn_->setContentsMargins(0, 0, 0, 0);
  rowsColumn_->setSpacing(0);
  cardColumn->addWidget(rowsBox_);
  column->addWidget(card);

  // 6. Integrations.
  if (args_.showIntegrations) {
    auto* line = new QFrame(page);
    line->setFrameShape(QFrame::HLine);
    column->addSpacing(8);
    column->addWidget(line);
    ChatSessionSource session = args_.chatSessionSource;
    if (!session) session = [fixed = args_.chatSessionId] { return fixed; };
    integrationsBox_ =
        new IntegrationsSettingsSection(args_.projectId, dark, std::move(session), args_.integrations, page);
    column->addWidget(integrationsBox_);
  }
  column->addSpacing(16);

  // 7. Danger zone.
  auto* dangerRow = new QHBoxLayout;
  dangerRow->setSpacing(8);
  auto* warn = new QLabel(page);
  warn->setPixmap(viewIconPixmap(ViewIcon::Warning, 18, AppTheme::danger(dark), devicePixelRatioF()));
  auto* dangerTitle = sectionTitle(tr("Danger Zone"), page);
  dangerTitle->setProperty("hvTone", QStringLiteral("danger"));
  dangerRow->addWidget(warn);
  dangerRow->addWidget(dangerTitle, 1);
  column->addLayout(dangerRow);
  column->addWidget(note(tr("Permanently delete this project and everything it owns — plans, tasks, meetings, notes, "
                            "vision/scope, and its workspace files. A dragged-in source folder is left intact. This "
                            "cannot be undone."),
                         page));
  delete_ = new QPushButton(page);
  delete_->setProperty("hvRole", QStringLiteral("filled"));
  delete_->setProperty("hvTone", QStringLiteral("danger"));
  delete_->setCursor(Qt::PointingHandCursor);
  deleteSpinner_ = new ProgressRing(delete_, 14);
  deleteSpinner_->setColor(QColor(Qt::white));
  deleteSpinner_->hide();
  connect(delete_, &QPushButton::clicked, this, [this] { (void)deleteProject(); });
  column->addWidget(delete_, 0, Qt::AlignLeft);
  column->addStretch(1);
  setTabOrder(reset_, refresh_);
}

void _ProjectSettingsTab::renderButtons() {
  const bool dark = args_.isDark;
  reset_->setEnabled(!resetting_);
  reset_->setText(resetting_ ? tr("Resetting…") : tr("Reset && re-index this project"));
  reset_->setIcon(resetting_ ? QIcon() : viewIcon(ViewIcon::Refresh, 16, AppTheme::danger(dark)));
  resetSpinner_->setVisible(resetting_);
  placeSpinner(reset_, resetSpinner_);
  delete_->setEnabled(!deleting_);
  delete_->setText(deleting_ ? tr("Deleting…") : tr("Delete project"));
  delete_->setIcon(deleting_ ? QIcon() : viewIcon(ViewIcon::DeleteForever, 16, QColor(Qt::white)));
  deleteSpinner_->setVisible(deleting_);
  placeSpinner(delete_, deleteSpinner_);
}

void _ProjectSettingsTab::renderStats() {
  const QList<RepoIndexStat> repos = repoStatsOf(stats_);
  refresh_->setVisible(!loadingStats_);
  refreshSpinner_->setVisible(loadingStats_);
  if (!repos.isEmpty()) {
    const RepoStatTotals t = repoStatTotals(repos);
    totals_->setText(tr("%1 files · %2 chunks").arg(t.files).arg(t.chunks));
  } else {
    totals_->clear();
  }
  // Rows are few (one per repository): rebuilt whole on every change.
  // Later, not now: a row's own Resume press lands here.
  while (QLayoutItem* item = rowsColumn_->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  if (!statsHeld_ && loadingStats_) {
    statsBody_->setText(tr("Loading…"));
  } else if (repos.isEmpty()) {
    statsBody_->setText(tr("No repos indexed yet for this project."));
  } else {
    statsBody_->clear();
  }
  statsBody_->setVisible(!statsBody_->text().isEmpty());
  const QDateTime at = now();
  QPointer<_ProjectSettingsTab> self(this);
  for (const RepoIndexStat& repo : repos) {
    std::function<void()> onResume;
    if (repo.offersResume()) {
      onResume = [self, id = *repo.repoId] {
        if (self) (void)self->resumeIndexJob(id);
      };
    }
    const bool resuming = repo.repoId && resumingRepoId_ == repo.repoId;
    rowsColumn_->addWidget(new _RepoStatRow(repo, args_.isDark, at, onResume, resuming, rowsBox_));
  }
  rowsBox_->setVisible(!repos.isEmpty());
}

void _ProjectSettingsTab::onIndexing() {
  if (!indexing_) return;
  const IndexPhase phase = indexing_->state().phase;
  const IndexPhase previous = lastPhase_;
  lastPhase_ = phase;
  statusLine_->show(phase, args_.isDark);
  // The statistics change when a run ends, whichever way it ended.
  if (previous == IndexPhase::preparing && phase != IndexPhase::preparing) (void)loadStats();
}

QCoro::Task<void> _ProjectSettingsTab::loadStats() {
  if (loadingStats_) co_return;
  QPointer<_ProjectSettingsTab> self(this);
  loadingStats_ = true;
  renderStats();
  // Any failure yields none, which reads as "no repositories".
  const std::optional<Json> answer = co_await ProjectApi::getIndexStatus(args_.projectId);
  if (!self) co_return;
  stats_ = answer;
  statsHeld_ = answer.has_value();
  loadingStats_ = false;
  renderStats();
  emit statsLoaded();
}

QCoro::Task<void> _ProjectSettingsTab::resetCodeIntelligence() {
  if (resetting_) co_return;
  QPointer<_ProjectSettingsTab> self(this);
  const QString projectId = args_.projectId;
  const QString name = args_.projectName;
  ChoiceDialogSpec spec{
      .title = tr("Reset code intelligence?"),
      .blocks = {DialogBlock{.text = tr("This deletes this project's code knowledge (RAG + graph) and re-indexes "
                                        "\"%1\" from scratch. Other projects are unaffected.")
                                         .arg(name)}},
      .choices = {
          DialogChoice{.label = tr("Cancel"), .answer = false},
          DialogChoice{.label = tr("Reset && re-index"), .answer = true, .kind = CardDialog::ActionKind::Danger}}};
  const std::optional<bool> answer = co_await askChoice(this, std::move(spec));
  if (!self || !answer.value_or(false) || resetting_) co_return;
  resetting_ = true;
  renderButtons();
  try {
    const Json reply = co_await ProjectApi::resetCodeIntelligence(projectId);
    if (self && indexing_) indexing_->onProjectLinked(projectId, name);
    if (self) {
      const auto repos = reply.find("repos");
      const QString count = repos == reply.end() || repos->is_null() ? QStringLiteral("?") : wire::textOf(*repos);
      showMessage(tr("Reset — re-indexing %1 (%2 repo(s))…").arg(name, count), SnackBarHost::kDefaultDurationMs);
    }
  } catch (...) {
    const QString error = errorText(std::current_exception());
    hvLog(kSettingsTabTag) << "reset failed: " << error;
    if (self) showMessage(tr("Reset failed: %1").arg(error), kLongSnackMs);
  }
  if (!self) co_return;
  resetting_ = false;
  renderButtons();
}

QCoro::Task<void> _ProjectSettingsTab::resumeIndexJob(QString repoId) {
  if (resumingRepoId_ == repoId) co_return;
  QPointer<_ProjectSettingsTab> self(this);
  const QString projectId = args_.projectId;
  resumingRepoId_ = repoId;
  renderStats();
  try {
    (void)co_await ProjectApi::resumeIndexJob(projectId, repoId);
    if (self && indexing_) indexing_->onProjectLinked(projectId, args_.projectName);
    if (self) showMessage(tr("Resuming %1 from where it stopped…").arg(repoId), SnackBarHost::kDefaultDurationMs);
  } catch (...) {
    const QString error = errorText(std::current_exception());
    hvLog(kSettingsTabTag) << "resume failed: " << error;
    if (self) showMessage(tr("Resume failed: %1").arg(error), SnackBarHost::kDefaultDurationMs);
  }
  if (!self) co_return;
  resumingRepoId_.reset();
  renderStats();
  co_await loadStats();
}

QCoro::Task<void> _ProjectSettingsTab::deleteProject() {
  if (deleting_) co_return;
  QPointer<_ProjectSettingsTab> self(this);
  const QString projectId = args_.projectId;
  const QString name = args_.projectName;
  ChoiceDialogSpec spec{
      .title = tr("Delete this project?"),
      .blocks = {DialogBlock{.text = tr("Permanently delete \"%1\" and everything in it — all plans, tasks, board "
                                        "meetings, notes, vision/scope, and its workspace files. This cannot be "
                                        "undone.")
                                         .arg(name)},
                 DialogBlock{.text = tr("If this project was linked to a folder you dragged in, your source code is "
                                        "left intact (only the Halvenor link marker is removed).")}},
      .choices = {
          DialogChoice{.label = tr("Cancel"), .answer = false},
          DialogChoice{.label = tr("Delete everything"), .answer = true, .kind = CardDialog::ActionKind::Danger}}};
  const std::optional<bool> answer = co_await askChoice(this, std::move(spec));
  if (!self || !answer.value_or(false) || deleting_) co_return;
  // Both outlive the tab: deleting the open project closes it, and the panel drops this tab.
  QPointer<ProjectCubit> projects = args_.projects;
  SnackBarHost* found = SnackBarHost::of(this);
  if (!found && window()) found = new SnackBarHost(window());
  QPointer<SnackBarHost> host = found;
  deleting_ = true;
  renderButtons();
  std::optional<QString> failure;
  try {
    if (!projects) throw std::runtime_error("no project container");
    co_await projects->deleteProject(projectId);
  } catch (...) {
    failure = errorText(std::current_exception());
    hvLog(kSettingsTabTag) << "delete failed: " << *failure;
  }
  if (!failure) {
    const QString text = tr("Deleted \"%1\".").arg(name);
    if (host) host->showMessage(text);
    if (self) emit messageShown(text);
    co_return;  // still deleting: the panel replaces this tab
  }
  if (!self) co_return;
  deleting_ = false;
  renderButtons();
  showMessage(tr("Delete failed: %1").arg(*failure), kLongSnackMs);
}

void _ProjectSettingsTab::showMessage(const QString& text, int durationMs) {
  SnackBarHost* host = SnackBarHost::of(this);
  if (!host && window()) host = new SnackBarHost(window());
  if (host) host->showMessage(text, durationMs);
  emit messageShown(text);
}

QDateTime _ProjectSettingsTab::now() const { return args_.clock ? args_.clock->now() : QDateTime::currentDateTime(); }

QString _ProjectSettingsTab::statusLineText() const { return statusLine_->text(); }
QString _ProjectSettingsTab::totalsText() const { return totals_->text(); }
QString _ProjectSettingsTab::statsBodyText() const {
  return statsBody_->isVisibleTo(this) ? statsBody_->text() : QString();
}

QList<_RepoStatRow*> _ProjectSettingsTab::rows() const {
  QList<_RepoStatRow*> out;
  for (int i = 0; i < rowsColumn_->count(); ++i) {
    if (auto* row = qobject_cast<_RepoStatRow*>(rowsColumn_->itemAt(i)->widget())) out << row;
  }
  return out;
}

bool _ProjectSettingsTab::hasIntegrations() const { return integrationsBox_ != nullptr; }

}  // namespace hv
