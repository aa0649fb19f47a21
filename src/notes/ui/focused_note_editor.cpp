#include "notes/ui/focused_note_editor.h"

#include "notes/note_text.h"
#include "notes/notes_base_cubit.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/line_icon.h"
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
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

const QString kEyeSvg = QStringLiteral(
    R"(<path class="s" d="M2 12s4-7 10-7 10 7 10 7-4 7-10 7S2 12 2 12z"/><circle class="s" cx="12" cy="12" r="3"/>)");
const QString kEyeOffSvg = QStringLiteral(
    R"(<path class="s" d="M2 12s4-7 10-7 10 7 10 7-4 7-10 7S2 12 2 12z"/><circle class="s" cx="12" cy="12" r="3"/><path class="s" d="M3 3l18 18"/>)");
const QString kCopySvg = QStringLiteral(
    R"(<rect class="s" x="8" y="8" width="12" height="12" rx="2"/><path class="s" d="M16 8V5a1 1 0 0 0-1-1H5a1 1 0 0 0-1 1v10a1 1 0 0 0 1 1h3"/>)");
const QString kSaveSvg = QStringLiteral(
    R"(<path class="s" d="M5 4h11l4 4v11a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V5a1 1 0 0 1 1-1zM8 4v5h7V4M8 20v-6h8v6"/>)");
const QString kEditorTrashSvg =
    QStringLiteral(R"(<path class="s" d="M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13M10 11v6M14 11v6"/>)");

constexpr int kEditorMaxValueLines = 8;

QColor editorAmber(bool dark) { return dark ? QColor(0xFFD4924A) : QColor(0xFFB5702A); }

QToolButton* smallButton(const QIcon& icon, const QString& tip, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setIcon(icon);
  b->setToolTip(tip);
  b->setAccessibleName(tip);
  b->setAutoRaise(true);
  b->setIconSize(QSize(14, 14));
  b->setFocusPolicy(Qt::StrongFocus);
  return b;
}

QToolButton* footerButton(const QIcon& icon, const QString& label, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setIcon(icon);
  b->setText(label);
  b->setAccessibleName(label);
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  b->setAutoRaise(true);
  b->setIconSize(QSize(14, 14));
  b->setFocusPolicy(Qt::StrongFocus);
  return b;
}

/// A text box as tall as its lines (up to a few), for values that may hold line breaks.
void fitLines(QPlainTextEdit* box) {
  const int lines = std::clamp(int(box->document()->lineCount()), 1, kEditorMaxValueLines);
  // Room for the theme's padding and border around the lines.
  const int height = box->fontMetrics().lineSpacing() * lines + 30;
  box->setFixedHeight(height);
}

}  // namespace

FocusedNoteEditor::FocusedNoteEditor(NoteRecord note, NotesBaseCubit* cubit, std::function<void()> onClose,
                                     std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent),
      note_(note.normalize()),
      cubit_(cubit),
      onClose_(std::move(onClose)),
      onDelete_(std::move(onDelete)) {
  setAccessibleName(tr("Note editor"));
  const bool dark = AppTheme::isDark(this);
  const QColor muted = AppTheme::iconMuted(dark);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // 1. Header: back, title.
  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("NoteEditorHeader"));
  header->setFixedHeight(46);
  header->setStyleSheet(QStringLiteral("#NoteEditorHeader{background:%1;border-bottom:1px solid %2;}")
                            .arg(AppTheme::panelBg(dark).name(), AppTheme::border(dark).name()));
  auto* headRow = new QHBoxLayout(header);
  headRow->setContentsMargins(8, 0, 12, 0);
  auto* back = smallButton(glyphIcon(GlyphIcon::Close, 17, muted), tr("Back to all notes"), header);
  back->setIconSize(QSize(17, 17));
  connect(back, &QToolButton::clicked, this, [this] {
    if (onClose_) onClose_();
  });
  headRow->addWidget(back);
  title_ = new QLineEdit(header);
  title_->setAccessibleName(tr("Title"));
  title_->setFrame(false);
  QFont titleFont = title_->font();
  titleFont.setBold(true);
  titleFont.setPixelSize(15);
  title_->setFont(titleFont);
  connect(title_, &QLineEdit::textEdited, this, &FocusedNoteEditor::_markDirty);
  headRow->addWidget(title_, 1);
  column->addWidget(header);

  // 2. The summary banner.
  banner_ = new QLabel(this);
  banner_->setTextFormat(Qt::PlainText);
  banner_->setWordWrap(true);
  banner_->setContentsMargins(12, 8, 12, 8);
  QColor tint = editorAmber(dark);
  tint.setAlphaF(0.12);
  banner_->setStyleSheet(
      QStringLiteral("background:%1;color:%2;").arg(tint.name(QColor::HexArgb), AppTheme::onBg(dark).name()));
  column->addWidget(banner_);

  // 3. Items and tags.
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);  // its fields take the focus
  auto* content = new QWidget(scroll);
  auto* contentColumn = new QVBoxLayout(content);
  contentColumn->setContentsMargins(14, 12, 14, 12);
  contentColumn->setSpacing(14);
  itemsBox_ = new QWidget(content);
  itemsLayout_ = new QVBoxLayout(itemsBox_);
  itemsLayout_->setContentsMargins(0, 0, 0, 0);
  itemsLayout_->setSpacing(10);
  contentColumn->addWidget(itemsBox_);
  auto* tagRow = new QHBoxLayout();
  auto* tagsLabel = new QLabel(tr("Tags:"), content);
  tagRow->addWidget(tagsLabel);
  tags_ = new QLineEdit(content);
  tags_->setAccessibleName(tr("Tags"));
  tags_->setFrame(false);
  tags_->setPlaceholderText(QStringLiteral("tag1, tag2, …"));
  tagsLabel->setBuddy(tags_);
  connect(tags_, &QLineEdit::textEdited, this, &FocusedNoteEditor::_markDirty);
  tagRow->addWidget(tags_, 1);
  contentColumn->addLayout(tagRow);
  contentColumn->addStretch(1);
  scroll->setWidget(content);
  column->addWidget(scroll, 1);

  // 4. The AI bar.
  aiBar_ = new QWidget(this);
  aiBar_->setObjectName(QStringLiteral("NoteEditorAiBar"));
  QColor aiTint = AppTheme::current().colorScheme.primaryContainer.isValid()
                      ? AppTheme::current().colorScheme.primaryContainer
                      : AppTheme::primary(dark);
  aiTint.setAlphaF(dark ? 0.22 : 0.16);
  QColor aiLine = AppTheme::primary(dark);
  aiLine.setAlphaF(0.25);
  aiBar_->setStyleSheet(QStringLiteral("#NoteEditorAiBar{background:%1;border-top:1px solid %2;}")
                            .arg(aiTint.name(QColor::HexArgb), aiLine.name(QColor::HexArgb)));
  auto* aiRow = new QHBoxLayout(aiBar_);
  aiRow->setContentsMargins(12, 8, 8, 8);
  auto* robot = new QLabel(aiBar_);
  robot->setPixmap(glyphPixmap(GlyphIcon::SmartToy, 16, AppTheme::primary(dark), devicePixelRatioF()));
  aiRow->addWidget(robot);
  aiField_ = new QLineEdit(aiBar_);
  aiField_->setAccessibleName(tr("Instruction for the AI"));
  aiField_->setPlaceholderText(QStringLiteral("Describe changes e.g. \"add backup server…\""));
  aiRow->addWidget(aiField_, 1);
  aiRing_ = new ProgressRing(aiBar_, 16);
  aiRow->addWidget(aiRing_);
  aiSend_ = smallButton(glyphIcon(GlyphIcon::Send, 16, AppTheme::primary(dark)), tr("Send to AI"), aiBar_);
  aiRow->addWidget(aiSend_);
  auto* aiCancel = smallButton(glyphIcon(GlyphIcon::Close, 17, muted), tr("Cancel AI edit"), aiBar_);
  aiRow->addWidget(aiCancel);
  connect(aiField_, &QLineEdit::textChanged, this, &FocusedNoteEditor::renderFlags);
  connect(aiField_, &QLineEdit::returnPressed, this, &FocusedNoteEditor::_sendAiInstruction);
  connect(aiSend_, &QToolButton::clicked, this, &FocusedNoteEditor::_sendAiInstruction);
  connect(aiCancel, &QToolButton::clicked, this, [this] { setAiBarOpen(false); });
  column->addWidget(aiBar_);

  // 5. Footer.
  auto* footer = new QWidget(this);
  footer->setObjectName(QStringLiteral("NoteEditorFooter"));
  footer->setStyleSheet(
      QStringLiteral("#NoteEditorFooter{border-top:1px solid %1;}").arg(AppTheme::border(dark).name()));
  auto* footRow = new QHBoxLayout(footer);
  footRow->setContentsMargins(12, 6, 8, 6);
  footRow->setSpacing(6);
  stamp_ = new QLabel(footer);
  footRow->addWidget(stamp_);
  footRow->addStretch(1);
  saveRing_ = new ProgressRing(footer, 16);
  footRow->addWidget(saveRing_);
  save_ = footerButton(lineIcon(kSaveSvg, 14, AppTheme::primary(dark)), tr("Save"), footer);
  footRow->addWidget(save_);
  summariseRing_ = new ProgressRing(footer, 16);
  footRow->addWidget(summariseRing_);
  summarise_ = footerButton(glyphIcon(GlyphIcon::Sparkle, 14, editorAmber(dark)), tr("Summarise"), footer);
  footRow->addWidget(summarise_);
  aiToggle_ = footerButton(glyphIcon(GlyphIcon::SmartToy, 14, AppTheme::secondary(dark)), tr("Edit with AI"), footer);
  footRow->addWidget(aiToggle_);
  QColor trash = AppTheme::danger(dark);
  trash.setAlphaF(0.75);
  delete_ = smallButton(lineIcon(kEditorTrashSvg, 15, trash), tr("Delete note"), footer);
  footRow->addWidget(delete_);
  connect(save_, &QToolButton::clicked, this, &FocusedNoteEditor::_save);
  connect(summarise_, &QToolButton::clicked, this, &FocusedNoteEditor::_summarise);
  connect(aiToggle_, &QToolButton::clicked, this, [this] { setAiBarOpen(!showAiBar_); });
  connect(delete_, &QToolButton::clicked, this, [this] {
    if (onDelete_) onDelete_();
  });
  column->addWidget(footer);

  _initControllers();
  setTabOrder(back, title_);
}

void FocusedNoteEditor::_initControllers() {
  building_ = true;
  const bool dark = AppTheme::isDark(this);
  const QColor muted = AppTheme::iconMuted(dark);
  title_->setText(note_.title);
  tags_->setText(note_.tags.join(QStringLiteral(", ")));
  while (QLayoutItem* item = itemsLayout_->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  rows_.clear();
  for (qsizetype i = 0; i < note_.items.size(); ++i) {
    const NoteItem& item = note_.items.at(i);
    NoteItemRow row;
    auto* box = new QWidget(itemsBox_);
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(2);
    const QString name = item.label.value_or(tr("Item %1").arg(i + 1));
    if (item.label) {
      row.label = new QLineEdit(*item.label, box);
      row.label->setFrame(false);
      row.label->setAccessibleName(tr("Label of %1").arg(name));
      connect(row.label, &QLineEdit::textEdited, this, &FocusedNoteEditor::_markDirty);
      buttons->addWidget(row.label, 1);
    } else {
      buttons->addStretch(1);
    }
    if (item.obscured) {
      // A secret is edited in a password-mode line: it shows only when asked, and its
      // text is never put in an accessible description or a log.
      row.secret = new QLineEdit(item.value, box);
      row.secret->setEchoMode(QLineEdit::Password);
      row.secret->setAccessibleName(tr("Secret value of %1").arg(name));
      connect(row.secret, &QLineEdit::textEdited, this, &FocusedNoteEditor::_markDirty);
      row.reveal = smallButton(lineIcon(kEyeSvg, 13, muted), tr("Show value"), box);
      QLineEdit* secret = row.secret;
      QToolButton* reveal = row.reveal;
      connect(reveal, &QToolButton::clicked, this, [secret, reveal, muted] {
        const bool show = secret->echoMode() == QLineEdit::Password;
        secret->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
        reveal->setIcon(lineIcon(show ? kEyeOffSvg : kEyeSvg, 13, muted));
        reveal->setToolTip(show ? tr("Hide value") : tr("Show value"));
        reveal->setAccessibleName(reveal->toolTip());
      });
      buttons->addWidget(row.reveal);
    } else {
      row.value = new QPlainTextEdit(item.value, box);
      row.value->setAccessibleName(tr("Value of %1").arg(name));
      row.value->setFrameShape(QFrame::NoFrame);
      row.value->setTabChangesFocus(true);
      if (item.copyable) row.value->setFont(QFont(AppTheme::monoFamily()));
      fitLines(row.value);
      QPlainTextEdit* value = row.value;
      connect(row.value, &QPlainTextEdit::textChanged, this, [this, value] {
        fitLines(value);
        if (!building_) _markDirty();
      });
    }
    if (item.copyable) {
      row.copy = smallButton(lineIcon(kCopySvg, 13, muted), tr("Copy value"), box);
      QLineEdit* secret = row.secret;
      QPlainTextEdit* value = row.value;
      connect(row.copy, &QToolButton::clicked, this, [this, secret, value] {
        // The text as it stands now, unsaved edits included.
        QApplication::clipboard()->setText(secret ? secret->text() : value->toPlainText());
        if (auto* host = SnackBarHost::of(this)) host->showMessage(tr("Copied!"), 1000);
      });
      buttons->addWidget(row.copy);
    }
    if (item.label) {
      stack->addLayout(buttons);
      if (row.secret) stack->addWidget(row.secret);
      if (row.value) stack->addWidget(row.value);
    } else {
      auto* line = new QHBoxLayout();
      if (row.secret) line->addWidget(row.secret, 1);
      if (row.value) line->addWidget(row.value, 1);
      line->addLayout(buttons);
      stack->addLayout(line);
    }
    itemsLayout_->addWidget(box);
    rows_ << row;
  }
  stamp_->setText(noteStamp(note_.createdAt));
  const bool unsummarised = note_.summarised == std::optional<bool>(false);
  banner_->setVisible(unsummarised);
  if (unsummarised) banner_->setText(summaryWarning(note_) + QStringLiteral(" Use Summarise below to try again."));
  dirty_ = false;
  building_ = false;
  renderFlags();
}

void FocusedNoteEditor::_markDirty() {
  if (building_) return;
  dirty_ = true;
  renderFlags();
}

void FocusedNoteEditor::renderFlags() {
  save_->setVisible(!saving_);
  saveRing_->setVisible(saving_);
  save_->setEnabled(dirty_);
  save_->setToolTip(dirty_ ? tr("Save changes directly") : tr("No changes"));
  summarise_->setVisible(!summarising_);
  summariseRing_->setVisible(summarising_);
  const bool unsummarised = note_.summarised == std::optional<bool>(false);
  summarise_->setToolTip(unsummarised ? tr("Saved without a summary — try the note agent again")
                                      : tr("Rewrite this note with the note agent"));
  aiToggle_->setToolTip(showAiBar_ ? tr("Hide AI bar") : tr("Edit with AI"));
  aiToggle_->setCheckable(true);
  aiToggle_->setChecked(showAiBar_);
  aiBar_->setVisible(showAiBar_);
  aiRing_->setVisible(aiSending_);
  aiSend_->setVisible(!aiSending_);
  aiSend_->setEnabled(!aiField_->text().trimmed().isEmpty());
}

void FocusedNoteEditor::setAiBarOpen(bool open) {
  showAiBar_ = open;
  if (!open) aiField_->clear();
  renderFlags();
  if (open) aiField_->setFocus();
}

void FocusedNoteEditor::setNote(const NoteRecord& next) {
  const NoteRecord note = next.normalize();
  const bool changed = note != note_;
  const bool other = note.noteId != note_.noteId;
  note_ = note;
  if (other || !dirty_) {
    _initControllers();
  } else {
    stamp_->setText(noteStamp(note_.createdAt));
    renderFlags();
  }
  if (aiSending_ && changed) {
    aiSending_ = false;
    setAiBarOpen(false);
  }
}

QList<NoteItem> FocusedNoteEditor::_buildItems() const {
  QList<NoteItem> items;
  for (qsizetype i = 0; i < note_.items.size() && i < rows_.size(); ++i) {
    const NoteItem& stored = note_.items.at(i);
    const NoteItemRow& row = rows_.at(i);
    NoteItem item;
    const QString label = row.label ? row.label->text().trimmed() : QString();
    if (!label.isEmpty()) item.label = label;
    item.value = row.secret ? row.secret->text() : row.value->toPlainText();
    item.obscured = stored.obscured;
    item.copyable = stored.copyable;
    items << item;
  }
  return items;
}

void FocusedNoteEditor::_save() {
  const QString title = title_->text().trimmed();
  if (title.isEmpty() || !cubit_ || saving_) return;
  QPointer<SnackBarHost> host = SnackBarHost::of(this);
  saving_ = true;
  renderFlags();
  QCoro::connect(cubit_->saveNoteDirect(note_.noteId, title, _buildItems(), parseNoteTags(tags_->text())), this,
                 [this, host](NotesOutcome outcome) {
                   saving_ = false;
                   // A failed save keeps the edits and says so; they are still unsaved.
                   if (!outcome) dirty_ = false;
                   renderFlags();
                   if (outcome && host) host->showMessage(*outcome, 6000, AppTheme::danger(AppTheme::isDark(this)));
                 });
}

void FocusedNoteEditor::_summarise() {
  if (!cubit_ || summarising_) return;
  QPointer<SnackBarHost> host = SnackBarHost::of(this);
  summarising_ = true;
  renderFlags();
  QCoro::connect(cubit_->summariseNote(note_.noteId), this, [this, host](NotesOutcome reason) {
    summarising_ = false;
    renderFlags();
    if (!host) return;
    if (!reason)
      host->showMessage(tr("Note summarised."), 3000);
    else
      host->showMessage(tr("Not summarised — the note is unchanged. ") + *reason, 8000);
  });
}

void FocusedNoteEditor::_sendAiInstruction() {
  const QString instruction = aiField_->text().trimmed();
  if (instruction.isEmpty() || !cubit_ || aiSending_) return;
  QPointer<SnackBarHost> host = SnackBarHost::of(this);
  aiSending_ = true;  // the instruction stays in the field
  renderFlags();
  QCoro::connect(cubit_->updateNote(note_.noteId, instruction), this, [this, host](NotesOutcome outcome) {
    if (!outcome) {
      // Success shows through the changed note (setNote); a reply equal to the note
      // still ends the wait.
      if (aiSending_) {
        aiSending_ = false;
        setAiBarOpen(false);
      }
      return;
    }
    aiSending_ = false;
    renderFlags();
    if (host) host->showMessage(*outcome, 6000, AppTheme::danger(AppTheme::isDark(this)));
  });
}

void FocusedNoteEditor::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (showAiBar_)
      setAiBarOpen(false);
    else if (onClose_)
      onClose_();
    return;
  }
  if (event->matches(QKeySequence::Save)) {
    if (dirty_) _save();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace hv
