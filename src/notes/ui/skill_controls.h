#pragma once

#include "models/skill_record.h"

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QWidget>

#include <functional>

class QToolButton;

namespace hv {

class WsFilterChipWidget;

// The small controls the skills views share. They live in their own namespace: the
// agent editor has icon and footer buttons of the same names.
namespace skills {

/// A 17 px icon with 6 px of padding in a rounded tap area, with its tooltip (also its
/// accessible name). Space and Enter press it.
class _IconBtn : public QAbstractButton {
  Q_OBJECT
 public:
  _IconBtn(QIcon icon, const QString& tooltip, QWidget* parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override { return {29, 29}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool hovered_ = false;
};

/// An icon (14 px) and a label (11.5 px) side by side in one colour: the active colour
/// while active, else the inactive colour at half opacity; the label is semi-bold while
/// active. The tooltip shows on hover; a press does nothing while no action is set.
class _FooterBtn : public QAbstractButton {
  Q_OBJECT
 public:
  /// `icon` draws the icon in the colour it is given.
  _FooterBtn(std::function<QIcon(const QColor&)> icon, const QString& label, const QString& tooltip,
             QWidget* parent = nullptr);

  void setActive(bool active);
  [[nodiscard]] bool isActive() const { return active_; }
  void setColors(QColor active, QColor inactive);
  void setAction(std::function<void()> onTap);
  [[nodiscard]] QColor drawnColor() const;

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  [[nodiscard]] QFont labelFont() const;

  std::function<QIcon(const QColor&)> icon_;
  bool active_ = false;
  QColor activeColor_;
  QColor inactiveColor_;
  std::function<void()> onTap_;
};

/// A skill's category unchanged (no "#"), 11 px semi-bold, in the secondary colour on a
/// rounded tint of it.
class _CategoryBadge : public QLabel {
  Q_OBJECT
 public:
  _CategoryBadge(const QString& category, bool isDark, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool isDark_;
};

/// The text of a category chip: "all" for "all", "#" and the category otherwise.
[[nodiscard]] QString categoryChipLabel(const QString& label);

/// A chip of the category strip.
[[nodiscard]] WsFilterChipWidget* makeCategoryChip(const QString& label, bool selected, std::function<void()> onTap,
                                                   QWidget* parent);

/// One skill on the board: a sparkle and its category, the name, the description (when
/// there is one) and, for a skill the service keeps only in memory, an "in-memory"
/// warning; the fill and border take the skill's own colour. A small cross deletes.
/// Enter and Space open it, Delete deletes it.
class _SkillCard : public QAbstractButton {
  Q_OBJECT
 public:
  _SkillCard(SkillRecord skill, bool isDark, std::function<void()> onTap, std::function<void()> onDelete,
             QWidget* parent = nullptr);

  [[nodiscard]] const SkillRecord& skill() const { return skill_; }
  [[nodiscard]] QLabel* descriptionLabel() const { return description_; }
  [[nodiscard]] QWidget* inMemoryRow() const { return inMemory_; }
  [[nodiscard]] QAbstractButton* deleteButton() const { return delete_; }

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  SkillRecord skill_;
  bool isDark_;
  std::function<void()> onDelete_;
  QLabel* description_ = nullptr;
  QWidget* inMemory_ = nullptr;
  _IconBtn* delete_;
};

/// Fixed colours of card text (main and muted) that do not follow the palette.
[[nodiscard]] QColor skillCardText(bool isDark);
[[nodiscard]] QColor skillCardMuted(bool isDark);

/// The line icons of the skills views, drawn `size` px in `color`.
enum class SkillIcon { Sparkle, Document, Image, Code, File, Copy, Save, Trash, Pencil, Warning, Robot, Plus, Error };
[[nodiscard]] QIcon skillIcon(SkillIcon icon, int size, const QColor& color);

}  // namespace skills
}  // namespace hv
