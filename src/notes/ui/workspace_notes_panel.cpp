#include "notes/ui/workspace_notes_panel.h"

#include "models/project_context_ref.h"
#include "notes/note_text.h"
#include "notes/notes_base_cubit.h"
#include "notes/ui/focused_note_editor.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/line_icon.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/snack_bar_host.h"
#include "shared/ui/ws_ai_create_panel.h"
#include "shared/ui/ws_filter_chip.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace hv {

namespace {

const QString kPinSvg = QStringLiteral(R"(<path class="s" d="M9 3h6l-1 6 4 4H6l4-4zM12 13v8"/>)");
const QString kBoardTrashSvg =
    QStringLiteral(R"(<path class="s" d="M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13M10 11v6M14 11v6"/>)");

QColor tinted(QColor c, double a) {
  c.setAlphaF(a);
  return c;
}

QLabel* centredLabel(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setAlignment(Qt::AlignCenter);
  l->setWordWrap(true);
  return l;
}

/// The chip the pointer carries while a note is dragged: a sticky-note icon and the title.
QPixmap dragChip(const QString& title, const QFont& base, bool dark, qreal dpr) {
  QFont font = base;
  font.setPixelSize(12);
  const QFontMetrics fm(font);
  const QString text = noteDragTitle(title);
  const int w = 14 + 6 + fm.horizontalAdvance(text) + 28;
  const int h = 30;
  QPixmap pm(QSize(w, h) * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(2, 2, w - 4, h - 6), 13, 13);
  p.fillPath(shape.translated(0, 2), QColor(0, 0, 0, 60));
  p.fillPath(shape, AppTheme::cardBg(dark));
  p.drawPixmap(QRect(12, 8, 14, 14), glyphPixmap(GlyphIcon::StickyNote, 14, AppTheme::primary(dark), dpr));
  p.setFont(font);
  p.setPen(AppTheme::onBg(dark));
  p.drawText(QRect(32, 2, w - 40, h - 6), Qt::AlignLeft | Qt::AlignVCenter, text);
  return pm;
}

/// The add panel's submit: a failure throws, so the panel keeps the description and
/// shows the reason.
QCoro::Task<void> addNoteOrThrow(QPointer<NotesBaseCubit> cubit, QString description) {
  if (!cubit) co_return;
  const NotesOutcome outcome = co_await cubit->addNote(std::move(description));
  if (outcome) throw std::runtime_error(outcome->toStdString());
}

}  // namespace

WorkspaceNotesPanel::WorkspaceNotesPanel(QString title, Observable<int>* addTrigger, NotesBaseCubit* cubit,
                                         QWidget* parent)
    : QWidget(parent), title_(std::move(title)), addTrigger_(addTrigger) {
  setAccessibleName(tr("Notes"));
  const bool dark = AppTheme::isDark(this);
  const QColor muted = AppTheme::iconMuted(dark);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, AppTheme::palette(dark).bg);
  setPalette(pal);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  outer->addWidget(pages_);
  board_ = new QWidget(pages_);
  pages_->addWidget(board_);
  auto* column = new QVBoxLayout(board_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // 1. The tag row.
  tagScroll_ = new QScrollArea(board_);
  tagScroll_->setFixedHeight(36);
  tagScroll_->setFrameShape(QFrame::NoFrame);
  tagScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tagScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tagScroll_->setWidgetResizable(true);
  tagScroll_->setFocusPolicy(Qt::NoFocus);  // the chips take the focus
  tagRow_ = new QWidget(tagScroll_);
  tagRow_->setAccessibleName(tr("Tags"));
  tagLayout_ = new QHBoxLayout(tagRow_);
  tagLayout_->setContentsMargins(12, 4, 12, 4);
  tagLayout_->setSpacing(6);
  tagLayout_->addStretch(1);
  tagScroll_->setWidget(tagRow_);
  column->addWidget(tagScroll_);

  // 2. The body.
  body_ = new QStackedWidget(board_);
  progress_ = new QWidget(body_);
  {
    auto* l = new QVBoxLayout(progress_);
    auto* ring = new ProgressRing(progress_, 28);
    ring->setStrokeWidth(2);
    ring->setAccessibleName(tr("Loading notes"));
    l->addWidget(ring, 0, Qt::AlignCenter);
  }
  error_ = new QWidget(body_);
  {
    auto* l = new QVBoxLayout(error_);
    l->addStretch(1);
    auto* icon = new QLabel(error_);
    icon->setPixmap(glyphPixmap(GlyphIcon::ErrorOutline, 36, AppTheme::danger(dark), devicePixelRatioF()));
    l->addWidget(icon, 0, Qt::AlignCenter);
    errorText_ = centredLabel(QString(), error_);
    l->addWidget(errorText_);
    auto* retry = new QPushButton(tr("Retry"), error_);
    retry->setFlat(true);
    connect(retry, &QPushButton::clicked, this, [this] {
      if (cubit_) QCoro::connect(cubit_->loadNotes(), this, [] {});
    });
    l->addWidget(retry, 0, Qt::AlignCenter);
    l->addStretch(1);
  }
  empty_ = new QWidget(body_);
  {
    auto* l = new QVBoxLayout(empty_);
    l->addStretch(1);
    auto* icon = new QLabel(empty_);
    icon->setPixmap(lineIconPixmap(kPinSvg, 48, muted, devicePixelRatioF()));
    l->addWidget(icon, 0, Qt::AlignCenter);
    emptyFirst_ = centredLabel(QString(), empty_);
    emptySecond_ = centredLabel(QString(), empty_);
    l->addWidget(emptyFirst_);
    l->addWidget(emptySecond_);
    l->addStretch(1);
  }
  gridScroll_ = new QScrollArea(body_);
  gridScroll_->setFrameShape(QFrame::NoFrame);
  gridScroll_->setWidgetResizable(true);
  gridScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  gridScroll_->setFocusPolicy(Qt::NoFocus);  // the grid takes the focus
  auto* gridBox = new QWidget(gridScroll_);
  auto* gridPad = new QVBoxLayout(gridBox);
  gridPad->setContentsMargins(12, 12, 12, 80);  // room under the last card for floating buttons
  model_ = new NotesBoardModel(this);
  grid_ = new NotesGridView(gridBox);
  grid_->setAccessibleName(tr("Notes"));
  grid_->setModel(model_);
  grid_->setDelegate(std::make_unique<NoteCardDelegate>(model_, &look_, font()));
  grid_->setDark(dark);
  grid_->bindKey(Qt::Key_Delete, NoteCardDelegate::Trash);
  grid_->setDragPayload(
      [this](int row) -> QMimeData* {
        const NoteRecord* note = model_->noteAt(row);
        if (!note) return nullptr;
        // Only the app-private type: the drag carries a reference, never note text.
        auto* data = new QMimeData();
        setContextRefPayload(*data, ProjectContextRef{QStringLiteral("NOTE"), note->noteId, note->title});
        return data;
      },
      [this](int row) {
        const NoteRecord* note = model_->noteAt(row);
        return note ? dragChip(note->title, font(), AppTheme::isDark(this), devicePixelRatioF()) : QPixmap();
      });
  gridPad->addWidget(grid_);
  gridPad->addStretch(1);
  gridScroll_->setWidget(gridBox);
  editorPage_ = new QWidget(body_);
  {
    auto* l = new QVBoxLayout(editorPage_);
    l->setContentsMargins(0, 0, 0, 0);
  }
  body_->addWidget(progress_);
  body_->addWidget(error_);
  body_->addWidget(empty_);
  body_->addWidget(gridScroll_);
  body_->addWidget(editorPage_);
  column->addWidget(body_, 1);

  connect(grid_, &NotesGridView::cardTapped, this, &WorkspaceNotesPanel::tapCard);
  connect(grid_, &NotesGridView::cardLongPressed, this, &WorkspaceNotesPanel::longPressCard);
  connect(grid_, &MasonryView::controlTriggered, this, [this](int row, int control) {
    const NoteRecord* note = model_->noteAt(row);
    if (!note || !cubit_) return;
    if (control == NoteCardDelegate::Trash && !look_.selectMode) {
      QCoro::connect(cubit_->deleteNote(note->noteId), this, [this](NotesOutcome outcome) {
        if (outcome) showNotice(*outcome, true);
      });
    } else if (control == NoteCardDelegate::Warning) {
      openNote(note->noteId);
    }
  });

  // 3. The multi-select bar.
  selectBar_ = new QWidget(board_);
  selectBar_->setObjectName(QStringLiteral("NotesSelectBar"));
  const QColor errorColour = AppTheme::danger(dark);
  const QColor errorContainer = AppTheme::current().colorScheme.errorContainer.isValid()
                                    ? AppTheme::current().colorScheme.errorContainer
                                    : errorColour;
  selectBar_->setStyleSheet(QStringLiteral("#NotesSelectBar{background:%1;border-top:1px solid %2;}")
                                .arg(tinted(errorContainer, dark ? 0.3 : 0.18).name(QColor::HexArgb),
                                     tinted(errorColour, 0.3).name(QColor::HexArgb)));
  {
    auto* row = new QHBoxLayout(selectBar_);
    row->setContentsMargins(12, 6, 8, 6);
    auto* icon = new QLabel(selectBar_);
    icon->setPixmap(glyphPixmap(GlyphIcon::CheckCircle, 16, errorColour, devicePixelRatioF()));
    row->addWidget(icon);
    selectCount_ = new QLabel(selectBar_);
    row->addWidget(selectCount_, 1);
    bulkDelete_ = new QPushButton(lineIcon(kBoardTrashSvg, 15, errorColour), QString(), selectBar_);
    bulkDelete_->setFlat(true);
    bulkDelete_->setStyleSheet(QStringLiteral("color:%1;").arg(errorColour.name()));
    connect(bulkDelete_, &QPushButton::clicked, this, &WorkspaceNotesPanel::deleteTicked);
    row->addWidget(bulkDelete_);
    auto* cancel = new QToolButton(selectBar_);
    cancel->setIcon(glyphIcon(GlyphIcon::Close, 17, muted));
    cancel->setToolTip(tr("Cancel selection"));
    cancel->setAccessibleName(tr("Cancel selection"));
    cancel->setAutoRaise(true);
    connect(cancel, &QToolButton::clicked, this, &WorkspaceNotesPanel::cancelSelection);
    row->addWidget(cancel);
  }
  column->addWidget(selectBar_);

  // 4. The update bar.
  updateBar_ = new QWidget(board_);
  updateBar_->setObjectName(QStringLiteral("NotesUpdateBar"));
  const QColor primary = AppTheme::primary(dark);
  const QColor primaryContainer = AppTheme::current().colorScheme.primaryContainer.isValid()
                                      ? AppTheme::current().colorScheme.primaryContainer
                                      : primary;
  updateBar_->setStyleSheet(
      QStringLiteral("#NotesUpdateBar{background:%1;border-top:1px solid %2;border-bottom:1px solid %2;}")
          .arg(tinted(primaryContainer, dark ? 0.25 : 0.18).name(QColor::HexArgb),
               tinted(primary, 0.3).name(QColor::HexArgb)));
  {
    auto* col = new QVBoxLayout(updateBar_);
    col->setContentsMargins(12, 6, 8, 8);
    col->setSpacing(4);
    updateTitle_ = new QLabel(updateBar_);
    updateTitle_->setTextFormat(Qt::PlainText);
    updateTitle_->setStyleSheet(QStringLiteral("color:%1;font-weight:600;").arg(primary.name()));
    col->addWidget(updateTitle_);
    auto* row = new QHBoxLayout();
    updateField_ = new QLineEdit(updateBar_);
    updateField_->setAccessibleName(tr("Describe changes"));
    updateField_->setPlaceholderText(QStringLiteral("Describe changes e.g. \"add backup server…\""));
    row->addWidget(updateField_, 1);
    updateRing_ = new ProgressRing(updateBar_, 16);
    row->addWidget(updateRing_);
    updateSend_ = new QToolButton(updateBar_);
    updateSend_->setIcon(glyphIcon(GlyphIcon::Send, 16, primary));
    updateSend_->setToolTip(tr("Send update"));
    updateSend_->setAccessibleName(tr("Send update"));
    updateSend_->setAutoRaise(true);
    row->addWidget(updateSend_);
    auto* cancel = new QToolButton(updateBar_);
    cancel->setIcon(glyphIcon(GlyphIcon::Close, 17, muted));
    cancel->setToolTip(tr("Cancel update"));
    cancel->setAccessibleName(tr("Cancel update"));
    cancel->setAutoRaise(true);
    row->addWidget(cancel);
    col->addLayout(row);
    connect(updateField_, &QLineEdit::textChanged, this,
            [this] { updateSend_->setEnabled(!updateField_->text().trimmed().isEmpty()); });
    connect(updateField_, &QLineEdit::returnPressed, this, &WorkspaceNotesPanel::sendUpdate);
    connect(updateSend_, &QToolButton::clicked, this, &WorkspaceNotesPanel::sendUpdate);
    connect(cancel, &QToolButton::clicked, this, [this] {
      if (cubit_) cubit_->selectNote();
      updateField_->clear();
    });
  }
  column->addWidget(updateBar_);
  updateSend_->setEnabled(false);

  if (addTrigger_) connect(addTrigger_, &ObservableBase::changed, this, &WorkspaceNotesPanel::openAddPanel);
  setCubit(cubit);
  render();  // also without a container: the bars start hidden
}

WorkspaceNotesPanel::~WorkspaceNotesPanel() = default;

void WorkspaceNotesPanel::setCubit(NotesBaseCubit* cubit) {
  if (cubit == cubit_) return;
  disconnect(cubitConnection_);
  cubit_ = cubit;
  if (cubit_) cubitConnection_ = connect(cubit_, &CubitBase::changed, this, &WorkspaceNotesPanel::render);
  render();
}

std::optional<QString> WorkspaceNotesPanel::focusedNoteId() const {
  return focused_ ? std::optional<QString>(focused_->noteId) : std::nullopt;
}

QString WorkspaceNotesPanel::bodyKind() const {
  QWidget* page = body_->currentWidget();
  if (page == progress_) return QStringLiteral("progress");
  if (page == error_) return QStringLiteral("error");
  if (page == editorPage_) return QStringLiteral("editor");
  if (page == gridScroll_) return QStringLiteral("grid");
  return emptySecond_->text().startsWith(QLatin1String("Try")) ? QStringLiteral("filteredEmpty")
                                                               : QStringLiteral("empty");
}

void WorkspaceNotesPanel::render() {
  const NotesState none = NotesInitial{};
  const NotesState& state = cubit_ ? cubit_->state() : none;
  const auto* loaded = std::get_if<NotesLoaded>(&state);

  // The open note follows its newest version; a note gone from the service closes it.
  if (focused_ && loaded) {
    const auto it = std::find_if(loaded->notes.begin(), loaded->notes.end(),
                                 [this](const NoteRecord& n) { return n.noteId == focused_->noteId; });
    if (it != loaded->notes.end()) {
      focused_ = *it;
    } else if (!deletingFocused_) {
      const QString title = focused_->title;
      focused_.reset();
      showNotice(tr("“%1” was deleted elsewhere, so its editor closed.").arg(title), false);
    }
  }

  // The tag row and the cards.
  const QStringList tags = loaded ? loaded->allTags() : QStringList();
  tagScroll_->setVisible(loaded && !tags.isEmpty());
  if (loaded) renderTags(tags, loaded->selectedTag);
  look_.selectedId = loaded && loaded->selectedNote ? loaded->selectedNote->noteId : QString();
  if (loaded) {
    model_->setNotes(loaded->filteredNotes);
    // Ticks of notes that left the board go with them.
    const qsizetype before = ticked_.size();
    ticked_.removeIf([loaded](const QString& id) {
      return std::none_of(loaded->notes.begin(), loaded->notes.end(),
                          [&id](const NoteRecord& n) { return n.noteId == id; });
    });
    if (ticked_.size() != before && ticked_.isEmpty()) look_.selectMode = false;
    look_.checkedIds = QSet<QString>(ticked_.begin(), ticked_.end());
  }
  grid_->update();

  // The body.
  if (focused_ && loaded) {
    if (!editor_ || editor_->note().noteId != focused_->noteId) {
      delete editor_;
      editor_ = new FocusedNoteEditor(
          *focused_, cubit_, [this] { closeNote(); }, [this] { deleteFocused(); }, editorPage_);
      editorPage_->layout()->addWidget(editor_);
      body_->setCurrentWidget(editorPage_);
      editor_->titleField()->setFocus();
    } else {
      editor_->setNote(*focused_);
    }
    body_->setCurrentWidget(editorPage_);
  } else {
    if (editor_) {
      // While the container loads anew the editor goes; it opens again on the newest note.
      editor_->deleteLater();
      editor_ = nullptr;
    }
    if (std::holds_alternative<NotesError>(state)) {
      errorText_->setText(std::get<NotesError>(state).message);
      body_->setCurrentWidget(error_);
    } else if (loaded && !loaded->filteredNotes.isEmpty()) {
      body_->setCurrentWidget(gridScroll_);
    } else if (loaded) {
      const bool filtered = loaded->selectedTag.has_value();
      emptyFirst_->setText(filtered ? tr("No notes match your search.") : tr("No notes yet."));
      emptySecond_->setText(filtered ? tr("Try a different search or tag.")
                                     : tr("Use the + button or ask the chat agent to pin a note."));
      body_->setCurrentWidget(empty_);
    } else {
      body_->setCurrentWidget(progress_);
    }
  }

  renderSelectBar();
  const bool showUpdate = !look_.selectMode && loaded && loaded->selectedNote.has_value();
  const bool wasShown = updateBar_->isVisibleTo(this);
  updateBar_->setVisible(showUpdate);
  if (showUpdate) {
    updateTitle_->setText(tr("Updating: ") + loaded->selectedNote->title);
    updateRing_->setVisible(loaded->isProcessing);
    updateSend_->setVisible(!loaded->isProcessing);
    if (!wasShown && !editor_) updateField_->setFocus();
  }
}

void WorkspaceNotesPanel::renderTags(const QStringList& tags, const std::optional<QString>& selected) {
  if (tags != chipTags_) {
    qDeleteAll(chips_);
    chips_.clear();
    chipTags_ = tags;
    QStringList labels{QStringLiteral("all")};
    labels << tags;
    for (qsizetype i = 0; i < labels.size(); ++i) {
      auto* chip = new WsFilterChipWidget({.label = QStringLiteral("#") + labels.at(i), .selected = false, .onTap = {}},
                                          tagRow_);
      chip->setAccessibleName(i == 0 ? tr("All notes") : tr("Tag %1").arg(labels.at(i)));
      tagLayout_->insertWidget(int(i), chip);
      chips_ << chip;
    }
  }
  for (qsizetype i = 0; i < chips_.size(); ++i) {
    const std::optional<QString> tag = i == 0 ? std::nullopt : std::optional<QString>(chipTags_.at(i - 1));
    const bool isSelected = tag == selected;
    chips_.at(i)->setConfig({.label = QStringLiteral("#") + (tag ? *tag : QStringLiteral("all")),
                             .selected = isSelected,
                             .onTap = [this, tag, isSelected] {
                               if (!cubit_) return;
                               // A second tap on the chosen tag shows every note again.
                               cubit_->selectTag(tag && !isSelected ? tag : std::nullopt);
                             }});
  }
}

void WorkspaceNotesPanel::renderSelectBar() {
  const bool show = look_.selectMode && !ticked_.isEmpty();
  selectBar_->setVisible(show);
  if (!show) return;
  const int n = int(ticked_.size());
  selectCount_->setText(QString::number(n) + QStringLiteral(" ") + (n == 1 ? tr("note") : tr("notes")) +
                        tr(" selected"));
  bulkDelete_->setText(tr("Delete (") + QString::number(n) + QStringLiteral(")"));
  bulkDelete_->setAccessibleName(bulkDelete_->text());
}

void WorkspaceNotesPanel::tapCard(int row) {
  const NoteRecord* note = model_->noteAt(row);
  if (!note) return;
  if (!look_.selectMode) {
    openNote(note->noteId);
    return;
  }
  if (ticked_.contains(note->noteId)) {
    ticked_.removeAll(note->noteId);
    if (ticked_.isEmpty()) look_.selectMode = false;
  } else {
    ticked_ << note->noteId;
  }
  render();
}

void WorkspaceNotesPanel::longPressCard(int row) {
  const NoteRecord* note = model_->noteAt(row);
  if (!note) return;
  look_.selectMode = true;
  if (!ticked_.contains(note->noteId)) ticked_ << note->noteId;
  render();
}

void WorkspaceNotesPanel::openNote(const QString& noteId) {
  const auto* loaded = cubit_ ? std::get_if<NotesLoaded>(&cubit_->state()) : nullptr;
  if (!loaded) return;
  for (const NoteRecord& n : loaded->notes)
    if (n.noteId == noteId) focused_ = n;
  render();
}

void WorkspaceNotesPanel::closeNote() {
  if (cubit_) cubit_->selectNote();
  focused_.reset();
  render();
  grid_->setFocus();
}

void WorkspaceNotesPanel::deleteFocused() {
  if (!focused_ || !cubit_) return;
  const QString id = focused_->noteId;
  cubit_->selectNote();
  deletingFocused_ = true;
  QCoro::connect(cubit_->deleteNote(id), this, [this, id](NotesOutcome outcome) {
    deletingFocused_ = false;
    if (outcome) {
      // The note is back; its editor stays open on it.
      showNotice(*outcome, true);
      render();
      return;
    }
    if (focused_ && focused_->noteId == id) focused_.reset();
    render();
    grid_->setFocus();
  });
}

void WorkspaceNotesPanel::leaveSelectMode() {
  // The bar goes with select mode; keyboard focus on one of its buttons would otherwise
  // jump to whatever comes next in the window (the title bar's menu), so it returns to
  // the cards.
  QWidget* focus = QApplication::focusWidget();
  const bool barHadFocus = focus && selectBar_->isAncestorOf(focus);
  look_.selectMode = false;
  ticked_.clear();
  look_.checkedIds.clear();
  render();
  if (barHadFocus) grid_->setFocus(Qt::OtherFocusReason);
}

void WorkspaceNotesPanel::deleteTicked() {
  const QStringList ids = ticked_;
  leaveSelectMode();
  if (!cubit_ || ids.isEmpty()) return;
  QCoro::connect(cubit_->deleteNotes(ids), this, [this](NotesOutcome outcome) {
    if (outcome) showNotice(*outcome, true);
  });
}

void WorkspaceNotesPanel::cancelSelection() { leaveSelectMode(); }

void WorkspaceNotesPanel::sendUpdate() {
  const auto* loaded = cubit_ ? std::get_if<NotesLoaded>(&cubit_->state()) : nullptr;
  const QString text = updateField_->text().trimmed();
  if (!loaded || !loaded->selectedNote || text.isEmpty()) return;
  updateField_->clear();
  QCoro::connect(cubit_->updateNote(loaded->selectedNote->noteId, text), this, [this, text](NotesOutcome outcome) {
    if (!outcome) return;
    // The instruction comes back so it can be sent again.
    if (updateField_->text().isEmpty()) updateField_->setText(text);
    showNotice(*outcome, true);
  });
}

void WorkspaceNotesPanel::openAddPanel() {
  if (addPanel_) return;
  QPointer<NotesBaseCubit> cubit = cubit_;
  addPanel_ = new WsAiCreatePanel(
      {.hint = tr("e.g. Server credentials, tasks, meeting notes, commands…"),
       .submitLabel = tr("Save with AI"),
       .subtitle = tr("Describe what you want to save and AI will structure it."),
       .onSubmit = [cubit](QString description) { return addNoteOrThrow(cubit, std::move(description)); },
       .onClose = [this] { closeAddPanel(); }},
      pages_);
  pages_->addWidget(addPanel_);
  pages_->setCurrentWidget(addPanel_);
}

void WorkspaceNotesPanel::closeAddPanel() {
  if (!addPanel_) return;
  pages_->setCurrentWidget(board_);
  addPanel_->deleteLater();
  addPanel_ = nullptr;
  grid_->setFocus();
}

void WorkspaceNotesPanel::showNotice(const QString& text, bool failure) {
  // Notices may carry note titles: they are shown, never logged.
  SnackBarHost* host = SnackBarHost::of(this);
  if (!host) return;
  if (failure)
    host->showMessage(text, 6000, AppTheme::danger(AppTheme::isDark(this)));
  else
    host->showMessage(text, 5000);
}

void WorkspaceNotesPanel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && look_.selectMode) {
    cancelSelection();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace hv
