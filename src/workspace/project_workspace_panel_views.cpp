#include "workspace/project_workspace_panel.h"

#include "files/ui/workspace_file_view.h"
#include "projects/project_cubit.h"
#include "projects/ui/projects_panel.h"
#include "projects/workspace_slot.h"
#include "projects/workspace_tab_numbers.h"
#include "theme/app_theme.h"
#include "workspace/workspace_intro.h"
#include "workspace/workspace_tabs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

// The panel's views: the strip, the focus mini bar, the tab stack, the state views
// and the focus chat shell, rendered from the panel's state.

namespace hv {

using namespace workspace_tabs;

namespace {

/// A bar drawn on the panel colour with a thin bottom border.
class StripBar : public QWidget {
 public:
  explicit StripBar(QWidget* parent) : QWidget(parent) { setFixedHeight(38); }
  bool isDark = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::panelBg(isDark));
    p.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::border(isDark));
  }
};

QToolButton* stripIcon(const QString& tooltip, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setAutoRaise(true);
  b->setToolTip(tooltip);
  b->setAccessibleName(tooltip);
  b->setIconSize(QSize(16, 16));
  b->setFocusPolicy(Qt::StrongFocus);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

/// The file's name for its tab: the last non-empty piece between "/" and "\".
QString fileLabel(const QString& path) {
  const auto pieces = path.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts);
  return pieces.isEmpty() ? QObject::tr("File") : pieces.last();
}

}  // namespace

namespace {

/// The positions whose views are made once per project.
constexpr std::array<int, 9> kFixedPositions{kTimeline, kPlans,  kNotes,    kGroups, kSkills,
                                             kAgents,   kCanvas, kSettings, kCourse};

}  // namespace

class WorkspaceStack : public QWidget {
 public:
  WorkspaceStack(QString projectId, QWidget* parent)
      : QWidget(parent), projectId_(std::move(projectId)), layers_(new QStackedLayout(this)) {
    empty_ = new QWidget(this);
    layers_->addWidget(empty_);
  }

  [[nodiscard]] const QString& projectId() const { return projectId_; }
  [[nodiscard]] QWidget* at(int position) const { return views_.value(position); }
  [[nodiscard]] QString keyAt(int position) const { return keys_.value(position); }

  /// Puts `view` at `position` under `key`, replacing (and deleting) what was there.
  void put(int position, const QString& key, QWidget* view) {
    if (auto* old = views_.take(position)) {
      layers_->removeWidget(old);
      delete old;
    }
    keys_[position] = key;
    if (view) {
      views_[position] = view;
      layers_->addWidget(view);
    }
  }

  [[nodiscard]] QList<int> positions() const { return views_.keys(); }

  void showPosition(int position) {
    QWidget* view = views_.value(position);
    layers_->setCurrentWidget(view ? view : empty_);
  }

 private:
  QString projectId_;
  QStackedLayout* layers_;
  QWidget* empty_;
  QMap<int, QWidget*> views_;
  QMap<int, QString> keys_;
};

const QString& ProjectWorkspacePanel::proceedMessage() {
  static const QString text = QStringLiteral(
      "Proceed — implement the approved tasks for this project now. For each approved task: make the file edits, "
      "then verify and run its test/build, and mark it done.");
  return text;
}

void ProjectWorkspacePanel::buildLayout() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  miniBar_ = new StripBar(this);
  column->addWidget(miniBar_);
  auto* pagesHost = new QWidget(this);
  pages_ = new QStackedLayout(pagesHost);
  column->addWidget(pagesHost, 1);

  statePage_ = new QWidget(pagesHost);
  new QVBoxLayout(statePage_);
  statePage_->layout()->setContentsMargins(0, 0, 0, 0);
  pages_->addWidget(statePage_);

  workspacePage_ = new QWidget(pagesHost);
  auto* ws = new QVBoxLayout(workspacePage_);
  ws->setContentsMargins(0, 0, 0, 0);
  ws->setSpacing(0);
  strip_ = new StripBar(workspacePage_);
  ws->addWidget(strip_);
  subHeader_ = new _TabSubHeader(workspacePage_);
  ws->addWidget(subHeader_);
  stackArea_ = new QWidget(workspacePage_);
  stackLayers_ = new QStackedLayout(stackArea_);
  stackLayers_->setStackingMode(QStackedLayout::StackOne);
  ws->addWidget(stackArea_, 1);
  pages_->addWidget(workspacePage_);

  shellPage_ = new QWidget(pagesHost);
  auto* shell = new QVBoxLayout(shellPage_);
  shell->setContentsMargins(0, 0, 0, 0);
  shellBody_ = new QStackedWidget(shellPage_);
  shell->addWidget(shellBody_);
  pages_->addWidget(shellPage_);
  shellMiniBarSlot_ = nullptr;

  buildStrip();
  buildMiniBar();
  connect(subHeader_, &_TabSubHeader::addRequested, this, &ProjectWorkspacePanel::onFabTapped);
}

// ---- Strip -------------------------------------------------------------------------------

void ProjectWorkspacePanel::buildStrip() {
  auto* row = new QHBoxLayout(strip_);
  row->setContentsMargins(4, 0, 6, 0);
  row->setSpacing(0);
  auto* scroll = new QScrollArea(strip_);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  scroll->setFocusPolicy(Qt::NoFocus);
  // The strip's own colour shows through; the area only clips and scrolls.
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  scroll->viewport()->setAutoFillBackground(false);
  stripScroll_ = scroll;
  auto* tabsHost = new QWidget(scroll);
  tabsHost->setAutoFillBackground(false);
  stripRow_ = new QHBoxLayout(tabsHost);
  stripRow_->setContentsMargins(0, 0, 0, 0);
  stripRow_->setSpacing(0);
  scroll->setWidget(tabsHost);
  row->addWidget(scroll, 1);
  // When the strip is too narrow (the files rail open, a small window) the tabs it cuts
  // off are one click away in this menu.
  moreTabs_ = stripIcon(tr("More tabs"), strip_);
  moreTabs_->setObjectName(QStringLiteral("moreTabs"));
  moreTabs_->setText(QStringLiteral("\u00BB"));
  moreTabs_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  moreTabs_->setPopupMode(QToolButton::InstantPopup);
  moreTabs_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
  auto* moreMenu = new QMenu(moreTabs_);
  connect(moreMenu, &QMenu::aboutToShow, this, [this, moreMenu] {
    moreMenu->clear();
    const QStringList cut = cutOffTabs();
    for (const auto& [number, tab] : shownStripTabs()) {
      if (!cut.contains(tab->label())) continue;
      QAction* action = moreMenu->addAction(tab->label());
      connect(action, &QAction::triggered, this, [this, number = number, tab = tab] {
        if (number == kHistory || number == kFile)
          selectTab(number);
        else
          tapTab(number);
        stripScroll_->ensureWidgetVisible(tab, 24, 0);
      });
    }
  });
  moreTabs_->setMenu(moreMenu);
  moreTabs_->hide();
  row->addWidget(moreTabs_);
  scroll->viewport()->installEventFilter(this);
  tabsHost->installEventFilter(this);

  const auto addTab = [this, tabsHost](int number, WorkspaceIcon icon, const QString& label) {
    auto* tab = new _WorkspaceTab(icon, label, tabsHost);
    tab->setObjectName(QStringLiteral("tab-%1").arg(number));
    connect(tab, &QAbstractButton::clicked, this, [this, number] { tapTab(number); });
    tab->installEventFilter(this);
    stripRow_->addWidget(tab);
    tabs_[number] = tab;
  };
  addTab(kChat, WorkspaceIcon::Chat, tr("Chat"));
  historyTab_ = new _FileTab(WorkspaceIcon::History, tr("History"), tr("Close History"), tabsHost);
  connect(historyTab_, &_FileTab::tapped, this, [this] { selectTab(kHistory); });
  connect(historyTab_, &_FileTab::closeRequested, this, &ProjectWorkspacePanel::closeHistoryTab);
  historyTab_->tab()->installEventFilter(this);
  stripRow_->addWidget(historyTab_);
  addTab(kTimeline, WorkspaceIcon::Timeline, tr("Timeline"));
  addTab(kPlans, WorkspaceIcon::Plans, tr("Plans"));
  addTab(kNotes, WorkspaceIcon::Notes, tr("Notes"));
  addTab(kGroups, WorkspaceIcon::Groups, tr("Groups"));
  addTab(kSkills, WorkspaceIcon::Skills, tr("Skills"));
  addTab(kAgents, WorkspaceIcon::Agents, tr("Agents"));
  addTab(kAutopilot, WorkspaceIcon::Autopilot, tr("Autopilot"));
  addTab(kCanvas, WorkspaceIcon::Canvas, tr("Canvas"));
  addTab(kCourse, WorkspaceIcon::School, tr("Learn"));
  fileTab_ = new _FileTab(WorkspaceIcon::File, tr("File"), tr("Close file"), tabsHost);
  connect(fileTab_, &_FileTab::tapped, this, [this] { selectTab(kFile); });
  connect(fileTab_, &_FileTab::closeRequested, this, [this] {
    if (args_.onCloseFile) args_.onCloseFile();
  });
  fileTab_->tab()->installEventFilter(this);
  stripRow_->addWidget(fileTab_);
  stripRow_->addStretch(1);

  searchButton_ = stripIcon(tr("Search workspace"), strip_);
  connect(searchButton_, &QToolButton::clicked, this, &ProjectWorkspacePanel::openSearch);
  row->addWidget(searchButton_);
  syncButton_ = stripIcon(tr("Sync workspace context"), strip_);
  connect(syncButton_, &QToolButton::clicked, this, &ProjectWorkspacePanel::syncWorkspace);
  row->addWidget(syncButton_);
  settingsButton_ = stripIcon(tr("Project settings"), strip_);
  connect(settingsButton_, &QToolButton::clicked, this, [this] { selectTab(kSettings); });
  row->addWidget(settingsButton_);
}

void ProjectWorkspacePanel::renderStrip(const ProjectDetailLoaded& loaded) {
  const bool dark = args_.isDark;
  const bool home = isHomeId(loaded.project.projectId);
  const bool floating = args_.floatingInputMode;
  static_cast<StripBar*>(strip_)->isDark = dark;
  strip_->update();
  const int selected = selectedTab_.value();
  const auto show = [&](int number, bool visible) {
    auto* tab = tabs_.value(number);
    tab->setVisible(visible);
    tab->setDark(dark);
    tab->setSelected(selected == number);
  };
  show(kChat, floating);
  historyTab_->setVisible(floating && historyTabOpen_);
  historyTab_->setDark(dark);
  historyTab_->setSelected(selected == kHistory);
  show(kTimeline, true);
  show(kPlans, !home);
  show(kNotes, true);
  show(kGroups, !home);
  tabs_[kGroups]->setShowDot(groupsBadge_);
  show(kSkills, true);
  show(kAgents, true);
  show(kAutopilot, !home);
  tabs_[kAutopilot]->setShowDot(autopilotBadge_ || newProjectBadge_);
  show(kCanvas, !home);
  show(kCourse, true);
  tabs_[kCourse]->setLabel(home ? tr("Tovrin") : tr("Learn"));
  fileTab_->setVisible(args_.openFilePath.has_value());
  if (args_.openFilePath) fileTab_->setLabel(fileLabel(*args_.openFilePath));
  fileTab_->setDark(dark);
  fileTab_->setSelected(selected == kFile);

  searchButton_->setIcon(workspaceIcon(WorkspaceIcon::Search, 16, AppTheme::iconMuted(dark)));
  syncButton_->setIcon(workspaceIcon(WorkspaceIcon::Sync, 16, AppTheme::iconMuted(dark)));
  settingsButton_->setVisible(home);
  settingsButton_->setIcon(workspaceIcon(WorkspaceIcon::Settings, 16,
                                         selected == kSettings ? AppTheme::primary(dark) : AppTheme::iconMuted(dark)));
}

namespace {

/// Whether Tab may stop at `w` now.
bool tabStop(const QWidget* w) {
  return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible() && !w->isWindow();
}

}  // namespace

bool ProjectWorkspacePanel::focusNextPrevChild(bool next) {
  // The window's focus chain follows the order widgets were made in, and a project's tab
  // views are made after the strip (some fill in only when first shown), so they would
  // come before the strip or after the chat. Inside the panel Tab reads as the panel
  // looks: everything above the shown view, then the view; past either end it leaves the
  // panel where the window's chain goes next.
  QWidget* current = QApplication::focusWidget();
  if (!current || !isAncestorOf(current)) return QWidget::focusNextPrevChild(next);
  QList<QWidget*> above;
  QList<QWidget*> content;
  for (QWidget* w = window()->nextInFocusChain(); w && w != window(); w = w->nextInFocusChain()) {
    if (!isAncestorOf(w) || !tabStop(w)) continue;
    (stackArea_->isAncestorOf(w) ? content : above).push_back(w);
  }
  const QList<QWidget*> order = above + content;
  const qsizetype at = order.indexOf(current);
  if (at < 0) return QWidget::focusNextPrevChild(next);
  const qsizetype to = at + (next ? 1 : -1);
  if (to >= 0 && to < order.size()) {
    order[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  // Past the panel's first or last stop: the nearest stop outside the panel, counted from
  // the panel's own widgets (where the window's chain leaves the panel), not from a view
  // that may have been made last of all.
  QWidget* from = above.isEmpty() ? current : (next ? above.last() : above.first());
  for (QWidget* w = next ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
       w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
    if (isAncestorOf(w) || w == this || !tabStop(w)) continue;
    w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  return QWidget::focusNextPrevChild(next);
}

QList<std::pair<int, _WorkspaceTab*>> ProjectWorkspacePanel::shownStripTabs() const {
  QList<std::pair<int, _WorkspaceTab*>> out;
  for (int i = 0; i < stripRow_->count(); ++i) {
    QWidget* w = stripRow_->itemAt(i)->widget();
    if (!w || !w->isVisibleTo(strip_)) continue;
    if (w == historyTab_) {
      out.append({kHistory, historyTab_->tab()});
    } else if (w == fileTab_) {
      out.append({kFile, fileTab_->tab()});
    } else if (auto* tab = qobject_cast<_WorkspaceTab*>(w)) {
      out.append({tabs_.key(tab, -1), tab});
    }
  }
  return out;
}

QStringList ProjectWorkspacePanel::cutOffTabs() const {
  QStringList cut;
  QWidget* viewport = stripScroll_->viewport();
  for (const auto& [number, tab] : shownStripTabs()) {
    const QRect at(tab->mapTo(viewport, QPoint(0, 0)), tab->size());
    if (!viewport->rect().contains(at)) cut << tab->label();
  }
  return cut;
}

void ProjectWorkspacePanel::updateStripOverflow() {
  if (!moreTabs_) return;
  const bool overflow = stripScroll_->widget()->minimumSizeHint().width() >
                        stripScroll_->viewport()->width() + (moreTabs_->isVisible() ? moreTabs_->width() : 0);
  if (overflow != moreTabs_->isVisible()) moreTabs_->setVisible(overflow);
}

bool ProjectWorkspacePanel::eventFilter(QObject* watched, QEvent* event) {
  if (stripScroll_ && (watched == stripScroll_->viewport() || watched == stripScroll_->widget()) &&
      (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
    updateStripOverflow();
    return QWidget::eventFilter(watched, event);
  }
  // A tab reached by Tab is scrolled into view: the row scrolls without a bar.
  if (event->type() == QEvent::FocusIn) {
    if (auto* w = qobject_cast<QWidget*>(watched)) stripScroll_->ensureWidgetVisible(w, 24, 0);
  }
  return QWidget::eventFilter(watched, event);
}

QList<int> ProjectWorkspacePanel::stripTabs() const {
  QList<int> out;
  if (view_ != View::Workspace) {
    if (!miniBar_->isVisibleTo(this)) return out;
    out << kChat;
    if (historyTabOpen_) out << kHistory;
    out << -1;
    return out;
  }
  for (int i = 0; i < stripRow_->count(); ++i) {
    QWidget* w = stripRow_->itemAt(i)->widget();
    if (!w || !w->isVisibleTo(strip_)) continue;
    if (w == historyTab_) {
      out << kHistory;
    } else if (w == fileTab_) {
      out << kFile;
    } else {
      out << tabs_.key(static_cast<_WorkspaceTab*>(w), -1);
    }
  }
  return out;
}

_WorkspaceTab* ProjectWorkspacePanel::stripTab(int number) const {
  auto* tab = tabs_.value(number);
  return tab && tab->isVisibleTo(strip_) ? tab : nullptr;
}

// ---- Mini bar ----------------------------------------------------------------------------

void ProjectWorkspacePanel::buildMiniBar() {
  auto* row = new QHBoxLayout(miniBar_);
  row->setContentsMargins(4, 0, 6, 0);
  row->setSpacing(0);
  miniChat_ = new _WorkspaceTab(WorkspaceIcon::Chat, tr("Chat"), miniBar_);
  connect(miniChat_, &QAbstractButton::clicked, this, [this] { selectTab(kChat); });
  row->addWidget(miniChat_);
  miniHistory_ = new _FileTab(WorkspaceIcon::History, tr("History"), tr("Close History"), miniBar_);
  connect(miniHistory_, &_FileTab::tapped, this, [this] { selectTab(kHistory); });
  connect(miniHistory_, &_FileTab::closeRequested, this, &ProjectWorkspacePanel::closeHistoryTab);
  row->addWidget(miniHistory_);
  miniWorkspace_ = new _WorkspaceTab(WorkspaceIcon::Dashboard, tr("Workspace"), miniBar_);
  connect(miniWorkspace_, &QAbstractButton::clicked, this, [this] { selectTab(kTimeline); });
  row->addWidget(miniWorkspace_);
  row->addStretch(1);
}

void ProjectWorkspacePanel::renderMiniBar() {
  const bool dark = args_.isDark;
  static_cast<StripBar*>(miniBar_)->isDark = dark;
  miniBar_->update();
  const int selected = selectedTab_.value();
  miniChat_->setDark(dark);
  miniChat_->setSelected(selected == kChat);
  miniHistory_->setVisible(historyTabOpen_);
  miniHistory_->setDark(dark);
  miniHistory_->setSelected(selected == kHistory);
  miniWorkspace_->setDark(dark);
  miniWorkspace_->setSelected(selected != kChat && selected != kHistory);
}

// ---- Stack -------------------------------------------------------------------------------

WorkspaceSlotContext ProjectWorkspacePanel::slotContext(const QString& projectId, int position) {
  WorkspaceSlotContext c;
  c.projectId = projectId;
  c.isHome = isHomeId(projectId);
  c.isDark = args_.isDark;
  c.projects = host_.projects;
  c.meetings = host_.meetings;
  c.selectedTab = &selectedTab_;
  c.clock = clock_;
  QPointer<ProjectWorkspacePanel> self(this);
  switch (position) {
    case kTimeline:
      if (!c.isHome)
        c.onOpenPlans = [self] {
          if (self) self->selectTab(kPlans);
        };
      break;
    case kPlans:
      c.addTrigger = &plansAddTrigger_;
      c.onNavigateToTasks = [self](QString id) {
        if (self) self->navigateToTasks(id);
      };
      c.switchAgent = host_.switchAgent;
      c.sendMessage = host_.sendMessageTask;
      break;
    case kNotes:
      c.addTrigger = &notesAddTrigger_;
      c.notes = notes_.get();
      break;
    case kTasks:
      c.taskPlanId = focusedTaskPlanId_ ? focusedTaskPlanId_ : latestTaskPlanId();
      c.onProceed = [self] {
        if (self) self->executeApprovedTasksInChat();
      };
      break;
    case kGroups:
      c.addTrigger = &groupsAddTrigger_;
      c.refreshTrigger = &groupsRefreshTrigger_;
      break;
    case kSkills:
      c.addTrigger = &skillsAddTrigger_;
      break;
    case kAgents:
      c.addTrigger = &agentsAddTrigger_;
      break;
    case kAutopilot:
      c.vision = vision_.get();
      break;
    case kSettings:
      if (!c.isHome && host_.chatSessionId) c.chatSessionId = host_.chatSessionId();
      if (!c.isHome) {
        c.chatSessionSource = host_.chatSessionId;
        c.onChatChanged = host_.onChatChanged;
      }
      break;
    default:
      break;
  }
  return c;
}

void ProjectWorkspacePanel::renderStack(const ProjectDetailLoaded& loaded) {
  const QString id = loaded.project.projectId;
  const bool home = isHomeId(id);
  if (!stack_ || stack_->projectId() != id) {
    // A new project: every tab view starts fresh; the old ones close their containers.
    dropStack();
    stack_ = new WorkspaceStack(id, stackArea_);
    stack_->setObjectName(QStringLiteral("stack-") + id);
    stackLayers_->insertWidget(0, stack_);
    for (int position : kFixedPositions) putFixedView(id, position);
  }
  // Position 4 follows the focused or latest task plan; 12 the vision container.
  QString tasksKey;
  if (focusedTaskPlanId_) {
    tasksKey = *focusedTaskPlanId_;
  } else if (latestTaskPlan_) {
    tasksKey = QStringLiteral("latest-") + latestTaskPlan_->taskPlanId;
  }
  if (!stack_->at(kTasks) || stack_->keyAt(kTasks) != tasksKey) {
    const auto& make = tasksKey.isEmpty() ? host_.tabViews.boardTasks : host_.tabViews.taskPlanMonitor;
    stack_->put(kTasks, tasksKey, make ? make(slotContext(id, kTasks), stack_) : nullptr);
  }
  const QString ceoKey =
      (home || !vision_) ? QString() : QStringLiteral("ceo-%1-%2").arg(id).arg(quintptr(vision_.get()));
  if (stack_->keyAt(kAutopilot) != ceoKey || (!ceoKey.isEmpty() && !stack_->at(kAutopilot))) {
    stack_->put(kAutopilot, ceoKey,
                ceoKey.isEmpty() || !host_.tabViews.autopilot
                    ? nullptr
                    : host_.tabViews.autopilot(slotContext(id, kAutopilot), stack_));
  }
  int shown = selectedTab_.value();
  if (shown == kHistory || shown == kChat || shown == kFile) shown = kTimeline;
  stack_->showPosition(shown);
}

void ProjectWorkspacePanel::renderFileView() {
  const auto& path = args_.openFilePath;
  const bool showFile = selectedTab_.value() == kFile && path.has_value();
  if (!showFile) {
    stackLayers_->setCurrentWidget(stack_);
    return;
  }
  if (!fileView_ || fileViewPath_ != *path) {
    if (fileView_) {
      stackLayers_->removeWidget(fileView_);
      delete fileView_;
    }
    fileViewPath_ = *path;
    QPointer<ProjectWorkspacePanel> self(this);
    auto onClose = [self] {
      if (self && self->args_.onCloseFile) self->args_.onCloseFile();
    };
    const auto* l = loaded();
    fileView_ = makeWorkspaceFileView({.path = *path,
                                       .project = l ? std::optional<Project>(l->project) : std::nullopt,
                                       .isDark = args_.isDark,
                                       .onClose = onClose,
                                       .preview = host_.tabViews.filePreview},
                                      stackArea_);
    fileView_->setObjectName(QStringLiteral("ws-file-") + *path);
    stackLayers_->addWidget(fileView_);
  }
  stackLayers_->setCurrentWidget(fileView_);
}

void ProjectWorkspacePanel::putFixedView(const QString& id, int position) {
  const auto& views = host_.tabViews;
  QString key;
  WorkspaceSlotFactory make;
  switch (position) {
    case kTimeline:
      make = views.timeline;
      break;
    case kPlans:
      make = views.plans;
      break;
    case kNotes:
      key = QStringLiteral("notes-") + id;
      make = views.notes;
      break;
    case kGroups:
      key = QStringLiteral("groups-") + id;
      make = views.groups;
      break;
    case kSkills:
      key = QStringLiteral("skills-") + id;
      make = views.skills;
      break;
    case kAgents:
      key = QStringLiteral("agents-") + id;
      make = views.agents;
      break;
    case kCanvas:
      key = QStringLiteral("canvas-") + id;
      if (!isHomeId(id)) make = views.canvas;
      break;
    case kSettings:
      key = QStringLiteral("settings-") + id;
      make = views.settings;
      break;
    case kCourse:
      key = QStringLiteral("tovrin-") + id;
      make = views.course;
      break;
    default:
      return;
  }
  stack_->put(position, key, make ? make(slotContext(id, position), stack_) : nullptr);
}

void ProjectWorkspacePanel::followTheme() {
  args_.isDark = AppTheme::current().isDark;
  if (stack_) {
    const QString id = stack_->projectId();
    for (int position : stack_->positions()) {
      QWidget* view = stack_->at(position);
      if (!view || view->property(kFollowsThemeProperty).toBool()) continue;
      if (std::find(kFixedPositions.begin(), kFixedPositions.end(), position) != kFixedPositions.end()) {
        putFixedView(id, position);
      } else {
        // Tasks and autopilot are made again by renderStack under the key they had.
        stack_->put(position, stack_->keyAt(position), nullptr);
      }
    }
  }
  if (fileView_) {
    stackLayers_->removeWidget(fileView_);
    fileView_->deleteLater();
    fileView_ = nullptr;
  }
  if (stateContent_) {
    stateContent_->hide();
    stateContent_->deleteLater();
    stateContent_ = nullptr;
  }
  strip_->update();
  miniBar_->update();
  render();
}

void ProjectWorkspacePanel::dropStack() {
  if (!stack_) return;
  stackLayers_->removeWidget(stack_);
  delete stack_;
  stack_ = nullptr;
}

QString ProjectWorkspacePanel::stackProjectId() const { return stack_ ? stack_->projectId() : QString(); }

QWidget* ProjectWorkspacePanel::tabView(int position) const { return stack_ ? stack_->at(position) : nullptr; }

QWidget* ProjectWorkspacePanel::fileView() const {
  return fileView_ && stackLayers_->currentWidget() == fileView_ && view_ == View::Workspace ? fileView_ : nullptr;
}

// ---- State views -------------------------------------------------------------------------

QWidget* ProjectWorkspacePanel::makeStateSpinner() { return makeWorkspaceSpinner(args_.isDark, statePage_); }

void ProjectWorkspacePanel::renderStateContent() {
  const auto& state = host_.projects->state();
  View next = View::Spinner;
  bool fallback = false;
  if (std::holds_alternative<ProjectDetailError>(state) || std::holds_alternative<ProjectsError>(state)) {
    next = View::Error;
  } else if (const auto* list = std::get_if<ProjectsLoaded>(&state)) {
    if (showIntro_) {
      next = View::Intro;
    } else {
      const auto& home = host_.projects->defaultProject();
      bool others = false;
      for (const auto& p : list->projects) {
        if (!home || p.projectId != home->projectId) others = true;
      }
      if (!home) others = !list->projects.isEmpty();
      next = others ? View::ProjectList : View::Spinner;
      fallback = !others;
    }
  } else if (!std::holds_alternative<ProjectDetailLoading>(state) && showIntro_) {
    next = View::Intro;
  }

  if (fallback && !listFallback_.isActive()) {
    // A list of only the home project (or none) opens the home project instead.
    QPointer<ProjectCubit> projects = host_.projects;
    listFallback_ = clock_->singleShot(0, this, [projects] {
      if (projects) {
        [[maybe_unused]] auto t = projects->ensureDefaultProject();
      }
    });
  }

  QString errorKey;
  if (const auto* e = std::get_if<ProjectDetailError>(&state)) errorKey = e->projectId + QLatin1Char('\n') + e->message;
  if (const auto* e = std::get_if<ProjectsError>(&state)) errorKey = QLatin1Char('\n') + e->message;
  const bool rebuild = next != view_ || !stateContent_ || (next == View::Error && errorKey != shownError_);
  view_ = next;
  if (!rebuild) return;
  shownError_ = errorKey;
  if (stateContent_) {
    // Later: the view may be the sender of the click that changed the state.
    stateContent_->hide();
    stateContent_->deleteLater();
  }
  stateContent_ = nullptr;
  errorLabel_ = nullptr;
  retry_ = nullptr;
  close_ = nullptr;
  newProject_ = nullptr;
  QPointer<ProjectWorkspacePanel> self(this);
  switch (next) {
    case View::Error: {
      WorkspaceErrorView made;
      if (const auto* e = std::get_if<ProjectDetailError>(&state)) {
        const QString id = e->projectId;
        made = makeWorkspaceErrorView({.message = e->message,
                                       .isDark = args_.isDark,
                                       .onRetry =
                                           [self, id] {
                                             if (self) {
                                               [[maybe_unused]] auto t = self->host_.projects->selectProject(id);
                                             }
                                           },
                                       .onClose =
                                           [self] {
                                             if (self) {
                                               [[maybe_unused]] auto t = self->host_.projects->closeProject();
                                             }
                                           }},
                                      statePage_);
      } else {
        // The list failed to load: say so and offer to load it again, rather than a
        // spinner that never ends.
        made = makeWorkspaceErrorView({.message = std::get<ProjectsError>(state).message,
                                       .isDark = args_.isDark,
                                       .onRetry =
                                           [self] {
                                             if (self) {
                                               [[maybe_unused]] auto t = self->host_.projects->loadProjects();
                                             }
                                           },
                                       .onClose = {}},
                                      statePage_);
      }
      stateContent_ = made.view;
      errorLabel_ = made.message;
      retry_ = made.retry;
      close_ = made.close;
      break;
    }
    case View::Intro:
      stateContent_ = new _WelcomeIntroScreen(
          args_.isDark,
          [self] {
            if (self) self->markIntroShown();
          },
          statePage_);
      break;
    case View::ProjectList: {
      // The list's empty view says "Tap + to create one": the "+" above it opens the
      // create form through the panel's add trigger.
      auto* holder = new QWidget(statePage_);
      holder->setObjectName(QStringLiteral("ws-projects"));
      auto* column = new QVBoxLayout(holder);
      column->setContentsMargins(0, 0, 0, 0);
      column->setSpacing(0);
      auto* bar = new StripBar(holder);
      bar->isDark = args_.isDark;
      auto* row = new QHBoxLayout(bar);
      row->setContentsMargins(12, 4, 8, 5);
      auto* title = new QLabel(tr("Projects"), bar);
      QFont bold = title->font();
      bold.setBold(true);
      title->setFont(bold);
      row->addWidget(title);
      row->addStretch(1);
      newProject_ = stripIcon(tr("New project"), bar);
      newProject_->setObjectName(QStringLiteral("ws-new-project"));
      newProject_->setIcon(workspaceIcon(WorkspaceIcon::Plus, 16, AppTheme::primary(args_.isDark)));
      connect(newProject_, &QToolButton::clicked, this,
              [this] { projectsAddTrigger_.set(projectsAddTrigger_.value() + 1); });
      row->addWidget(newProject_);
      column->addWidget(bar);
      column->addWidget(
          new ProjectsPanel(*host_.projects,
                            ProjectsPanelOptions{.isDark = args_.isDark, .addTrigger = &projectsAddTrigger_}, holder),
          1);
      stateContent_ = holder;
      break;
    }
    default:
      stateContent_ = makeStateSpinner();
      break;
  }
  statePage_->layout()->addWidget(stateContent_);
}

// ---- Focus shell -------------------------------------------------------------------------

void ProjectWorkspacePanel::ensureFocusShell() {
  const bool history = selectedTab_.value() == kHistory;
  if (history && !historySurface_) {
    QPointer<ProjectWorkspacePanel> self(this);
    auto onClose = [self] {
      if (self) self->selectTab(kChat);
    };
    historySurface_ = host_.makeHistorySurface ? host_.makeHistorySurface(onClose, shellBody_)
                                               : new QLabel(tr("Chat history is not available here."), shellBody_);
    historySurface_->setObjectName(QStringLiteral("ws-history-surface"));
    shellBody_->addWidget(historySurface_);
  }
  if (!history && !chatSurface_) {
    chatSurface_ = host_.makeChatSurface ? host_.makeChatSurface(shellBody_)
                                         : new QLabel(tr("The chat is not available here."), shellBody_);
    chatSurface_->setObjectName(QStringLiteral("ws-chat-surface"));
    shellBody_->addWidget(chatSurface_);
  }
  shellBody_->setCurrentWidget(history ? historySurface_ : chatSurface_);
}

void ProjectWorkspacePanel::syncHistoryFlag() {
  if (!args_.floatingInputMode || !host_.historyPaneActive || historyFlag_.isActive()) return;
  historyFlag_ = clock_->singleShot(0, this, [this] {
    const bool shown = selectedTab_.value() == kHistory;
    if (host_.historyPaneActive->value() != shown) host_.historyPaneActive->set(shown);
  });
}

// ---- Render ------------------------------------------------------------------------------

void ProjectWorkspacePanel::render() {
  if (!host_.projects) return;
  const int selected = selectedTab_.value();
  const bool floating = args_.floatingInputMode;
  QPalette pal = palette();
  pal.setColor(QPalette::Window, AppTheme::bg(args_.isDark));
  setPalette(pal);
  setAutoFillBackground(true);

  if (floating && (selected == kChat || selected == kHistory)) {
    view_ = View::FocusShell;
    ensureFocusShell();
    pages_->setCurrentWidget(shellPage_);
  } else if (const auto* l = loaded()) {
    view_ = View::Workspace;
    renderStrip(*l);
    if (selected >= kPlans && selected <= kAgents) {
      subHeader_->show(selected, args_.isDark, selected != kTasks);
    } else {
      subHeader_->hide();
    }
    renderStack(*l);
    renderFileView();
    pages_->setCurrentWidget(workspacePage_);
  } else {
    renderStateContent();
    pages_->setCurrentWidget(statePage_);
  }
  miniBar_->setVisible(floating && view_ != View::Workspace);
  if (miniBar_->isVisibleTo(this)) renderMiniBar();
  syncHistoryFlag();
}

}  // namespace hv
