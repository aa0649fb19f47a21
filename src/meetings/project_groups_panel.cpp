#include "meetings/project_groups_panel.h"

#include "agents/agents_cubit.h"
#include "core/error_text.h"
#include "core/log.h"
#include "meetings/agent_group_api.h"
#include "meetings/agent_group_cubit.h"
#include "meetings/board_meeting_cubit.h"
#include "meetings/group_builder_panel.h"
#include "meetings/groups_grid.h"
#include "meetings/groups_live.h"
#include "meetings/groups_rules.h"
#include "meetings/meeting_detail_view.h"
#include "meetings/meeting_icons.h"
#include "notes/tags_cubit.h"
#include "notes/ui/tag_widgets.h"
#include "projects/project_cubit.h"
#include "projects/workspace_slot.h"
#include "shared/ui/card_dialog.h"
#include "shared/ui/choice_dialog.h"
#include "shared/ui/masonry_view.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace hv {

namespace {

/// The meeting list, or the text of its failure.
struct MeetingsResult {
  QList<BoardMeeting> meetings;
  std::optional<QString> error;
};

QCoro::Task<MeetingsResult> fetchMeetings(std::function<QCoro::Task<QList<BoardMeeting>>(QString)> list,
                                          QString projectId) {
  MeetingsResult out;
  try {
    out.meetings = co_await list(projectId);
  } catch (...) {
    out.error = errorText(std::current_exception());
    hvWarn("ProjectGroupsPanel") << "loading meetings failed: " << *out.error;
  }
  co_return out;
}

QCoro::Task<std::optional<BoardMeeting>> fetchMeeting(std::function<QCoro::Task<BoardMeeting>(QString, QString)> get,
                                                      QString projectId, QString meetingId) {
  std::optional<BoardMeeting> out;
  try {
    BoardMeeting got = co_await get(projectId, meetingId);
    out = std::move(got);
  } catch (...) {
    hvWarn("ProjectGroupsPanel") << "fetching a meeting failed: " << errorText(std::current_exception());
  }
  co_return out;
}

/// Runs `paint` now and after every light/dark switch, for as long as `widget` lives: what
/// it sets (pictures, style sheets) is made for one look.
void groupsPanelThemed(QWidget* widget, std::function<void()> paint) {
  paint();
  QObject::connect(AppTheme::notifier(), &ThemeNotifier::changed, widget, std::move(paint));
}

QLabel* heading(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  QFont f = l->font();
  f.setWeight(QFont::Bold);
  l->setFont(f);
  return l;
}

QToolButton* smallIconButton(MeetingIcon icon, const QString& tooltip, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setAutoRaise(true);
  groupsPanelThemed(b, [b, icon] { b->setIcon(meetingIcon(icon, 16, AppTheme::muted(AppTheme::isDark(b)))); });
  b->setIconSize(QSize(16, 16));
  b->setToolTip(tooltip);
  b->setAccessibleName(tooltip);
  return b;
}

QLabel* mutedLabel(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setAlignment(Qt::AlignCenter);
  l->setWordWrap(true);
  groupsPanelThemed(
      l, [l] { l->setStyleSheet(QStringLiteral("color:%1").arg(AppTheme::muted(AppTheme::isDark(l)).name())); });
  return l;
}

QCoro::Task<bool> confirmGroupDelete(QWidget* parent, AgentGroup group) {
  ChoiceDialogSpec spec;
  spec.title = QStringLiteral("Delete Group?");
  spec.blocks = {{DialogBlock::Kind::Body, deleteGroupText(group)}};
  spec.choices = {{QStringLiteral("Cancel"), false, CardDialog::ActionKind::Text},
                  {QStringLiteral("Delete"), true, CardDialog::ActionKind::Primary}};
  spec.contentWidth = 360;
  QPointer<ChoiceDialog> dialog = new ChoiceDialog(spec, parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  // Delete is filled in the danger colour.
  for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
    if (b->text() != QLatin1String("Delete")) continue;
    b->setObjectName(QStringLiteral("GroupDeleteConfirm"));
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                                    "padding: 6px 16px; font-weight: 600; }")
                         .arg(AppTheme::dangerOf(parent).name()));
  }
  dialog->open();
  co_await dialogFinished(dialog.data());
  const bool confirmed = dialog && dialog->answer().value_or(false);
  if (dialog) dialog->deleteLater();
  co_return confirmed;
}

}  // namespace

ProjectGroupsPanel::ProjectGroupsPanel(ProjectGroupsPanelArgs args, QWidget* parent)
    : QWidget(parent), args_(std::move(args)), clock_(args_.clock ? args_.clock : &Clock::system()) {
  setObjectName(QStringLiteral("ProjectGroupsPanel"));
  if (!args_.backend.listMeetings) args_.backend.listMeetings = &AgentGroupApi::listMeetings;
  if (!args_.backend.getMeeting) args_.backend.getMeeting = &AgentGroupApi::getMeeting;
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  col->addWidget(stack_);
  buildMain();
  spinnerPage_ = new QWidget(stack_);
  auto* sp = new QVBoxLayout(spinnerPage_);
  sp->addStretch(1);
  sp->addWidget(new ProgressRing(spinnerPage_, 28), 0, Qt::AlignHCenter);
  sp->addStretch(1);
  stack_->addWidget(spinnerPage_);

  if (args_.addTrigger) connect(args_.addTrigger, &ObservableBase::changed, this, &ProjectGroupsPanel::_onAddTriggered);
  if (args_.refreshTrigger)
    connect(args_.refreshTrigger, &ObservableBase::changed, this, &ProjectGroupsPanel::_onRefreshTriggered);
  if (args_.groups) {
    connect(args_.groups, &CubitBase::changed, this, [this] {
      renderGroups();
      syncBuilderGroup();
    });
    connect(args_.groups, &AgentGroupCubit::writeFailed, this,
            [this](AgentGroupCubit::Write write, const QString& reason) {
              if (SnackBarHost* host = SnackBarHost::of(this))
                host->showMessage((write == AgentGroupCubit::Write::remove ? tr("Could not delete the group: %1")
                                                                           : tr("Could not save the group: %1"))
                                      .arg(reason),
                                  SnackBarHost::kDefaultDurationMs, AppTheme::dangerOf(this));
            });
  }
  if (args_.meetings)
    connect(args_.meetings, &CubitBase::changed, this, [this] {
      renderLive();
      if (mainShown() && meetingStateReloads(args_.meetings->state())) scheduleReload();
    });
  if (args_.projects) {
    const auto statusNow = [this]() -> std::optional<AutopilotStatus> {
      const auto* detail = std::get_if<ProjectDetailLoaded>(&args_.projects->state());
      return detail ? autopilotStatusOf(detail->autopilotStatus) : std::nullopt;
    };
    lastAutopilot_ = statusNow();
    connect(args_.projects, &CubitBase::changed, this, [this, statusNow] {
      const auto* detail = std::get_if<ProjectDetailLoaded>(&args_.projects->state());
      if (!detail) {
        lastAutopilot_.reset();
        return;
      }
      const std::optional<AutopilotStatus> next = statusNow();
      const std::optional<AutopilotStatus> previous = lastAutopilot_;
      lastAutopilot_ = next;
      if (mainShown() && autopilotReloads(previous, next)) scheduleReload();
    });
  }
  render();
  // The first load runs once the tab has been laid out.
  QMetaObject::invokeMethod(this, &ProjectGroupsPanel::_loadMeetings, Qt::QueuedConnection);
}

ProjectGroupsPanel::~ProjectGroupsPanel() = default;

void ProjectGroupsPanel::buildMain() {
  mainScroll_ = new QScrollArea(stack_);
  mainScroll_->setFrameShape(QFrame::NoFrame);
  mainScroll_->setAccessibleName(tr("Groups and meetings"));
  mainScroll_->setWidgetResizable(true);
  mainScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mainPage_ = new QWidget(mainScroll_);
  mainPage_->setObjectName(QStringLiteral("GroupsMain"));
  auto* col = new QVBoxLayout(mainPage_);
  col->setContentsMargins(16, 12, 16, 24);
  col->setSpacing(10);

  liveHost_ = new QVBoxLayout();
  liveHost_->setContentsMargins(0, 0, 0, 0);
  col->addLayout(liveHost_);

  // Groups.
  groupsSpinner_ = new ProgressRing(mainPage_, 22);
  col->addWidget(groupsSpinner_, 0, Qt::AlignHCenter);
  groupsEmpty_ = new QFrame(mainPage_);
  groupsEmpty_->setObjectName(QStringLiteral("GroupsEmpty"));
  groupsPanelThemed(groupsEmpty_, [this] {
    groupsEmpty_->setStyleSheet(QStringLiteral("#GroupsEmpty{border:1px solid %1;border-radius:12px;}")
                                    .arg(AppTheme::border(AppTheme::isDark(this)).name()));
  });
  {
    auto* ec = new QVBoxLayout(groupsEmpty_);
    ec->setContentsMargins(16, 20, 16, 20);
    auto* icon = new QLabel(groupsEmpty_);
    groupsPanelThemed(icon, [icon] {
      icon->setPixmap(meetingPixmap(MeetingIcon::Groups, 32, AppTheme::iconMuted(AppTheme::isDark(icon))));
    });
    ec->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = heading(tr("No groups yet"), groupsEmpty_);
    title->setAlignment(Qt::AlignCenter);
    ec->addWidget(title);
    ec->addWidget(mutedLabel(QStringLiteral("Tap + to create a group and run structured\ndiscussions between agents."),
                             groupsEmpty_));
  }
  col->addWidget(groupsEmpty_);
  groupsBox_ = new QWidget(mainPage_);
  {
    auto* gc = new QVBoxLayout(groupsBox_);
    gc->setContentsMargins(0, 0, 0, 0);
    gc->setSpacing(8);
    auto* head = new QHBoxLayout();
    head->addWidget(heading(tr("Your Groups"), groupsBox_));
    groupsRefresh_ = smallIconButton(MeetingIcon::Refresh, tr("Refresh groups"), groupsBox_);
    head->addWidget(groupsRefresh_);
    head->addStretch(1);
    gc->addLayout(head);
    groupModel_ = new GroupGridModel(this);
    groupGrid_ = new MasonryView(kGroupColumnWidth, groupsBox_);
    groupGrid_->setAccessibleName(tr("Groups"));
    groupGrid_->setModel(groupModel_);
    groupGrid_->setDelegate(std::make_unique<GroupCardDelegate>(groupModel_, font()));
    groupGrid_->setDark(AppTheme::isDark(this));
    groupGrid_->bindKey(Qt::Key_F2, GroupCardDelegate::Edit);
    groupGrid_->bindKey(Qt::Key_Delete, GroupCardDelegate::Delete);
    gc->addWidget(groupGrid_);
    tagCloud_ = new TagCloudPanel(args_.tags, groupsBox_);
    gc->addWidget(tagCloud_);
  }
  col->addWidget(groupsBox_);
  connect(groupsRefresh_, &QToolButton::clicked, this, &ProjectGroupsPanel::_onRefreshTriggered);
  connect(groupGrid_, &MasonryView::activated, this, [this](int row) {
    const AgentGroup* g = groupModel_->groupAt(row);
    if (g && args_.meetings) args_.meetings->selectGroup(*g, args_.projectId);
  });
  connect(groupGrid_, &MasonryView::controlTriggered, this, [this](int row, int control) {
    const AgentGroup* g = groupModel_->groupAt(row);
    if (!g) return;
    if (control == GroupCardDelegate::Edit)
      openBuilder(g->groupId);
    else if (control == GroupCardDelegate::Delete)
      _confirmDelete(*g);
  });

  auto* line = new QFrame(mainPage_);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  col->addWidget(line);

  // Past meetings.
  auto* head = new QHBoxLayout();
  head->addWidget(heading(tr("Past Meetings"), mainPage_));
  meetingsRefresh_ = smallIconButton(MeetingIcon::Refresh, tr("Refresh meetings"), mainPage_);
  head->addWidget(meetingsRefresh_);
  head->addStretch(1);
  col->addLayout(head);
  connect(meetingsRefresh_, &QToolButton::clicked, this, &ProjectGroupsPanel::_loadMeetings);
  pastSpinner_ = new ProgressRing(mainPage_, 22);
  col->addWidget(pastSpinner_, 0, Qt::AlignHCenter);
  pastError_ = new QWidget(mainPage_);
  {
    auto* ec = new QVBoxLayout(pastError_);
    ec->setSpacing(6);
    auto* icon = new QLabel(pastError_);
    groupsPanelThemed(icon,
                      [icon] { icon->setPixmap(meetingPixmap(MeetingIcon::Warning, 28, AppTheme::warningOf(icon))); });
    ec->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = heading(tr("Could not load meetings"), pastError_);
    title->setAlignment(Qt::AlignCenter);
    ec->addWidget(title);
    pastErrorText_ = mutedLabel(QString(), pastError_);
    pastErrorText_->setMaximumHeight(QFontMetrics(pastErrorText_->font()).lineSpacing() * 3 + 2);
    ec->addWidget(pastErrorText_);
    auto* retry = new QPushButton(tr("Retry"), pastError_);
    groupsPanelThemed(retry, [retry] {
      retry->setIcon(meetingIcon(MeetingIcon::Refresh, 16, AppTheme::primary(AppTheme::isDark(retry))));
    });
    retry_ = retry;
    ec->addWidget(retry, 0, Qt::AlignHCenter);
    connect(retry, &QPushButton::clicked, this, &ProjectGroupsPanel::_loadMeetings);
  }
  col->addWidget(pastError_);
  pastEmpty_ = new QWidget(mainPage_);
  {
    auto* ec = new QVBoxLayout(pastEmpty_);
    auto* icon = new QLabel(pastEmpty_);
    groupsPanelThemed(icon, [icon] {
      icon->setPixmap(meetingPixmap(MeetingIcon::Forum, 28, AppTheme::iconMuted(AppTheme::isDark(icon))));
    });
    ec->addWidget(icon, 0, Qt::AlignHCenter);
    ec->addWidget(mutedLabel(tr("No meetings yet"), pastEmpty_));
  }
  col->addWidget(pastEmpty_);
  meetingModel_ = new MeetingHistoryModel(this);
  meetingGrid_ = new MasonryView(kMeetingColumnWidth, mainPage_);
  meetingGrid_->setAccessibleName(tr("Past meetings"));
  meetingGrid_->setModel(meetingModel_);
  meetingGrid_->setDelegate(std::make_unique<MeetingCardDelegate>(meetingModel_, font()));
  meetingGrid_->setDark(AppTheme::isDark(this));
  meetingGrid_->setDragPayload([this](int row) { return meetingDragData(row); },
                               [this](int row) -> QPixmap {
                                 const BoardMeeting* m = meetingModel_->meetingAt(row);
                                 return m ? MeetingCardDelegate::dragPill(meetingDragTitle(*m), font(),
                                                                          AppTheme::isDark(this), devicePixelRatioF())
                                          : QPixmap();
                               });
  col->addWidget(meetingGrid_);
  connect(meetingGrid_, &MasonryView::activated, this, [this](int row) {
    if (const BoardMeeting* m = meetingModel_->meetingAt(row)) _viewMeeting(*m);
  });
  col->addStretch(1);
  mainScroll_->setWidget(mainPage_);
  stack_->addWidget(mainScroll_);
  // The grids follow the theme.
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, [this] {
    groupGrid_->setDark(AppTheme::isDark(this));
    meetingGrid_->setDark(AppTheme::isDark(this));
    // The live cards take their colours when made: made again for the other look.
    if (live_) {
      live_->hide();
      live_->deleteLater();
      live_ = nullptr;
    }
    renderLive();
  });
}

QMimeData* ProjectGroupsPanel::meetingDragData(int row) const {
  const BoardMeeting* m = meetingModel_->meetingAt(row);
  if (!m) return nullptr;
  auto* data = new QMimeData();
  const ProjectContextRef ref = meetingContextRef(*m);
  // The reference alone: a plain-text copy would let text fields take the drop as typing.
  setContextRefPayload(*data, ref);
  // Drag start would give a light haptic tick; desktops have none.
  return data;
}

bool ProjectGroupsPanel::mainShown() const { return !builderTarget_ && !detailLoading_ && !openMeeting_; }

ProjectGroupsPanel::Screen ProjectGroupsPanel::screen() const {
  if (builderTarget_) return Screen::Builder;
  if (detailLoading_) return Screen::DetailLoading;
  if (openMeeting_) return Screen::Detail;
  return Screen::Main;
}

ProjectGroupsPanel::PastState ProjectGroupsPanel::pastState() const {
  if (meetingsLoading_) return PastState::Loading;
  if (meetingsError_) return PastState::Error;
  if (meetings_.isEmpty()) return PastState::Empty;
  return PastState::Grid;
}

QAbstractButton* ProjectGroupsPanel::retryButton() const { return retry_; }
_MeetingDetailView* ProjectGroupsPanel::detailView() const { return detail_; }
GroupBuilderPanel* ProjectGroupsPanel::builder() const { return builder_; }

QList<BoardMeeting> ProjectGroupsPanel::shownLiveMeetings() const {
  return live_ ? live_->meetings() : QList<BoardMeeting>{};
}

bool ProjectGroupsPanel::groupsSpinnerShown() const { return !groupsSpinner_->isHidden(); }
bool ProjectGroupsPanel::groupsEmptyShown() const { return !groupsEmpty_->isHidden(); }

void ProjectGroupsPanel::render() {
  switch (screen()) {
    case Screen::Builder:
      if (builder_) stack_->setCurrentWidget(builder_);
      break;
    case Screen::DetailLoading:
      stack_->setCurrentWidget(spinnerPage_);
      break;
    case Screen::Detail:
      if (detail_) stack_->setCurrentWidget(detail_);
      break;
    case Screen::Main:
      stack_->setCurrentWidget(mainScroll_);
      break;
  }
  renderLive();
  renderGroups();
  renderPast();
}

void ProjectGroupsPanel::renderLive() {
  const QList<BoardMeeting> live = liveMeetings(meetings_);
  if (live_) {
    if (live_->meetings().size() == live.size()) {
      bool same = true;
      for (int i = 0; i < live.size() && same; ++i) {
        const BoardMeeting& a = live_->meetings()[i];
        const BoardMeeting& b = live[i];
        same = a.meetingId == b.meetingId && a.status == b.status && a.transcript.size() == b.transcript.size() &&
               a.topic == b.topic && a.groupName == b.groupName;
      }
      if (same) return;
    }
    // Later, not now: this may run inside one of its cards' own click.
    live_->hide();
    live_->deleteLater();
    live_ = nullptr;
  }
  if (live.isEmpty()) return;
  live_ = new _LiveMeetingsSection(
      live, [this](const BoardMeeting& m) { _viewMeeting(m); }, mainPage_);
  liveHost_->addWidget(live_);
}

void ProjectGroupsPanel::renderGroups() {
  const AgentGroupState state = args_.groups ? args_.groups->state() : AgentGroupState(AgentGroupInitial{});
  const bool loading = std::holds_alternative<AgentGroupLoading>(state);
  QList<AgentGroup> groups;
  if (const auto* loaded = std::get_if<AgentGroupLoaded>(&state)) groups = loaded->groups;
  groupsSpinner_->setVisible(loading);
  groupsEmpty_->setVisible(!loading && groups.isEmpty());
  groupsBox_->setVisible(!loading && !groups.isEmpty());
  groupModel_->setGroups(groups);
}

void ProjectGroupsPanel::renderPast() {
  const PastState state = pastState();
  pastSpinner_->setVisible(state == PastState::Loading);
  pastError_->setVisible(state == PastState::Error);
  pastEmpty_->setVisible(state == PastState::Empty);
  meetingGrid_->setVisible(state == PastState::Grid);
  if (state == PastState::Error) pastErrorText_->setText(*meetingsError_);
  if (meetingModel_->meetings().size() != meetings_.size() || state == PastState::Grid) {
    // Reset only on a new list: the grid keeps its current card across spinner flips.
    bool same = meetingModel_->meetings().size() == meetings_.size();
    for (int i = 0; same && i < meetings_.size(); ++i) {
      const BoardMeeting& a = meetingModel_->meetings()[i];
      const BoardMeeting& b = meetings_[i];
      same = a.meetingId == b.meetingId && a.status == b.status && a.topic == b.topic &&
             a.artifacts.size() == b.artifacts.size() && a.startedAt == b.startedAt;
    }
    if (!same) meetingModel_->setMeetings(meetings_);
  }
}

void ProjectGroupsPanel::_loadMeetings() { loadMeetings(false); }

void ProjectGroupsPanel::loadMeetings(bool inPlace) {
  // Of overlapping loads, the one started last decides.
  const quint64 generation = ++meetingsGeneration_;
  // A reload the tab makes by itself (every 2 s while a meeting runs) refreshes the grid
  // where it stands: no spinner in its place, and a failure keeps the cards.
  const bool quiet = inPlace && pastState() == PastState::Grid;
  if (!quiet) {
    meetingsLoading_ = true;
    meetingsError_.reset();
    renderPast();
    emit meetingsChanged();
  }
  QCoro::connect(fetchMeetings(args_.backend.listMeetings, args_.projectId), this,
                 [this, generation, quiet](MeetingsResult result) {
                   if (generation != meetingsGeneration_) return;
                   if (result.error && quiet) {
                     hvLog("ProjectGroupsPanel") << "refreshing the meetings failed: " << *result.error;
                     return;
                   }
                   if (result.error)
                     meetingsError_ = result.error;
                   else
                     meetings_ = std::move(result.meetings);
                   meetingsLoading_ = false;
                   renderPast();
                   renderLive();
                   emit meetingsChanged();
                 });
}

void ProjectGroupsPanel::scheduleReload() {
  // Each qualifying change reloads on its own 2 s later; they are not merged. The timers
  // die with the tab.
  reloads_.remove_if([](const TimerHandle& t) { return !t.isActive(); });
  reloads_.push_back(clock_->singleShot(kReloadDelayMs, this, [this] { loadMeetings(true); }));
}

void ProjectGroupsPanel::_viewMeeting(const BoardMeeting& meeting) {
  detailTimer_.cancel();
  const quint64 generation = ++detailGeneration_;
  detailSent_ = detailApplied_ = 0;
  detailLoading_ = true;
  render();
  emit detailChanged();
  QCoro::connect(fetchMeeting(args_.backend.getMeeting, args_.projectId, meeting.meetingId), this,
                 [this, generation, meeting](std::optional<BoardMeeting> fetched) {
                   if (generation != detailGeneration_) return;
                   detailLoading_ = false;
                   openMeeting_ = fetched ? *fetched : meeting;
                   if (detail_) detail_->deleteLater();
                   detail_ = new _MeetingDetailView(
                       *openMeeting_, [this] { _closeMeetingDetail(); }, stack_);
                   stack_->addWidget(detail_);
                   if (fetched && (fetched->isRunning() || fetched->isSynthesizing()))
                     detailTimer_ = clock_->every(kDetailPollMs, this, [this] { detailTick(); });
                   render();
                   emit detailChanged();
                 });
}

void ProjectGroupsPanel::detailTick() {
  if (!openMeeting_) {
    detailTimer_.cancel();
    return;
  }
  const quint64 generation = detailGeneration_;
  const quint64 sequence = ++detailSent_;
  QCoro::connect(fetchMeeting(args_.backend.getMeeting, args_.projectId, openMeeting_->meetingId), this,
                 [this, generation, sequence](std::optional<BoardMeeting> fetched) {
                   // A failed poll is ignored; a reply for a closed or reopened detail, one
                   // overtaken by a later reply, or one after the meeting ended is dropped.
                   if (!fetched || generation != detailGeneration_ || !openMeeting_) return;
                   if (sequence <= detailApplied_ || openMeeting_->isTerminal()) return;
                   detailApplied_ = sequence;
                   openMeeting_ = *fetched;
                   if (detail_) detail_->setMeeting(*fetched);
                   if (fetched->isTerminal()) {
                     detailTimer_.cancel();
                     _loadMeetings();
                   }
                   emit detailChanged();
                 });
}

void ProjectGroupsPanel::_closeMeetingDetail() {
  detailTimer_.cancel();
  ++detailGeneration_;
  openMeeting_.reset();
  detailLoading_ = false;
  if (detail_) detail_->deleteLater();
  detail_ = nullptr;
  render();
  emit detailChanged();
}

void ProjectGroupsPanel::_confirmDelete(const AgentGroup& group) {
  QCoro::connect(confirmGroupDelete(this, group), this, [this, id = group.groupId](bool confirmed) {
    if (!confirmed || !args_.groups) return;
    [[maybe_unused]] auto t = args_.groups->deleteGroup(id);
  });
}

void ProjectGroupsPanel::_onAddTriggered() { openBuilder(QStringLiteral("new")); }

void ProjectGroupsPanel::_onRefreshTriggered() {
  if (args_.groups) [[maybe_unused]]
    auto t = args_.groups->loadGroups(args_.projectId);
}

void ProjectGroupsPanel::openBuilder(std::optional<QString> target) {
  if (builder_ && builderTarget_ == target) return;
  if (builder_) builder_->deleteLater();
  builderTarget_ = std::move(target);
  const auto close = [self = QPointer<ProjectGroupsPanel>(this)] {
    if (!self) return;
    self->builderTarget_.reset();
    const bool hadFocus = self->builder_ && self->builder_->isAncestorOf(QApplication::focusWidget());
    if (self->builder_) self->builder_->deleteLater();
    self->builder_ = nullptr;
    self->render();
    // The keyboard returns to the groups it left.
    if (hadFocus && self->screen() == Screen::Main) self->groupGrid_->setFocus(Qt::TabFocusReason);
    emit self->detailChanged();
  };
  builder_ = new GroupBuilderPanel({.group = targetGroup(),
                                    .onBack = close,
                                    .onSaved = [close](const AgentGroup&) { close(); },
                                    .projectId = args_.projectId,
                                    .groups = args_.groups,
                                    .agents = args_.agents},
                                   stack_);
  stack_->addWidget(builder_);
  render();
  emit detailChanged();
  builder_->nameField()->setFocus();
}

std::optional<AgentGroup> ProjectGroupsPanel::targetGroup() const {
  if (!builderTarget_ || *builderTarget_ == QLatin1String("new") || !args_.groups) return std::nullopt;
  if (const auto* loaded = std::get_if<AgentGroupLoaded>(&args_.groups->state())) {
    for (const AgentGroup& g : loaded->groups)
      if (g.groupId == *builderTarget_) return g;
  }
  return std::nullopt;
}

void ProjectGroupsPanel::syncBuilderGroup() {
  if (!builder_ || !builderTarget_) return;
  if (auto group = targetGroup()) builder_->setGroup(std::move(group));
}

QWidget* makeGroupsTab(const WorkspaceSlotContext& c, AgentsCubit* agents, QWidget* parent) {
  auto* holder = new QWidget(parent);
  holder->setObjectName(QStringLiteral("groups-") + c.projectId);
  holder->setProperty(kFollowsThemeProperty, true);  // the grids follow it; the builder keeps its input
  auto* col = new QVBoxLayout(holder);
  col->setContentsMargins(0, 0, 0, 0);
  // The tab owns the project's containers: they are closed once the tab (and with it
  // the panel that reads them) is gone, so a reply still in flight lands nowhere.
  auto* groups = new AgentGroupCubit(AgentGroupBackend{});
  auto* tags = new TagsCubit();
  TagsCubit::provide(holder, tags);
  QObject::connect(holder, &QObject::destroyed, [groups, tags] {
    groups->close();
    tags->close();
    groups->deleteLater();
    tags->deleteLater();
  });
  [[maybe_unused]] auto loadGroups = groups->loadGroups(c.projectId);
  [[maybe_unused]] auto loadTags = tags->load();
  col->addWidget(new ProjectGroupsPanel({.projectId = c.projectId,
                                         .addTrigger = c.addTrigger,
                                         .refreshTrigger = c.refreshTrigger,
                                         .groups = groups,
                                         .tags = tags,
                                         .meetings = c.meetings,
                                         .projects = c.projects,
                                         .agents = agents},
                                        holder));
  return holder;
}

}  // namespace hv
