#include "agents_board/agent_editor.h"

#include "agents_board/agent_editor_parts.h"
#include "agents_board/agent_failure.h"
#include "agents_board/agent_icons.h"
#include "api/api_exception.h"
#include "api/vi_ro_zedi_user_agents.h"
#include "core/json.h"
#include "core/log.h"
#include "shared/ui/composer_icons.h"
#include "shared/ui/flow_layout.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QTextBlock>
#include <QVariantAnimation>

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace hv {

namespace {

constexpr const char* kAgentEditorTag = "AgentEditor";

IconPainter glyph(GlyphIcon icon) {
  return [icon](int size, const QColor& c) { return glyphPixmap(icon, size, c); };
}
IconPainter composer(ComposerIcon icon) {
  return [icon](int size, const QColor& c) { return composerPixmap(icon, size, c); };
}
IconPainter own(AgentIcon icon) {
  return [icon](int size, const QColor& c) { return agentIconPixmap(icon, size, c); };
}

QColor primaryOf(bool dark) { return AppTheme::primary(dark); }
QColor secondaryOf(bool dark) { return AppTheme::secondary(dark); }
QColor dangerOf(bool dark) { return AppTheme::danger(dark); }
QColor mutedIcon(bool dark) { return AppTheme::iconMuted(dark); }

IconPainter scopeIcon(const QString& key) {
  if (key == QLatin1String("PLANS")) return own(AgentIcon::Checklist);
  if (key == QLatin1String("LOGS")) return composer(ComposerIcon::History);
  if (key == QLatin1String("NOTES")) return glyph(GlyphIcon::StickyNote);
  if (key == QLatin1String("TASKS")) return own(AgentIcon::TaskDone);
  return own(AgentIcon::Gavel);
}

QLabel* caption(const QString& text, const char* role, QWidget* parent, bool muted = false) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setProperty("hvText", QString::fromLatin1(role));
  if (muted) l->setProperty("hvTone", QStringLiteral("muted"));
  l->setWordWrap(true);
  return l;
}

/// Lines of `edit`'s font times `lines`, with the frame.
int heightForLines(const QPlainTextEdit* edit, int lines) {
  const QFontMetrics fm(edit->font());
  return fm.lineSpacing() * lines + 2 * int(edit->document()->documentMargin()) + 2 * edit->frameWidth() + 4;
}

void appendUnique(QStringList& list, const QStringList& more) {
  for (const auto& k : more)
    if (!list.contains(k)) list.push_back(k);
}

}  // namespace

const QList<std::pair<QString, QString>>& _AgentEditor::_scopeLabels() {
  static const QList<std::pair<QString, QString>> labels = {
      {QStringLiteral("PLANS"), QStringLiteral("Plans")},         {QStringLiteral("LOGS"), QStringLiteral("Logs")},
      {QStringLiteral("NOTES"), QStringLiteral("Notes")},         {QStringLiteral("TASKS"), QStringLiteral("Tasks")},
      {QStringLiteral("DECISIONS"), QStringLiteral("Decisions")},
  };
  return labels;
}

_AgentEditor::_AgentEditor(AgentEditorArgs args, QWidget* parent) : QWidget(parent), args_(std::move(args)) {
  setObjectName(QStringLiteral("AgentEditor"));
  setAccessibleName(tr("Agent editor"));
  steps_ = new QStackedLayout(this);
  steps_->setContentsMargins(0, 0, 0, 0);
  describePage_ = _buildDescribeStep();
  editPage_ = _buildEditStep();
  steps_->addWidget(describePage_);
  steps_->addWidget(editPage_);
  // Escape leaves the editor without saving.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, [this] {
    if (!closed_) close(args_.onClose);
  });

  if (args_.agentName && args_.draft) {
    const AgentDraftRecord& d = *args_.draft;
    name_->setText(d.name);
    description_->setPlainText(d.description);
    instruction_->setPlainText(d.instruction);
    loadedDescription_ = d.description;
    loadedInstruction_ = d.instruction;
    appendUnique(selectedTools_, d.toolNames);
    appendUnique(selectedSources_, d.contextScopes);
    step_ = _EditorStep::edit;
    // Loading the fields is not a change.
    dirty_ = false;
    editError_ = args_.loadError;
  }
  rebuildTools();
  render();
  _loadAvailableTools();
}

QString _AgentEditor::errorText() const {
  return (step_ == _EditorStep::describe ? describeError_ : editError_).value_or(QString());
}

void _AgentEditor::close(std::function<void()> then) {
  closed_ = true;
  if (then) then();
}

void _AgentEditor::setAgent(std::optional<QString> agentName, std::optional<AgentDraftRecord> draft) {
  args_.agentName = std::move(agentName);
  args_.draft = std::move(draft);
  render();
}

void _AgentEditor::_loadAvailableTools() {
  QCoro::connect(
      [](QPointer<_AgentEditor> self) -> QCoro::Task<std::optional<QList<AvailableTool>>> {
        try {
          co_return co_await ViRoZedi::getAvailableTools();
        } catch (...) {
          hvLog(kAgentEditorTag) << "tools failed: " << failureText(std::current_exception());
        }
        co_return std::nullopt;
      }(this),
      this,
      [this](std::optional<QList<AvailableTool>> tools) {
        if (closed_ || !tools) return;
        availableTools_ = *tools;
        rebuildTools();
        render();
      });
}

// ---- Describe step -------------------------------------------------------------------

QWidget* _AgentEditor::_buildDescribeStep() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("AgentEditorDescribe"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new _Bar(true, page);
  auto* hrow = header->row();
  auto* back = new _IconBtn(glyph(GlyphIcon::Close), tr("Back to agents"), {}, header);
  back->setObjectName(QStringLiteral("AgentDescribeClose"));
  connect(back, &QAbstractButton::clicked, this, [this] { close(args_.onClose); });
  hrow->addWidget(back);
  hrow->addWidget(new _IconLabel(glyph(GlyphIcon::SmartToy), 18, primaryOf, header));
  auto* title = caption(tr("Create Agent"), "titleSmall", header);
  title->setWordWrap(false);
  hrow->addWidget(title, 1);
  column->addWidget(header);

  const _ScrollColumn area = scrollColumn(tr("Describe the agent"), 16, 10, page);
  auto* scroll = area.scroll;
  auto* body = area.body;
  auto* col = area.column;
  col->addWidget(caption(tr("Describe your agent"), "titleMedium", body));
  col->addWidget(caption(tr("Write 1–5 sentences about what this agent should do, its area of expertise, and how it "
                            "should behave."),
                         "bodySmall", body, true));
  prompt_ = new QPlainTextEdit(body);
  prompt_->setObjectName(QStringLiteral("AgentPrompt"));
  prompt_->setAccessibleName(tr("Agent description"));
  prompt_->setAccessibleDescription(tr("Ctrl+Enter creates the agent"));
  prompt_->setPlaceholderText(
      tr("e.g. An agent that helps with travel planning — books hotels, finds flights, and builds day-by-day "
         "itineraries based on preferences."));
  prompt_->setTabChangesFocus(true);
  prompt_->setFixedHeight(heightForLines(prompt_, 5));
  prompt_->installEventFilter(this);
  connect(prompt_, &QPlainTextEdit::textChanged, this, [this] {
    if (describeError_) {
      describeError_.reset();
      render();
    }
  });
  col->addWidget(prompt_);
  describeBanner_ = new _ErrorBanner(
      [this] {
        describeError_.reset();
        render();
      },
      body);
  col->addWidget(describeBanner_);
  col->addWidget(_buildContextScopesSection(true));
  col->addWidget(_buildToolsSection(true));
  auto* note = new QHBoxLayout;
  note->setSpacing(6);
  note->addWidget(new _IconLabel(glyph(GlyphIcon::SmartToy), 13, mutedIcon, body));
  note->addWidget(caption(tr("AI will generate name, description and instruction"), "bodySmall", body, true), 1);
  col->addLayout(note);
  col->addStretch(1);
  column->addWidget(scroll, 1);

  auto* footer = new _Bar(false, page);
  auto* frow = footer->row();
  frow->setContentsMargins(12, 0, 12, 0);
  describeCancel_ = new QPushButton(tr("Cancel"), footer);
  describeCancel_->setProperty("hvRole", QStringLiteral("text"));
  describeCancel_->setFixedHeight(34);
  connect(describeCancel_, &QPushButton::clicked, this, [this] { close(args_.onClose); });
  frow->addWidget(describeCancel_);
  frow->addStretch(1);
  create_ = new QPushButton(tr("Create Agent"), footer);
  create_->setObjectName(QStringLiteral("AgentCreate"));
  create_->setProperty("hvRole", QStringLiteral("filled"));
  create_->setFixedHeight(34);
  create_->setToolTip(tr("Ctrl+Enter"));
  create_->setIconSize(QSize(16, 16));
  connect(create_, &QPushButton::clicked, this, &_AgentEditor::_generate);
  frow->addWidget(create_);
  createSpinner_ = new ProgressRing(create_, 14);
  createSpinner_->setAccessibleName(tr("Creating"));
  createSpinner_->move(12, 8);
  createSpinner_->hide();
  column->addWidget(footer);
  return page;
}

void _AgentEditor::_generate() {
  if (generating_) return;
  const QString prompt = prompt_->toPlainText().trimmed();
  if (prompt.isEmpty()) {
    describeError_ = tr("Please describe the agent first.");
    render();
    return;
  }
  generating_ = true;
  describeError_.reset();
  render();
  UserAgentFromPromptRequest request{
      .prompt = prompt, .projectId = args_.projectId, .contextScopes = selectedSources_, .toolNames = selectedTools_};
  QCoro::connect(
      [](UserAgentFromPromptRequest request) -> QCoro::Task<std::optional<QString>> {
        try {
          (void)co_await ViRoZedi::createUserAgentFromPrompt(std::move(request));
          co_return std::nullopt;
        } catch (...) {
          co_return failureText(std::current_exception());
        }
      }(std::move(request)),
      this,
      [this](std::optional<QString> failure) {
        if (closed_) return;
        if (!failure) {
          // Generating stays set: the owner closes the editor.
          close(args_.onSaved);
          return;
        }
        hvLog(kAgentEditorTag) << "create from prompt failed: " << *failure;
        generating_ = false;
        describeError_ = *failure;
        render();
      });
}

// ---- Edit step -----------------------------------------------------------------------

QWidget* _AgentEditor::_buildEditStep() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("AgentEditorEdit"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new _Bar(true, page);
  auto* hrow = header->row();
  editBack_ = new _IconBtn(glyph(GlyphIcon::Close), tr("Back to agents"), {}, header);
  editBack_->setObjectName(QStringLiteral("AgentEditorClose"));
  connect(editBack_, &QAbstractButton::clicked, this, [this] {
    if (!args_.agentName) {
      // A new draft goes back to its description, keeping every field.
      step_ = _EditorStep::describe;
      render();
      return;
    }
    close(args_.onClose);
  });
  hrow->addWidget(editBack_);
  hrow->addWidget(new _IconLabel(glyph(GlyphIcon::SmartToy), 18, primaryOf, header));
  editTitle_ = caption(QString(), "titleSmall", header);
  editTitle_->setWordWrap(false);
  editTitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  QFont bold = editTitle_->font();
  bold.setBold(true);
  editTitle_->setFont(bold);
  hrow->addWidget(editTitle_, 1);
  draftTag_ = new QLabel(tr("draft"), header);
  draftTag_->setProperty("hvRole", QStringLiteral("badge"));
  hrow->addWidget(draftTag_);
  column->addWidget(header);

  editBanner_ = new _ErrorBanner(
      [this] {
        editError_.reset();
        render();
      },
      page);
  column->addWidget(editBanner_);

  const _ScrollColumn area = scrollColumn(tr("Agent fields"), 14, 6, page);
  auto* scroll = area.scroll;
  auto* body = area.body;
  auto* col = area.column;
  const QFont mono(AppTheme::monoFamily());

  col->addWidget(caption(tr("Name"), "labelMedium", body));
  auto* nameRow = new QHBoxLayout;
  name_ = new QLineEdit(body);
  name_->setObjectName(QStringLiteral("AgentName"));
  name_->setAccessibleName(tr("Name"));
  name_->setPlaceholderText(tr("e.g. travel-planner"));
  name_->setFont(mono);
  connect(name_, &QLineEdit::textEdited, this, [this] {
    if (args_.agentName) return;
    editError_.reset();
    setDirty();
  });
  nameRow->addWidget(name_, 1);
  lock_ = new _IconLabel(own(AgentIcon::Lock), 15, mutedIcon, body);
  lock_->setToolTip(tr("Agent name cannot be changed"));
  nameRow->addWidget(lock_);
  col->addLayout(nameRow);

  col->addSpacing(6);
  col->addWidget(caption(tr("Description"), "labelMedium", body));
  description_ = new QPlainTextEdit(body);
  description_->setObjectName(QStringLiteral("AgentDescription"));
  description_->setAccessibleName(tr("Description"));
  description_->setPlaceholderText(tr("One sentence describing what this agent does."));
  description_->setTabChangesFocus(true);
  description_->setFixedHeight(heightForLines(description_, 2));
  col->addWidget(description_);

  col->addSpacing(6);
  col->addWidget(caption(tr("Instruction (system prompt)"), "labelMedium", body));
  instruction_ = new QPlainTextEdit(body);
  instruction_->setObjectName(QStringLiteral("AgentInstruction"));
  instruction_->setAccessibleName(tr("Instruction (system prompt)"));
  instruction_->setPlaceholderText(tr("You are a helpful assistant that…"));
  instruction_->setFont(mono);
  instruction_->setTabChangesFocus(true);
  instruction_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  instruction_->installEventFilter(this);
  col->addWidget(instruction_);
  connect(instruction_->document(), &QTextDocument::contentsChanged, this, &_AgentEditor::fitInstruction);
  for (QPlainTextEdit* field : {description_, instruction_}) {
    connect(field, &QPlainTextEdit::textChanged, this, [this, field] {
      // Programmatic fills before the editor is shown (loading the draft) are not changes.
      if (!field->property("hvUserEdit").toBool() && !isVisible()) return;
      editError_.reset();
      setDirty();
    });
  }

  col->addSpacing(8);
  col->addWidget(_buildContextScopesSection(false));
  col->addWidget(_buildToolsSection(false));
  col->addStretch(1);
  column->addWidget(scroll, 1);

  // The AI bar, sliding open and shut.
  aiBar_ = new QWidget(page);
  aiBar_->setObjectName(QStringLiteral("AgentAiBar"));
  auto* arow = new QHBoxLayout(aiBar_);
  arow->setContentsMargins(12, 6, 8, 6);
  arow->setSpacing(6);
  arow->addWidget(new _IconLabel(glyph(GlyphIcon::SmartToy), 16, primaryOf, aiBar_));
  aiRequest_ = new QLineEdit(aiBar_);
  aiRequest_->setObjectName(QStringLiteral("AgentAiRequest"));
  aiRequest_->setAccessibleName(tr("AI request"));
  aiRequest_->setPlaceholderText(tr("Describe changes e.g. \"make it more focused on Python…\""));
  connect(aiRequest_, &QLineEdit::textChanged, this, &_AgentEditor::render);
  connect(aiRequest_, &QLineEdit::returnPressed, this, &_AgentEditor::_sendAiInstruction);
  arow->addWidget(aiRequest_, 1);
  aiSpinner_ = new ProgressRing(aiBar_, 16);
  aiSpinner_->setAccessibleName(tr("Working"));
  arow->addWidget(aiSpinner_);
  aiSend_ = new _IconBtn(glyph(GlyphIcon::Send), tr("Send to AI"), primaryOf, aiBar_);
  connect(aiSend_, &QAbstractButton::clicked, this, &_AgentEditor::_sendAiInstruction);
  arow->addWidget(aiSend_);
  auto* aiClose = new _IconBtn(glyph(GlyphIcon::Close), tr("Cancel AI edit"), {}, aiBar_);
  connect(aiClose, &QAbstractButton::clicked, this, [this] { setAiBarShown(false); });
  arow->addWidget(aiClose);
  aiBar_->setMaximumHeight(0);
  aiBar_->hide();
  column->addWidget(aiBar_);
  aiSlide_ = new QVariantAnimation(this);
  aiSlide_->setDuration(180);
  aiSlide_->setEasingCurve(QEasingCurve::InOutCubic);
  connect(aiSlide_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { aiBar_->setMaximumHeight(v.toInt()); });
  connect(aiSlide_, &QVariantAnimation::finished, this, [this] {
    if (!aiBarShown_) aiBar_->hide();
  });

  auto* footer = new _Bar(false, page);
  auto* frow = footer->row(4);
  trash_ = new _IconBtn(own(AgentIcon::Trash), tr("Delete agent"), dangerOf, footer);
  trash_->setObjectName(QStringLiteral("AgentDelete"));
  connect(trash_, &QAbstractButton::clicked, this, &_AgentEditor::requestDelete);
  frow->addWidget(trash_);
  frow->addStretch(1);
  copy_ = new _FooterBtn(composer(ComposerIcon::Copy), tr("Copy"), primaryOf, footer);
  copy_->setToolTip(tr("Copy instruction"));
  connect(copy_, &QAbstractButton::clicked, this, [this] {
    QApplication::clipboard()->setText(instruction_->toPlainText());
    if (auto* host = SnackBarHost::of(this)) host->showMessage(tr("Copied to clipboard"), 1000);
  });
  frow->addWidget(copy_);
  aiToggle_ = new _FooterBtn(glyph(GlyphIcon::SmartToy), tr("Edit with AI"), primaryOf, footer);
  aiToggle_->setObjectName(QStringLiteral("AgentAiToggle"));
  connect(aiToggle_, &QAbstractButton::clicked, this, [this] { setAiBarShown(!aiBarShown_); });
  frow->addWidget(aiToggle_);
  save_ = new _FooterBtn(own(AgentIcon::Save), tr("Save"), primaryOf, footer);
  save_->setObjectName(QStringLiteral("AgentSave"));
  connect(save_, &QAbstractButton::clicked, this, [this] {
    if (!args_.agentName || dirty_) _save();
  });
  frow->addWidget(save_);
  saveSpinner_ = new ProgressRing(footer, 16);
  saveSpinner_->setAccessibleName(tr("Saving"));
  saveSpinner_->hide();
  frow->addWidget(saveSpinner_);
  column->addWidget(footer);
  return page;
}

void _AgentEditor::fitInstruction() {
  // At least ten lines, growing with the text (the form scrolls).
  const int lines = std::max(10, instruction_->document()->lineCount() + 1);
  int visual = 0;
  for (QTextBlock b = instruction_->document()->begin(); b.isValid(); b = b.next())
    visual += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
  instruction_->setFixedHeight(heightForLines(instruction_, std::max(lines, visual + 1)));
}

void _AgentEditor::setDirty() {
  dirty_ = true;
  render();
}

void _AgentEditor::setAiBarShown(bool shown) {
  if (aiBarShown_ == shown) return;
  aiBarShown_ = shown;
  if (!shown) {
    // Focus leaves the closing bar for the instruction, never for the footer's trash.
    if (aiBar_->isAncestorOf(QApplication::focusWidget())) instruction_->setFocus(Qt::OtherFocusReason);
    aiRequest_->clear();
  }
  aiSlide_->stop();
  const int target = aiBar_->sizeHint().height();
  aiBar_->show();
  aiSlide_->setStartValue(aiBar_->maximumHeight());
  aiSlide_->setEndValue(shown ? target : 0);
  aiSlide_->start();
  if (shown) aiRequest_->setFocus(Qt::OtherFocusReason);
  render();
}

void _AgentEditor::_save() {
  if (saving_) return;
  const QString name = name_->text().trimmed();
  const QString description = description_->toPlainText().trimmed();
  const QString instruction = instruction_->toPlainText().trimmed();
  if (name.isEmpty()) {
    editError_ = tr("Name is required.");
    render();
    return;
  }
  saving_ = true;
  editError_.reset();
  render();
  QCoro::Task<Json> request = [&]() -> QCoro::Task<Json> {
    if (!args_.agentName) {
      UserAgentCreateRequest create;
      create.displayName = name;
      if (!description.isEmpty()) create.description = description;
      if (!instruction.isEmpty()) create.instruction = instruction;
      create.contextScopes = selectedSources_;
      create.toolNames = selectedTools_;
      create.projectId = args_.projectId;
      return ViRoZedi::createUserAgent(std::move(create));
    }
    UserAgentUpdateRequest update;
    // A text the user emptied is sent as "", so that it is cleared.
    if (!description.isEmpty() || !loadedDescription_.trimmed().isEmpty()) update.description = description;
    if (!instruction.isEmpty() || !loadedInstruction_.trimmed().isEmpty()) update.instruction = instruction;
    // After a failed load the lists are stand-ins: leave the stored ones alone unless changed here.
    const bool standIn = args_.loadError.has_value();
    update.contextScopes = standIn && !sourcesChanged_ ? std::nullopt : std::optional<QStringList>(selectedSources_);
    update.toolNames = standIn && !toolsChanged_ ? std::nullopt : std::optional<QStringList>(selectedTools_);
    return ViRoZedi::updateUserAgent(*args_.agentName, std::move(update));
  }();
  QCoro::connect(
      [](QCoro::Task<Json> request) -> QCoro::Task<std::optional<QString>> {
        try {
          (void)co_await std::move(request);
          co_return std::nullopt;
        } catch (...) {
          co_return failureText(std::current_exception());
        }
      }(std::move(request)),
      this,
      [this](std::optional<QString> failure) {
        if (closed_) return;
        saving_ = false;
        if (!failure) {
          close(args_.onSaved);
          return;
        }
        hvLog(kAgentEditorTag) << "save failed: " << *failure;
        editError_ = *failure;
        render();
      });
}

void _AgentEditor::_sendAiInstruction() {
  const QString request = aiRequest_->text().trimmed();
  if (request.isEmpty()) return;
  aiBusy_ = true;
  render();
  // Keys in this order, each a JSON string (quotes, backslashes and controls escaped).
  Json draft = Json::object();
  draft["name"] = json::toStd(name_->text().trimmed());
  draft["description"] = json::toStd(description_->toPlainText().trimmed());
  draft["instruction"] = json::toStd(instruction_->toPlainText().trimmed());
  const QString existing = QString::fromUtf8(json::dump(draft));
  QCoro::connect(
      [](QString request, QString existing) -> QCoro::Task<std::pair<std::optional<AgentDraftRecord>, QString>> {
        try {
          AgentDraftRecord record = co_await ViRoZedi::generateAgentDraft(request, existing);
          co_return std::make_pair(std::optional<AgentDraftRecord>(std::move(record)), QString());
        } catch (const ApiException& e) {
          co_return std::make_pair(std::optional<AgentDraftRecord>(), e.message());
        } catch (...) {
          co_return std::make_pair(std::optional<AgentDraftRecord>(),
                                   QStringLiteral("AI edit failed: ") + failureText(std::current_exception()));
        }
      }(request, existing),
      this,
      [this](std::pair<std::optional<AgentDraftRecord>, QString> result) {
        if (closed_) return;
        aiBusy_ = false;
        if (!result.first) {
          hvLog(kAgentEditorTag) << "AI edit failed: " << result.second;
          editError_ = result.second;
          render();
          return;
        }
        const AgentDraftRecord& r = *result.first;
        if (!r.name.isEmpty()) name_->setText(r.name);
        if (!r.description.isEmpty()) description_->setPlainText(r.description);
        if (!r.instruction.isEmpty()) instruction_->setPlainText(r.instruction);
        dirty_ = true;
        setAiBarShown(false);
        render();
      });
}

void _AgentEditor::requestDelete() {
  if (!args_.agentName) return;
  const QString name = *args_.agentName;
  QCoro::connect(confirmAgentDelete(this, name_->text().trimmed().isEmpty() ? name : name_->text().trimmed()), this,
                 [this, name](bool confirmed) {
                   if (!confirmed || closed_) return;
                   closed_ = true;
                   if (args_.onDelete) args_.onDelete(name);
                 });
}

// ---- Sections ------------------------------------------------------------------------

QWidget* _AgentEditor::_buildContextScopesSection(bool inDescribe) {
  auto* section = new QWidget(this);
  auto* col = new QVBoxLayout(section);
  col->setContentsMargins(0, 8, 0, 4);
  col->setSpacing(6);
  auto* header = new _SectionHeader(glyph(GlyphIcon::Folder), tr("Context Sources"), primaryOf, section);
  header->setObjectName(inDescribe ? QStringLiteral("SourcesHeaderDescribe") : QStringLiteral("SourcesHeader"));
  connect(header, &QAbstractButton::clicked, this, [this] {
    sourcesOpen_ = !sourcesOpen_;
    render();
  });
  col->addWidget(header);
  auto* body = new QWidget(section);
  auto* bcol = new QVBoxLayout(body);
  bcol->setContentsMargins(0, 0, 0, 0);
  bcol->addWidget(
      caption(tr("Select what project data this agent can read before each turn."), "bodySmall", body, true));
  auto* chipsHost = new QWidget(body);
  auto* flow = new FlowLayout(chipsHost, 6, 6);
  QList<_ChoiceChip*> chips;
  for (const auto& [key, label] : _scopeLabels()) {
    auto* chip = new _ChoiceChip(scopeIcon(key), label, primaryOf, chipsHost);
    chip->setObjectName(QStringLiteral("scope-") + key);
    connect(chip, &QAbstractButton::clicked, this, [this, key = key] { toggleSource(key); });
    flow->addWidget(chip);
    chips << chip;
  }
  bcol->addWidget(chipsHost);
  col->addWidget(body);
  sourceHeaders_ << header;
  sourceBodies_ << body;
  sourceChips_ << chips;
  return section;
}

QWidget* _AgentEditor::_buildToolsSection(bool inDescribe) {
  auto* section = new QWidget(this);
  auto* col = new QVBoxLayout(section);
  col->setContentsMargins(0, 8, 0, 4);
  col->setSpacing(6);
  auto* header = new _SectionHeader(own(AgentIcon::Wrench), tr("Tools"), secondaryOf, section);
  header->setObjectName(inDescribe ? QStringLiteral("ToolsHeaderDescribe") : QStringLiteral("ToolsHeader"));
  connect(header, &QAbstractButton::clicked, this, [this] {
    toolsOpen_ = !toolsOpen_;
    render();
  });
  col->addWidget(header);
  auto* body = new QWidget(section);
  auto* bcol = new QVBoxLayout(body);
  bcol->setContentsMargins(0, 0, 0, 0);
  bcol->setSpacing(6);
  col->addWidget(body);
  toolHeaders_ << header;
  toolBodies_ << body;
  toolBodyLayouts_ << bcol;
  return section;
}

void _AgentEditor::rebuildTools() {
  toolChips_.clear();
  for (QVBoxLayout* layout : toolBodyLayouts_) {
    while (QLayoutItem* item = layout->takeAt(0)) {
      if (QWidget* w = item->widget()) w->deleteLater();
      delete item;
    }
    QWidget* owner = layout->parentWidget();
    if (availableTools_.isEmpty()) {
      auto* loading = caption(tr("Loading tools…"), "bodySmall", owner, true);
      QFont f = loading->font();
      f.setItalic(true);
      loading->setFont(f);
      layout->addWidget(loading);
      continue;
    }
    // Groups in the order their category first occurs; tools in list order.
    QStringList categories;
    for (const auto& t : availableTools_)
      if (!categories.contains(t.category)) categories << t.category;
    for (const QString& category : categories) {
      layout->addWidget(caption(category, "labelSmall", owner, true));
      auto* chipsHost = new QWidget(owner);
      auto* flow = new FlowLayout(chipsHost, 6, 6);
      for (const auto& tool : availableTools_) {
        if (tool.category != category) continue;
        auto* chip = new _ChoiceChip({}, tool.displayName, secondaryOf, chipsHost);
        chip->setObjectName(QStringLiteral("tool-") + tool.key);
        QString tip = tool.description;
        if (!tool.available) tip += QStringLiteral("\n⚠ Not connected");
        chip->setToolTip(tip);
        chip->setEnabled(tool.available);
        if (tool.available) connect(chip, &QAbstractButton::clicked, this, [this, key = tool.key] { toggleTool(key); });
        flow->addWidget(chip);
        toolChips_.push_back({tool.key, chip});
      }
      layout->addWidget(chipsHost);
    }
  }
}

void _AgentEditor::toggleSource(const QString& key) {
  if (selectedSources_.contains(key))
    selectedSources_.removeAll(key);
  else
    selectedSources_.push_back(key);
  sourcesChanged_ = true;
  if (step_ == _EditorStep::edit) editError_.reset();
  setDirty();
}

void _AgentEditor::toggleTool(const QString& key) {
  if (selectedTools_.contains(key))
    selectedTools_.removeAll(key);
  else
    selectedTools_.push_back(key);
  toolsChanged_ = true;
  if (step_ == _EditorStep::edit) editError_.reset();
  setDirty();
}

// ---- Rendering -----------------------------------------------------------------------

bool _AgentEditor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == prompt_ && enter && (key->modifiers() & Qt::ControlModifier)) {
      _generate();
      return true;
    }
    if (watched == instruction_ || watched == description_) instruction_->setProperty("hvUserEdit", true);
  }
  return QWidget::eventFilter(watched, event);
}

void _AgentEditor::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  description_->setProperty("hvUserEdit", true);
  instruction_->setProperty("hvUserEdit", true);
  if (!promptFocused_ && step_ == _EditorStep::describe) {
    promptFocused_ = true;
    prompt_->setFocus(Qt::OtherFocusReason);
  }
  fitInstruction();
}

void _AgentEditor::render() {
  steps_->setCurrentIndex(step_ == _EditorStep::describe ? 0 : 1);
  setFocusProxy(step_ == _EditorStep::describe ? static_cast<QWidget*>(prompt_) : description_);
  // Describe step.
  describeBanner_->setVisible(describeError_.has_value());
  describeBanner_->setMessage(describeError_.value_or(QString()));
  prompt_->setReadOnly(generating_);
  describeCancel_->setEnabled(!generating_);
  create_->setEnabled(!generating_);
  create_->setText(generating_ ? tr("Creating…") : tr("Create Agent"));
  create_->setIcon(generating_ ? QIcon() : glyphIcon(GlyphIcon::Sparkle, 16, QColor(Qt::white)));
  createSpinner_->setVisible(generating_);

  // Edit step.
  const bool newDraft = !args_.agentName.has_value();
  editTitle_->setText(newDraft ? tr("New Agent Draft") : *args_.agentName);
  draftTag_->setVisible(newDraft);
  editBack_->setIcon(glyph(newDraft ? GlyphIcon::ArrowBack : GlyphIcon::Close));
  editBack_->setToolTip(newDraft ? tr("Back to describe") : tr("Back to agents"));
  editBack_->setAccessibleName(editBack_->toolTip());
  name_->setReadOnly(!newDraft);
  lock_->setVisible(!newDraft);
  {
    QPalette pal = name_->palette();
    pal.setColor(QPalette::Text,
                 newDraft ? AppTheme::onBg(AppTheme::isDark(this)) : AppTheme::muted(AppTheme::isDark(this)));
    name_->setPalette(pal);
  }
  trash_->setVisible(!newDraft);
  editBanner_->setVisible(editError_.has_value());
  editBanner_->setMessage(editError_.value_or(QString()));
  aiToggle_->setActive(aiBarShown_);
  aiToggle_->setToolTip(aiBarShown_ ? tr("Hide AI bar") : tr("Edit with AI"));
  const bool canSave = newDraft || dirty_;
  save_->setText(newDraft ? tr("Create") : tr("Save"));
  save_->setAccessibleName(save_->text());
  save_->setToolTip(newDraft ? tr("Create agent") : dirty_ ? tr("Save changes") : tr("No changes"));
  save_->setActive(canSave);
  save_->setEnabled(canSave);
  save_->setVisible(!saving_);
  saveSpinner_->setVisible(saving_);
  aiSpinner_->setVisible(aiBusy_);
  aiSend_->setVisible(!aiBusy_);
  aiSend_->setEnabled(!aiRequest_->text().trimmed().isEmpty());

  // Sections of both steps.
  // The count is of the chips shown ticked: a scope this app has no chip for is kept
  // (and saved back) but not counted.
  const auto shownSources = std::count_if(_scopeLabels().cbegin(), _scopeLabels().cend(),
                                          [this](const auto& scope) { return selectedSources_.contains(scope.first); });
  for (int i = 0; i < sourceHeaders_.size(); ++i) {
    sourceHeaders_[i]->setCount(int(shownSources));
    sourceHeaders_[i]->setOpen(sourcesOpen_);
    sourceBodies_[i]->setVisible(sourcesOpen_);
    for (_ChoiceChip* chip : sourceChips_[i]) chip->setSelected(selectedSources_.contains(chip->objectName().mid(6)));
  }
  for (int i = 0; i < toolHeaders_.size(); ++i) {
    toolHeaders_[i]->setCount(int(selectedTools_.size()));
    toolHeaders_[i]->setOpen(toolsOpen_);
    toolBodies_[i]->setVisible(toolsOpen_);
  }
  for (const auto& [key, chip] : toolChips_) {
    const bool selected = selectedTools_.contains(key);
    const bool available = chip->isEnabled();
    chip->setSelected(selected);
    chip->setIcon(!available ? own(AgentIcon::LinkOff) : selected ? glyph(GlyphIcon::Check) : IconPainter());
  }
  emit stateChanged();
}

}  // namespace hv
