#include "projects/ui/projects_panel.h"

#include "api/project_api.h"
#include "core/error_text.h"
#include "projects/project_cubit.h"
#include "projects/ui/centred_page.h"
#include "projects/ui/claim_dialog.h"
#include "projects/ui/project_masonry_view.h"
#include "shared/ui/choice_dialog.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/snack_bar_host.h"
#include "shared/ui/ws_ai_create_panel.h"
#include "theme/app_theme.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

std::optional<QString> openProjectIdOf(const ProjectState& state) {
  if (const auto* s = std::get_if<ProjectDetailLoading>(&state)) return s->projectId;
  if (const auto* s = std::get_if<ProjectDetailLoaded>(&state)) return s->project.projectId;
  if (const auto* s = std::get_if<ProjectDetailError>(&state)) return s->projectId;
  return std::nullopt;
}

/// A 0.5 px line in the outline colour.
class ThinDivider : public QWidget {
 public:
  ThinDivider(QColor color, QWidget* parent) : QWidget(parent), color_(color) { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QPen(color_, 0.5));
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
  }

 private:
  QColor color_;
};

/// The veil over the list while a project opens: 5% black.
class ShadeLayer : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QColor veil(Qt::black);
    veil.setAlphaF(0.05);
    p.fillRect(rect(), veil);
  }
};

}  // namespace

ProjectsPanel::ProjectsPanel(ProjectCubit& projects, ProjectsPanelOptions options, QWidget* parent)
    : QWidget(parent), projects_(projects), options_(std::move(options)) {
  const bool dark = options_.isDark;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(new ThinDivider(AppTheme::border(dark), this));

  body_ = new QWidget(this);
  stack_ = new QStackedLayout(body_);
  outer->addWidget(body_, 1);

  spinnerPage_ = centredPage(body_, [&](QVBoxLayout* column) {
    auto* ring = new ProgressRing(body_, 20);
    column->addWidget(ring, 0, Qt::AlignCenter);
  });

  errorMessage_ = new QLabel;
  retry_ = new QPushButton(glyphIcon(GlyphIcon::Refresh, 16, AppTheme::primary(dark)), tr("Retry"));
  retry_->setFlat(true);
  errorPage_ = centredPage(body_, [&](QVBoxLayout* column) {
    column->addWidget(glyphLabel(GlyphIcon::ErrorOutline, 32, AppTheme::warning(dark), body_), 0, Qt::AlignCenter);
    errorMessage_->setAlignment(Qt::AlignCenter);
    errorMessage_->setWordWrap(true);
    errorMessage_->setMaximumHeight(errorMessage_->fontMetrics().lineSpacing() * 3 + 4);
    column->addWidget(errorMessage_);
    column->addWidget(retry_, 0, Qt::AlignCenter);
  });
  connect(retry_, &QPushButton::clicked, this, [this] { (void)projects_.loadProjects(); });

  listPage_ = new QWidget(body_);
  auto* grid = new QGridLayout(listPage_);
  grid->setContentsMargins(12, 12, 12, 0);
  list_ = new ProjectMasonryView(dark, listPage_);
  loadingLayer_ = new ShadeLayer(listPage_);
  auto* layerColumn = new QVBoxLayout(loadingLayer_);
  layerColumn->addWidget(new ProgressRing(loadingLayer_, 20), 0, Qt::AlignCenter);
  grid->addWidget(list_, 0, 0);
  grid->addWidget(loadingLayer_, 0, 0);
  loadingLayer_->hide();
  connect(list_, &ProjectMasonryView::projectActivated, this,
          [this](const QString& id) { (void)projects_.selectProject(id); });

  emptyPage_ = centredPage(body_, [&](QVBoxLayout* column) {
    column->addWidget(glyphLabel(GlyphIcon::FolderOpen, 38, AppTheme::faint(dark), body_), 0, Qt::AlignCenter);
    auto* title = new QLabel(tr("No projects yet"), body_);
    title->setAlignment(Qt::AlignCenter);
    auto* hint = new QLabel(tr("Tap + to create one"), body_);
    hint->setAlignment(Qt::AlignCenter);
    hint->setProperty("hvTone", QStringLiteral("muted"));
    column->addWidget(title);
    column->addWidget(hint);
  });

  for (QWidget* page : {spinnerPage_, errorPage_, listPage_, emptyPage_}) stack_->addWidget(page);

  // The claim button sits under the list (or the empty view), left-aligned.
  auto* claimRow = new QHBoxLayout;
  claimRow->setContentsMargins(8, 4, 8, 8);
  claim_ = new QToolButton(this);
  claim_->setText(tr("Claim projects from other local users…"));
  claim_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  claim_->setIcon(glyphIcon(GlyphIcon::Download, 14, AppTheme::muted(dark)));
  claim_->setAutoRaise(true);
  claim_->setProperty("hvText", QStringLiteral("bodySmall"));
  claim_->setCursor(Qt::PointingHandCursor);
  claimSpinner_ = new ProgressRing(this, 12);
  claimSpinner_->hide();
  claimRow->addWidget(claimSpinner_);
  claimRow->addWidget(claim_);
  claimRow->addStretch(1);
  outer->addLayout(claimRow);
  connect(claim_, &QToolButton::clicked, this, [this] { (void)claimProjects(); });

  if (options_.addTrigger) connect(options_.addTrigger, &ObservableBase::changed, this, &ProjectsPanel::openCreateForm);
  connect(&projects_, &CubitBase::changed, this, &ProjectsPanel::render);
  render();
}

QList<Project> ProjectsPanel::listedProjects(const QList<Project>& projects, const std::optional<Project>& home) {
  QList<Project> out;
  for (const Project& p : projects) {
    if (p.isDefault || p.projectId == QLatin1String(kDefaultProjectId)) continue;
    if (home && p.projectId == home->projectId) continue;
    out << p;
  }
  return out;
}

QString ProjectsPanel::claimedMessage(int count) {
  return count == 1 ? tr("Claimed 1 project") : tr("Claimed %1 projects").arg(count);
}

bool ProjectsPanel::showsLoadingLayer() const { return view_ == View::List && loadingLayer_->isVisibleTo(this); }

QString ProjectsPanel::errorText() const { return view_ == View::Error ? errorMessage_->text() : QString(); }

void ProjectsPanel::render() {
  if (createForm_) {
    view_ = View::CreateForm;
    return;
  }
  const ProjectState& state = projects_.state();
  if (std::holds_alternative<ProjectsInitial>(state) || std::holds_alternative<ProjectsLoading>(state)) {
    view_ = View::Spinner;
    stack_->setCurrentWidget(spinnerPage_);
    return;
  }
  if (const auto* error = std::get_if<ProjectsError>(&state)) {
    view_ = View::Error;
    errorMessage_->setText(error->message);
    stack_->setCurrentWidget(errorPage_);
    return;
  }
  const QList<Project> source = std::holds_alternative<ProjectsLoaded>(state) ? std::get<ProjectsLoaded>(state).projects
                                                                              : projects_.cachedProjects();
  const QList<Project> shown = listedProjects(source, projects_.defaultProject());
  if (shown.isEmpty()) {
    view_ = View::Empty;
    stack_->setCurrentWidget(emptyPage_);
    return;
  }
  QList<ProjectCardItem> items;
  items.reserve(shown.size());
  for (const Project& p : shown)
    items << ProjectCardItem{p.projectId, p.name, p.description.value_or(QString()), p.status};
  list_->setItems(std::move(items));
  list_->setHighlighted(openProjectIdOf(state).value_or(QString()));
  loadingLayer_->setVisible(std::holds_alternative<ProjectDetailLoading>(state));
  view_ = View::List;
  stack_->setCurrentWidget(listPage_);
}

void ProjectsPanel::openCreateForm() {
  if (createForm_) return;
  WsAiCreatePanelConfig config{
      .hint = tr("An app for tracking gym sessions: a Flutter mobile client with Firebase for sign-in and storage, "
                 "workout templates, progress charts…"),
      .submitLabel = tr("Create Project"),
      .subtitle = tr("Describe your project — AI will set up name, tech stack, and goals."),
      .onSubmit = [this](QString description) { return projects_.createProjectWithAi(description); },
      .onClose = [this] { closeCreateForm(); },
  };
  createForm_ = new WsAiCreatePanel(std::move(config), body_);
  stack_->addWidget(createForm_);
  stack_->setCurrentWidget(createForm_);
  view_ = View::CreateForm;
}

void ProjectsPanel::closeCreateForm() {
  if (!createForm_) return;
  stack_->removeWidget(createForm_);
  createForm_->deleteLater();
  createForm_ = nullptr;
  render();
}

void ProjectsPanel::setClaimBusy(bool busy) {
  claimBusy_ = busy;
  claim_->setEnabled(!busy);
  claimSpinner_->setVisible(busy);
  claim_->setIcon(busy ? QIcon() : glyphIcon(GlyphIcon::Download, 14, AppTheme::muted(options_.isDark)));
}

void ProjectsPanel::showSnack(const QString& text) {
  SnackBarHost* host = SnackBarHost::of(this);
  if (!host) host = new SnackBarHost(this);
  host->showMessage(text, 4000);
}

QCoro::Task<std::optional<QStringList>> ProjectsPanel::askWithDialog(QList<Project> projects) {
  QPointer<ClaimDialog> dialog = new ClaimDialog(projects, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  QStringList copy;
  connect(dialog, &QDialog::accepted, this, [&copy, dialog] { copy = dialog->chosen(); });
  const int result = co_await dialogFinished(dialog);
  if (result != QDialog::Accepted) co_return std::nullopt;
  co_return copy;
}

QCoro::Task<void> ProjectsPanel::claimProjects() {
  QPointer<ProjectsPanel> self(this);
  setClaimBusy(true);
  const QList<Project> claimable = co_await ProjectApi::listClaimableProjects();
  if (!self) co_return;
  setClaimBusy(false);
  if (claimable.isEmpty()) {
    showSnack(tr("No projects from other local users to claim"));
    co_return;
  }
  auto choose = options_.chooseClaims;
  std::optional<QStringList> chosen;
  if (choose)
    chosen = co_await choose(claimable);
  else
    chosen = co_await askWithDialog(claimable);
  if (!self || !chosen || chosen->isEmpty()) co_return;
  setClaimBusy(true);
  int claimed = 0;
  for (const QString& id : *chosen) {
    try {
      (void)co_await ProjectApi::claimProject(id);
      ++claimed;
    } catch (...) {
      // One failed claim does not stop the others; only the count is reported.
    }
    if (!self) co_return;
  }
  setClaimBusy(false);
  showSnack(claimedMessage(claimed));
  co_await projects_.loadProjects();
}

}  // namespace hv
