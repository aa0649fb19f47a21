#pragma once

#include "shared/ui/composer_icons.h"

#include <QFrame>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;
class QVariantAnimation;

namespace hv {

/// A small control of the floating card: an icon, an optional short badge beside it,
/// its label as the tooltip; highlighted in the primary colour while active.
class ControlChip : public QWidget {
  Q_OBJECT
 public:
  ControlChip(ComposerIcon icon, const QString& label, int iconSize, QWidget* parent = nullptr);

  void setIcon(ComposerIcon icon);
  void setLabel(const QString& label);
  /// Short text beside the icon; none hides it.
  void setBadge(std::optional<QString> badge);
  void setActive(bool active);
  [[nodiscard]] QString label() const { return toolTip(); }
  [[nodiscard]] std::optional<QString> badge() const { return badge_; }
  [[nodiscard]] bool isActive() const { return active_; }
  [[nodiscard]] ComposerIcon icon() const { return icon_; }
  [[nodiscard]] QSize sizeHint() const override;

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  [[nodiscard]] QFont badgeFont() const;
  ComposerIcon icon_;
  int iconSize_;
  std::optional<QString> badge_;
  bool active_ = false;
};

/// The user's last message above the floating composer: two lines until clicked, then
/// in full; its copy button puts the text on the clipboard and shows a check for 2 s.
class LastUserMessageBar : public QFrame {
  Q_OBJECT
 public:
  explicit LastUserMessageBar(QWidget* parent = nullptr);

  void setText(const QString& text);
  [[nodiscard]] QString text() const { return text_; }
  [[nodiscard]] bool isExpanded() const { return expanded_; }
  void setExpanded(bool expanded);
  [[nodiscard]] QToolButton* copyButton() const { return copy_; }
  /// The text as it is shown now (cut to two lines while collapsed).
  [[nodiscard]] QString shownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void render();
  QString text_;
  bool expanded_ = false;
  bool copied_ = false;
  QLabel* person_;
  QLabel* label_;
  QToolButton* copy_;
  QLabel* chevron_;
};

/// A 12-pixel dot in a colour with a white ring that fades in and out while shown.
class PulseDot : public QWidget {
  Q_OBJECT
 public:
  explicit PulseDot(QWidget* parent = nullptr);
  void setColor(const QColor& color);
  [[nodiscard]] bool isPulsing() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QColor color_;
  double ringOpacity_ = 1.0;
  QVariantAnimation* pulse_;
};

/// `text` cut with an ellipsis so that it fits `lines` lines of `width` pixels in `font`.
[[nodiscard]] QString elideToLines(const QString& text, const QFont& font, int width, int lines);

}  // namespace hv
