#pragma once

#include "models/skill_record.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVariantAnimation;

namespace hv {

class ProgressRing;
class SkillsCubit;

namespace skills {

class _CategoryBadge;
class _FooterBtn;
class _IconBtn;

/// The text sent for an AI rewrite of a skill: the SKILL.md as it stands (unsaved
/// changes included), a blank line, "---", and the user's instruction.
[[nodiscard]] QString skillAiRequestText(const QString& skillMd, const QString& instruction);

/// Edits a skill's whole SKILL.md by hand and saves it through the skills container;
/// asks the service for an AI rewrite (a dry run whose text stays an unsaved change
/// until Save); copies the raw text; deletes the skill. The skill is always addressed
/// by the name it was opened with, whatever the text's "name:" line says.
///
/// A save that ends after the text changed again (typing, or an AI rewrite landing)
/// keeps the newer text as an unsaved change rather than replacing it with the saved
/// record. Keyboard: Ctrl+S saves, Escape closes the AI bar or goes back.
class _FocusedSkillEditor : public QWidget {
  Q_OBJECT
 public:
  _FocusedSkillEditor(SkillRecord skill, bool isDark, SkillsCubit* cubit, std::function<void()> onClose,
                      std::function<void()> onDelete, std::function<void(const SkillRecord&)> onSaved,
                      QWidget* parent = nullptr);

  /// The board hands in the record the service now returns after a save; the text and
  /// the editor's state stay.
  void setSkill(const SkillRecord& skill);
  [[nodiscard]] const SkillRecord& skill() const { return skill_; }

  [[nodiscard]] bool isDirty() const { return dirty_; }
  [[nodiscard]] bool isSaving() const { return saving_; }
  [[nodiscard]] bool isAiBusy() const { return aiBusy_; }
  [[nodiscard]] bool aiBarOpen() const { return aiBarOpen_; }
  [[nodiscard]] const std::optional<QString>& error() const { return error_; }

  [[nodiscard]] QPlainTextEdit* textField() const { return ctrl_; }
  [[nodiscard]] QLineEdit* aiField() const { return aiCtrl_; }
  [[nodiscard]] QAbstractButton* aiSendButton() const;
  [[nodiscard]] _FooterBtn* saveButton() const { return save_; }
  [[nodiscard]] _FooterBtn* aiButton() const { return aiToggle_; }
  [[nodiscard]] _FooterBtn* copyButton() const { return copy_; }
  [[nodiscard]] QAbstractButton* deleteButton() const;
  [[nodiscard]] QLabel* storageLabel() const { return storage_; }
  [[nodiscard]] QWidget* errorStrip() const { return errorStrip_; }

  void _save();
  void _sendAiInstruction();
  void setAiBarOpen(bool open);
  void copyText();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QCoro::Task<void> saveNow(QString text);
  QCoro::Task<void> aiNow(QString request);
  void setError(std::optional<QString> error);
  void setText(const QString& text);
  void renderHeader();
  void renderFooter();

  SkillRecord skill_;
  bool isDark_;
  QPointer<SkillsCubit> cubit_;
  QString projectId_;
  std::function<void()> onClose_;
  std::function<void()> onDelete_;
  std::function<void(const SkillRecord&)> onSaved_;

  bool dirty_ = false;
  bool saving_ = false;
  bool aiBusy_ = false;
  bool aiBarOpen_ = false;
  std::optional<QString> error_;
  /// Setting the text from code is not an edit.
  bool settingText_ = false;
  /// Bumped by every change of the text, so a save can tell whether it still has the last word.
  quint64 textVersion_ = 0;

  QLabel* name_;
  QWidget* badgeHost_;
  QWidget* errorStrip_;
  QLabel* errorText_;
  QPlainTextEdit* ctrl_;
  QWidget* aiBar_;
  QVariantAnimation* aiSlide_;
  QLineEdit* aiCtrl_;
  _IconBtn* aiSend_;
  ProgressRing* aiRing_;
  QLabel* storage_;
  ProgressRing* saveRing_;
  _FooterBtn* save_;
  _FooterBtn* aiToggle_;
  _FooterBtn* copy_;
  _IconBtn* delete_;
};

}  // namespace skills
}  // namespace hv
