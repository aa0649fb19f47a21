#include "notes/ui/focused_skill_editor.h"

#include "api/api_exception.h"
#include "api/vi_ro_zedi_skills.h"
#include "core/error_text.h"
#include "core/log.h"
#include "notes/skills_cubit.h"
#include "notes/ui/skill_controls.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QClipboard>
#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace hv::skills {

namespace {

constexpr int kSkillAiBarHeight = 48;

QString skillEditorHint() {
  return QStringLiteral(
      "---\nname: my-skill\ncategory: general\ndescription: \"What this skill does\"\n---\n\n"
      "## Overview\n...");
}

QString failureTextOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return e.message();
  } catch (...) {
    return errorText(error);
  }
}

}  // namespace

QString skillAiRequestText(const QString& skillMd, const QString& instruction) {
  return skillMd + QStringLiteral("\n\n---\nUser instruction (apply changes to the skill above): ") + instruction;
}

_FocusedSkillEditor::_FocusedSkillEditor(SkillRecord skill, bool isDark, SkillsCubit* cubit,
                                         std::function<void()> onClose, std::function<void()> onDelete,
                                         std::function<void(const SkillRecord&)> onSaved, QWidget* parent)
    : QWidget(parent),
      skill_(std::move(skill)),
      isDark_(isDark),
      cubit_(cubit),
      projectId_(cubit ? cubit->projectId() : QString()),
      onClose_(std::move(onClose)),
      onDelete_(std::move(onDelete)),
      onSaved_(std::move(onSaved)) {
  setObjectName(QStringLiteral("skillEditor"));
  const QColor primary = AppTheme::primary(isDark);
  const QColor faint = AppTheme::faint(isDark);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);

  // 1. Header.
  auto* header = new QFrame(this);
  header->setObjectName(QStringLiteral("skillEditorHeader"));
  header->setFixedHeight(46);
  header->setStyleSheet(QStringLiteral("#skillEditorHeader{background:%1;border-bottom:1px solid %2;}")
                            .arg(AppTheme::panelBg(isDark).name(), AppTheme::border(isDark).name()));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(8, 0, 12, 0);
  row->setSpacing(8);
  auto* close = new _IconBtn(glyphIcon(GlyphIcon::Close, 17, faint), tr("Back to all skills"), header);
  close->setObjectName(QStringLiteral("skillEditorClose"));
  connect(close, &QAbstractButton::clicked, this, [this] {
    if (onClose_) onClose_();
  });
  row->addWidget(close);
  auto* spark = new QLabel(header);
  spark->setPixmap(skillIcon(SkillIcon::Sparkle, 14, primary).pixmap(14, 14));
  row->addWidget(spark);
  name_ = new QLabel(header);
  name_->setTextFormat(Qt::PlainText);
  QFont bold = name_->font();
  bold.setBold(true);
  name_->setFont(bold);
  name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(name_, 1);
  badgeHost_ = new QWidget(header);
  auto* badgeRow = new QHBoxLayout(badgeHost_);
  badgeRow->setContentsMargins(0, 0, 0, 0);
  row->addWidget(badgeHost_);
  col->addWidget(header);

  // 2. Error strip.
  errorStrip_ = new QFrame(this);
  errorStrip_->setObjectName(QStringLiteral("skillEditorError"));
  const QColor danger = AppTheme::danger(isDark);
  errorStrip_->setStyleSheet(
      QStringLiteral("#skillEditorError{background:%1;}").arg(withOpacity(danger, 0.4 * 0.5).name(QColor::HexArgb)));
  auto* errRow = new QHBoxLayout(errorStrip_);
  errRow->setContentsMargins(12, 6, 8, 6);
  auto* errIcon = new QLabel(errorStrip_);
  errIcon->setPixmap(skillIcon(SkillIcon::Error, 16, danger).pixmap(16, 16));
  errRow->addWidget(errIcon, 0, Qt::AlignTop);
  errorText_ = new QLabel(errorStrip_);
  errorText_->setTextFormat(Qt::PlainText);
  errorText_->setWordWrap(true);
  QPalette errPal = errorText_->palette();
  errPal.setColor(QPalette::WindowText, danger);
  errorText_->setPalette(errPal);
  errRow->addWidget(errorText_, 1);
  auto* errClose = new _IconBtn(glyphIcon(GlyphIcon::Close, 17, danger), tr("Dismiss error"), errorStrip_);
  connect(errClose, &QAbstractButton::clicked, this, [this] { setError(std::nullopt); });
  errRow->addWidget(errClose, 0, Qt::AlignTop);
  errorStrip_->hide();
  col->addWidget(errorStrip_);

  // 3. The SKILL.md text.
  ctrl_ = new QPlainTextEdit(this);
  ctrl_->setObjectName(QStringLiteral("skillEditorText"));
  ctrl_->setAccessibleName(tr("SKILL.md"));
  ctrl_->setFrameShape(QFrame::NoFrame);
  ctrl_->setTabChangesFocus(true);
  QFont mono(AppTheme::monoFamily());
  mono.setPixelSize(12);
  ctrl_->setFont(mono);
  ctrl_->setPlaceholderText(skillEditorHint());
  QPalette textPal = ctrl_->palette();
  textPal.setColor(QPalette::PlaceholderText, withOpacity(AppTheme::muted(isDark), 0.5));
  ctrl_->setPalette(textPal);
  ctrl_->setStyleSheet(QStringLiteral("QPlainTextEdit{background:transparent;padding:12px;}"));
  setText(skill_.toSkillMd());
  connect(ctrl_, &QPlainTextEdit::textChanged, this, [this] {
    ++textVersion_;
    if (settingText_) return;
    dirty_ = true;
    setError(std::nullopt);
    renderFooter();
  });
  col->addWidget(ctrl_, 1);

  // 4. The AI bar.
  aiBar_ = new QFrame(this);
  aiBar_->setObjectName(QStringLiteral("skillEditorAiBar"));
  aiBar_->setStyleSheet(QStringLiteral("#skillEditorAiBar{background:%1;border-top:1px solid %2;}")
                            .arg(withOpacity(primary, isDark ? 0.22 : 0.16).name(QColor::HexArgb),
                                 withOpacity(primary, 0.25).name(QColor::HexArgb)));
  auto* aiRow = new QHBoxLayout(aiBar_);
  aiRow->setContentsMargins(12, 6, 8, 6);
  aiRow->setSpacing(8);
  auto* robot = new QLabel(aiBar_);
  robot->setPixmap(skillIcon(SkillIcon::Robot, 16, primary).pixmap(16, 16));
  aiRow->addWidget(robot);
  aiCtrl_ = new QLineEdit(aiBar_);
  aiCtrl_->setObjectName(QStringLiteral("skillEditorAiField"));
  aiCtrl_->setAccessibleName(tr("Change to ask the AI for"));
  aiCtrl_->setPlaceholderText(tr("Describe changes e.g. \"add steps for rollback…\""));
  aiCtrl_->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid %1;border-radius:6px;padding:4px 8px;}"
                                        "QLineEdit:focus{border-color:%2;}")
                             .arg(AppTheme::border(isDark).name(), primary.name()));
  connect(aiCtrl_, &QLineEdit::textChanged, this, [this] { renderFooter(); });
  connect(aiCtrl_, &QLineEdit::returnPressed, this, &_FocusedSkillEditor::_sendAiInstruction);
  aiRow->addWidget(aiCtrl_, 1);
  aiRing_ = new ProgressRing(aiBar_, 16);
  aiRow->addWidget(aiRing_);
  aiSend_ = new _IconBtn(glyphIcon(GlyphIcon::Send, 17, primary), tr("Send to AI"), aiBar_);
  aiSend_->setObjectName(QStringLiteral("skillEditorAiSend"));
  connect(aiSend_, &QAbstractButton::clicked, this, &_FocusedSkillEditor::_sendAiInstruction);
  aiRow->addWidget(aiSend_);
  auto* aiCancel = new _IconBtn(glyphIcon(GlyphIcon::Close, 17, faint), tr("Cancel AI edit"), aiBar_);
  connect(aiCancel, &QAbstractButton::clicked, this, [this] { setAiBarOpen(false); });
  aiRow->addWidget(aiCancel);
  aiBar_->setMaximumHeight(0);
  aiBar_->hide();
  aiSlide_ = new QVariantAnimation(this);
  aiSlide_->setDuration(180);
  aiSlide_->setEasingCurve(QEasingCurve::InOutCubic);
  connect(aiSlide_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { aiBar_->setMaximumHeight(v.toInt()); });
  connect(aiSlide_, &QVariantAnimation::finished, this, [this] {
    if (!aiBarOpen_) aiBar_->hide();
  });
  col->addWidget(aiBar_);

  // 5. Footer.
  auto* footer = new QFrame(this);
  footer->setObjectName(QStringLiteral("skillEditorFooter"));
  footer->setStyleSheet(
      QStringLiteral("#skillEditorFooter{border-top:1px solid %1;}").arg(AppTheme::border(isDark).name()));
  auto* footRow = new QHBoxLayout(footer);
  footRow->setContentsMargins(12, 4, 8, 4);
  footRow->setSpacing(4);
  storage_ = new QLabel(footer);
  storage_->setObjectName(QStringLiteral("skillEditorStorage"));
  QFont small = storage_->font();
  small.setPixelSize(11);
  storage_->setFont(small);
  footRow->addWidget(storage_);
  footRow->addStretch(1);
  saveRing_ = new ProgressRing(footer, 16);
  footRow->addWidget(saveRing_);
  save_ = new _FooterBtn([](const QColor& c) { return skillIcon(SkillIcon::Save, 14, c); }, tr("Save"),
                         tr("No changes"), footer);
  save_->setObjectName(QStringLiteral("skillEditorSave"));
  save_->setColors(primary, faint);
  save_->setAction([this] {
    if (dirty_) _save();
  });
  footRow->addWidget(save_);
  aiToggle_ = new _FooterBtn([](const QColor& c) { return skillIcon(SkillIcon::Robot, 14, c); }, tr("Edit with AI"),
                             tr("Edit with AI"), footer);
  aiToggle_->setObjectName(QStringLiteral("skillEditorAiToggle"));
  aiToggle_->setColors(AppTheme::secondary(isDark), faint);
  aiToggle_->setAction([this] { setAiBarOpen(!aiBarOpen_); });
  footRow->addWidget(aiToggle_);
  copy_ = new _FooterBtn([](const QColor& c) { return skillIcon(SkillIcon::Copy, 14, c); }, tr("Copy"),
                         tr("Copy raw SKILL.md"), footer);
  copy_->setObjectName(QStringLiteral("skillEditorCopy"));
  copy_->setColors(faint, faint);
  copy_->setAction([this] { copyText(); });
  footRow->addWidget(copy_);
  delete_ = new _IconBtn(skillIcon(SkillIcon::Trash, 17, withOpacity(danger, 0.75)), tr("Delete skill"), footer);
  delete_->setObjectName(QStringLiteral("skillEditorDelete"));
  connect(delete_, &QAbstractButton::clicked, this, [this] {
    if (onDelete_) onDelete_();
  });
  footRow->addWidget(delete_);
  col->addWidget(footer);

  renderHeader();
  renderFooter();
  ctrl_->setFocus();
}

QAbstractButton* _FocusedSkillEditor::aiSendButton() const { return aiSend_; }
QAbstractButton* _FocusedSkillEditor::deleteButton() const { return delete_; }

void _FocusedSkillEditor::setText(const QString& text) {
  settingText_ = true;
  ctrl_->setPlainText(text);
  settingText_ = false;
}

void _FocusedSkillEditor::setSkill(const SkillRecord& skill) {
  skill_ = skill;
  renderHeader();
  renderFooter();
}

void _FocusedSkillEditor::renderHeader() {
  name_->setText(skill_.name);
  name_->setToolTip(skill_.name);
  if (QLayout* l = badgeHost_->layout()) {
    while (QLayoutItem* item = l->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    l->addWidget(new _CategoryBadge(skill_.category, isDark_, badgeHost_));
  }
}

void _FocusedSkillEditor::renderFooter() {
  const bool persisted = skill_.persisted;
  storage_->setText(persisted ? tr("Persisted (S3)") : tr("In-memory only"));
  QPalette pal = storage_->palette();
  pal.setColor(QPalette::WindowText, withOpacity(persisted ? QColor(0xFF4CAF50) : QColor(0xFFFF9800), 0.8));
  storage_->setPalette(pal);
  saveRing_->setVisible(saving_);
  save_->setVisible(!saving_);
  save_->setActive(dirty_);
  save_->setToolTip(dirty_ ? tr("Save changes") : tr("No changes"));
  save_->setAccessibleDescription(save_->toolTip());
  aiToggle_->setActive(aiBarOpen_);
  aiToggle_->setToolTip(aiBarOpen_ ? tr("Hide AI bar") : tr("Edit with AI"));
  aiRing_->setVisible(aiBusy_);
  aiSend_->setVisible(!aiBusy_);
  aiSend_->setEnabled(!aiCtrl_->text().trimmed().isEmpty());
}

void _FocusedSkillEditor::setError(std::optional<QString> error) {
  if (error_ == error) return;
  error_ = std::move(error);
  errorText_->setText(error_.value_or(QString()));
  errorStrip_->setVisible(bool(error_));
}

void _FocusedSkillEditor::setAiBarOpen(bool open) {
  if (!open) aiCtrl_->clear();
  if (aiBarOpen_ == open) return;
  aiBarOpen_ = open;
  aiSlide_->stop();
  aiSlide_->setStartValue(aiBar_->isVisible() ? aiBar_->maximumHeight() : 0);
  aiSlide_->setEndValue(open ? kSkillAiBarHeight : 0);
  if (open) {
    aiBar_->show();
    aiCtrl_->setFocus();
  } else if (aiCtrl_->hasFocus()) {
    ctrl_->setFocus();
  }
  aiSlide_->start();
  renderFooter();
}

void _FocusedSkillEditor::copyText() {
  QApplication::clipboard()->setText(ctrl_->toPlainText());
  if (auto* snacks = SnackBarHost::of(this)) snacks->showMessage(tr("Copied to clipboard"), 1000);
}

void _FocusedSkillEditor::_save() {
  const QString text = ctrl_->toPlainText().trimmed();
  if (text.isEmpty()) return;
  saving_ = true;
  setError(std::nullopt);
  renderFooter();
  QCoro::connect(saveNow(text), this, [] {});
}

QCoro::Task<void> _FocusedSkillEditor::saveNow(QString text) {
  QPointer<_FocusedSkillEditor> self(this);
  QPointer<SkillsCubit> cubit = cubit_;
  const QString name = skill_.name;
  const QString projectId = projectId_;
  const quint64 versionAtStart = textVersion_;
  std::optional<QString> failure;
  std::optional<SkillRecord> detail;
  try {
    if (!cubit) throw std::runtime_error("The skills list is gone");
    QCoro::Task<void> update = cubit->updateSkill(name, text);
    co_await std::move(update);
    QCoro::Task<std::optional<SkillRecord>> fetch = ViRoZedi::getSkillDetail(name, projectId);
    detail = co_await std::move(fetch);
  } catch (...) {
    failure = failureTextOf(std::current_exception());
  }
  if (!self) co_return;
  saving_ = false;
  if (failure) {
    setError(failure);
    renderFooter();
    co_return;
  }
  // Text typed (or rewritten by the AI) while the save ran stays an unsaved change.
  const bool changedMeanwhile = textVersion_ != versionAtStart;
  if (!changedMeanwhile) dirty_ = false;
  renderFooter();
  if (detail) {
    if (!changedMeanwhile) setText(detail->toSkillMd());
    if (onSaved_) onSaved_(*detail);
  }
}

void _FocusedSkillEditor::_sendAiInstruction() {
  const QString instruction = aiCtrl_->text().trimmed();
  if (instruction.isEmpty() || aiBusy_) return;
  aiBusy_ = true;
  renderFooter();
  QCoro::connect(aiNow(skillAiRequestText(ctrl_->toPlainText(), instruction)), this, [] {});
}

QCoro::Task<void> _FocusedSkillEditor::aiNow(QString request) {
  QPointer<_FocusedSkillEditor> self(this);
  std::optional<QString> rewritten;
  try {
    QCoro::Task<Json> dryRun = ViRoZedi::uploadSkill(request, projectId_, true);
    const Json reply = co_await std::move(dryRun);
    rewritten = json::optText(reply, "skillMd");
  } catch (...) {
    hvLog("SkillEditor") << "AI edit failed: " << errorText(std::current_exception());
  }
  if (!self) co_return;
  aiBusy_ = false;
  if (rewritten) {
    setText(*rewritten);
    dirty_ = true;
    setAiBarOpen(false);
    ctrl_->setFocus();
  }
  renderFooter();
}

void _FocusedSkillEditor::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_S && event->modifiers().testFlag(Qt::ControlModifier)) {
    if (dirty_ && !saving_) _save();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    if (aiBarOpen_)
      setAiBarOpen(false);
    else if (onClose_)
      onClose_();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace hv::skills
