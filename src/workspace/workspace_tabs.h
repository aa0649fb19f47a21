#pragma once

#include "projects/ui/pulsing_dot.h"
#include "projects/ui/workspace_icons.h"

#include <QAbstractButton>
#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;
class QAbstractAnimation;
class QVariantAnimation;

namespace hv {

/// One tab of the workspace strip: icon and label; the selected one in the primary
/// colour, semi-bold, with a 2-pixel underline; a red dot after the label when
/// something in the tab wants attention. Left and Right move the focus to the
/// neighbouring tab of the same row; Return, Enter and Space select.
class _WorkspaceTab : public QAbstractButton {
  Q_OBJECT
 public:
  _WorkspaceTab(WorkspaceIcon icon, QString label, QWidget* parent = nullptr);

  void setDark(bool isDark);
  void setSelected(bool selected);
  void setShowDot(bool showDot);
  void setLabel(const QString& label);
  /// Cuts the label to this width with an ellipsis (0: never).
  void setMaxLabelWidth(int width);
  [[nodiscard]] bool isSelected() const { return selected_; }
  [[nodiscard]] bool showsDot() const { return showDot_; }
  [[nodiscard]] QString label() const { return label_; }
  /// The label's weight as painted now: from normal to semi-bold as the tab becomes
  /// selected, animated with the colour.
  [[nodiscard]] int paintedWeight() const;

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void refreshAccessible();
  [[nodiscard]] QString shownLabel() const;

  WorkspaceIcon icon_;
  QString label_;
  bool isDark_ = false;
  bool selected_ = false;
  bool showDot_ = false;
  int maxLabelWidth_ = 0;
  /// 0 → 1 as the tab becomes selected; animates the colour and weight over 130 ms.
  qreal selection_ = 0;
  QVariantAnimation* fade_;
};

/// A closable tab (an open file, the chat history): a _WorkspaceTab with the label cut
/// to 160 pixels and a small close cross.
class _FileTab : public QWidget {
  Q_OBJECT
 public:
  _FileTab(WorkspaceIcon icon, QString label, QString closeTooltip, QWidget* parent = nullptr);

  [[nodiscard]] _WorkspaceTab* tab() const { return tab_; }
  [[nodiscard]] QToolButton* closeButton() const { return close_; }
  void setDark(bool isDark);
  void setSelected(bool selected) { tab_->setSelected(selected); }
  void setLabel(const QString& label) { tab_->setLabel(label); }

 signals:
  void tapped();
  void closeRequested();

 private:
  _WorkspaceTab* tab_;
  QToolButton* close_;
  bool isDark_ = false;
};

/// The 36-pixel bar over the plans, notes, tasks, groups, skills and agents tabs: the
/// tab's icon and title and, when adding is offered, a "+ <Item>" button.
class _TabSubHeader : public QWidget {
  Q_OBJECT
 public:
  explicit _TabSubHeader(QWidget* parent = nullptr);

  /// Shows tab `tabIndex`; `withAdd` offers the add button.
  void show(int tabIndex, bool isDark, bool withAdd);
  [[nodiscard]] QPushButton* addButton() const { return add_; }
  [[nodiscard]] QString title() const;

  /// The title of a tab with a sub-header ("Plans", "Notes", ...), empty for others.
  [[nodiscard]] static QString titleOf(int tabIndex);

 signals:
  void addRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* icon_;
  QLabel* title_;
  QPushButton* add_;
  bool isDark_ = false;
};

}  // namespace hv
