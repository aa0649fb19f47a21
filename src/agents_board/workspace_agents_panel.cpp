#include "agents_board/workspace_agents_panel.h"

#include "core/readable_identifier.h"

#include "agents/agents_cubit.h"
#include "agents_board/agent_board_model.h"
#include "agents_board/agent_board_view.h"
#include "agents_board/agent_detail_view.h"
#include "agents_board/agent_editor.h"
#include "agents_board/agent_failure.h"
#include "api/vi_ro_zedi_user_agents.h"
#include "core/log.h"
#include "projects/home_cubit.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/snack_bar_host.h"
#include "shared/ui/ws_filter_chip.h"
#include "shared/ui/ws_tab_shell.h"
#include "theme/app_theme.h"

#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr const char* kWorkspaceAgentsPanelTag = "AgentsBoard";

}  // namespace

_AgentsBoard::_AgentsBoard(AgentsBoardArgs args, QWidget* parent)
    : QWidget(parent),
      args_(std::move(args)),
      pages_(new QStackedLayout(this)),
      shell_(new WsTabShell({}, this)),
      model_(new AgentBoardModel(this)),
      snacks_(new SnackBarHost(this)) {
  setObjectName(QStringLiteral("AgentsBoard"));
  setAccessibleName(tr("Agents"));
  pages_->setContentsMargins(0, 0, 0, 0);
  pages_->addWidget(shell_);
  if (args_.agents) connect(args_.agents, &CubitBase::changed, this, &_AgentsBoard::render);
  if (args_.addTrigger) connect(args_.addTrigger, &ObservableBase::changed, this, &_AgentsBoard::_onAddTriggered);
  render();
  // After the first frame: the app-wide list becomes this project's.
  QTimer::singleShot(0, this, [this] { reload(); });
}

void _AgentsBoard::reload() {
  if (args_.agents) [[maybe_unused]]
    auto t = args_.agents->init(args_.projectId);
}

void _AgentsBoard::_onAddTriggered() {
  editing_ = QStringLiteral("new");
  editingDraft_.reset();
  openEditor(std::nullopt, std::nullopt);
}

void _AgentsBoard::openEditor(std::optional<QString> agentName, std::optional<AgentDraftRecord> draft,
                              std::optional<QString> loadError) {
  if (editor_) {
    // The open editor keeps what it holds; it only learns its new agent.
    editor_->setAgent(std::move(agentName), std::move(draft));
    return;
  }
  QPointer<_AgentsBoard> self(this);
  AgentEditorArgs a;
  a.agentName = std::move(agentName);
  a.draft = std::move(draft);
  a.projectId = args_.projectId;
  a.loadError = std::move(loadError);
  a.onClose = [self] {
    if (self) self->closeEditor();
  };
  a.onSaved = [self] {
    if (!self) return;
    self->reload();
    self->closeEditor();
  };
  a.onDelete = [self](const QString& name) {
    if (!self) return;
    // The board's project is reloaded, whoever owns the agent.
    if (self->args_.agents) self->runDelete(name);
    self->closeEditor();
  };
  editor_ = new _AgentEditor(std::move(a), this);
  pages_->addWidget(editor_);
  pages_->setCurrentWidget(editor_);
  editor_->setFocus(Qt::OtherFocusReason);  // its proxy: the step's first field
  emit rendered();
}

void _AgentsBoard::closeEditor() {
  editing_.reset();
  editingDraft_.reset();
  if (editor_) {
    editor_->hide();
    editor_->deleteLater();
    editor_ = nullptr;
  }
  pages_->setCurrentWidget(shell_);
  render();
  if (view_)
    view_->setFocus(Qt::OtherFocusReason);
  else
    shell_->setFocus(Qt::OtherFocusReason);
}

void _AgentsBoard::_editAgent(const AgentInfo& agent) {
  QCoro::connect(
      [](QString name) -> QCoro::Task<std::pair<std::optional<AgentDraftRecord>, QString>> {
        try {
          AgentDraftRecord r = co_await ViRoZedi::getUserAgentDetail(name);
          co_return std::make_pair(std::optional<AgentDraftRecord>(std::move(r)), QString());
        } catch (...) {
          co_return std::make_pair(std::optional<AgentDraftRecord>(), failureText(std::current_exception()));
        }
      }(agent.agentName),
      this,
      [this, agent](std::pair<std::optional<AgentDraftRecord>, QString> loaded) {
        editing_ = agent.agentName;
        if (loaded.first) {
          editingDraft_ = *loaded.first;
          openEditor(agent.agentName, editingDraft_);
          return;
        }
        hvLog(kWorkspaceAgentsPanelTag) << "agent detail failed: " << loaded.second;
        AgentDraftRecord fallback;
        fallback.name = agent.agentName;
        fallback.description = agent.description.value_or(QString());
        editingDraft_ = fallback;
        openEditor(agent.agentName, editingDraft_,
                   tr("The agent could not be loaded: %1. Its sources and tools are kept unless you change them.")
                       .arg(loaded.second));
      });
}

void _AgentsBoard::cloneTemplate(const AgentInfo& agent) {
  QCoro::connect(
      [](QPointer<AgentsCubit> agents, QString name, QString projectId) -> QCoro::Task<std::optional<QString>> {
        try {
          if (!agents) co_return QStringLiteral("no agents list");
          (void)co_await agents->cloneAgent(name, projectId);
          co_return std::nullopt;
        } catch (...) {
          co_return failureText(std::current_exception());
        }
      }(args_.agents, agent.agentName, args_.projectId),
      this,
      [this, label = agent.label()](std::optional<QString> failure) {
        if (!failure) {
          snacks_->showMessage(label + QStringLiteral(" added to project"), 2000);
          return;
        }
        snacks_->showMessage(QStringLiteral("Clone failed: ") + *failure, SnackBarHost::kDefaultDurationMs,
                             AppTheme::dangerOf(this));
      });
}

void _AgentsBoard::deleteAgent(const AgentInfo& agent) {
  QPointer<AgentsCubit> agents = args_.agents;
  const QString projectId = args_.projectId;
  QCoro::connect(confirmAgentDelete(this, agent.label()), this, [this, agents, name = agent.agentName](bool ok) {
    if (!ok || !agents) return;
    runDelete(name);
  });
}

void _AgentsBoard::runDelete(const QString& name) {
  // The board's project is reloaded (not the agent's own), so the board keeps its scope.
  // A failure leaves the list as it was and says why.
  QCoro::connect(
      [](QPointer<AgentsCubit> agents, QString name, QString projectId) -> QCoro::Task<std::optional<QString>> {
        try {
          if (agents) co_await agents->deleteAgent(name, projectId);
          co_return std::nullopt;
        } catch (...) {
          co_return failureText(std::current_exception());
        }
      }(args_.agents, name, args_.projectId),
      this,
      [this](std::optional<QString> failure) {
        if (!failure) return;
        snacks_->showMessage(QStringLiteral("Delete failed: ") + *failure, SnackBarHost::kDefaultDurationMs,
                             AppTheme::dangerOf(this));
      });
}

void _AgentsBoard::chatWith(const AgentInfo& agent) {
  if (args_.agents && args_.home) args_.agents->selectAgent(agent, *args_.home);
  if (args_.switchAgent) args_.switchAgent(agent.agentName);
}

void _AgentsBoard::select(std::optional<AgentInfo> agent) {
  selected_ = std::move(agent);
  render();
}

void _AgentsBoard::setTypeFilter(std::optional<QString> type) {
  typeFilter_ = std::move(type);
  render();
}

void _AgentsBoard::render() {
  const AgentsState state = args_.agents ? args_.agents->state() : AgentsState(AgentsInitial{});
  const auto* loaded = std::get_if<AgentsLoaded>(&state);
  WsTabShellConfig c;
  c.isLoading = std::holds_alternative<AgentsLoading>(state);
  if (const auto* error = std::get_if<AgentsError>(&state)) c.error = error->message;
  QPointer<_AgentsBoard> self(this);
  c.onRetry = [self] {
    if (self) self->reload();
  };
  QStringList types;
  QList<AgentInfo> shown;
  if (loaded) {
    types = agentTypesOf(loaded->agents);
    shown = filterAgents(loaded->agents, typeFilter_);
  }
  if (loaded && typeFilter_) {
    c.emptyTitle = QStringLiteral("No agents match your search.");
    c.emptySubtitle = QStringLiteral("Try a different filter.");
  } else {
    c.emptyTitle = QStringLiteral("No agents yet.");
    c.emptySubtitle = QStringLiteral("Use the + button to create an agent with AI.");
  }
  c.emptyIcon = GlyphIcon::SmartToy;
  if (loaded) {
    c.filters.push_back({QStringLiteral("all"), !typeFilter_, [self] {
                           if (self) self->setTypeFilter(std::nullopt);
                         }});
    for (const QString& type : types) {
      const bool selected = typeFilter_ == type;
      // The chip reads as words, not as the wire value ("PLATFORM_SERVICE" → "Platform
      // service"); an acronym such as "LLM" stays as it is.
      const bool wireForm = type.contains(u'_') || type.contains(u'-') || type == type.toLower();
      c.filters.push_back({wireForm ? readableIdentifier(type) : type, selected, [self, type, selected] {
                             if (self) self->setTypeFilter(selected ? std::nullopt : std::optional<QString>(type));
                           }});
    }
  }
  c.padding = {12, 10, 12, 80};
  c.gridMode = WsGridMode::masonry;

  model_->setAgents(shown, args_.projectId);
  if (loaded && !shown.isEmpty()) {
    if (!view_) {
      view_ = new AgentBoardView(this);
      view_->setObjectName(QStringLiteral("AgentBoardView"));
      view_->setModel(model_);
      const auto agentAt = [this](int row) { return model_->agentAt(row); };
      connect(view_, &AgentBoardView::openRequested, this, [this, agentAt](int row) { select(agentAt(row)); });
      connect(view_, &AgentBoardView::editRequested, this, [this, agentAt](int row) { _editAgent(agentAt(row)); });
      connect(view_, &AgentBoardView::deleteRequested, this, [this, agentAt](int row) { deleteAgent(agentAt(row)); });
      connect(view_, &AgentBoardView::useRequested, this, [this, agentAt](int row) { cloneTemplate(agentAt(row)); });
      connect(view_, &AgentBoardView::chatRequested, this, [this, agentAt](int row) { chatWith(agentAt(row)); });
      if (scrollMemory_ > 0)
        QTimer::singleShot(0, view_, [view = view_, at = scrollMemory_] {
          if (view) view->verticalScrollBar()->setValue(at);
        });
    }
    c.body = view_;
  } else if (view_) {
    // The shell lets go of it; a later list gets a fresh view, never this one on its way out,
    // scrolled back to where the user was (a reload after a copy or a delete).
    scrollMemory_ = view_->verticalScrollBar()->value();
    view_->hide();
    view_->deleteLater();
    view_ = nullptr;
  }

  bool newDetail = false;
  if (selected_) {
    if (!detail_ || detail_->agent().agentName != selected_->agentName) {
      newDetail = true;
      const AgentInfo agent = *selected_;
      std::function<void()> onEdit;
      if (agent.editable)
        onEdit = [self, agent] {
          if (!self) return;
          self->select(std::nullopt);
          self->_editAgent(agent);
        };
      detail_ = new _AgentDetailView(
          agent,
          [self] {
            if (self) self->select(std::nullopt);
          },
          [self, agent] {
            if (!self) return;
            self->chatWith(agent);
            self->select(std::nullopt);
          },
          onEdit, this);
    }
    c.detail = detail_;
  } else if (detail_) {
    detail_->hide();
    detail_->deleteLater();
    detail_ = nullptr;
  }
  shell_->setConfig(std::move(c));
  // Keyboard users land in an opened detail (its "Chat"); Escape leads back.
  if (newDetail && detail_ && isVisible()) detail_->setFocus(Qt::OtherFocusReason);
  if (QWidget* strip = shell_->filterStrip()) {
    strip->setAccessibleName(tr("Agent type filters"));
    // The cards follow the chips in Tab order, though the list is made before them.
    QWidget* lastChip = nullptr;
    for (auto* chip : strip->findChildren<WsFilterChipWidget*>())
      if (chip->isVisibleTo(shell_)) lastChip = chip;
    if (lastChip && view_) QWidget::setTabOrder(lastChip, view_);
  }
  emit rendered();
}

WorkspaceAgentsPanel::WorkspaceAgentsPanel(AgentsBoardArgs args, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("agents-") + args.projectId);
  board_ = new _AgentsBoard(std::move(args), this);
  setAccessibleName(tr("Agents"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(board_);
  setFocusProxy(board_);
}

}  // namespace hv
