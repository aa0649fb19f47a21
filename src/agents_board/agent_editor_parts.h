#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QToolButton;
class QVariantAnimation;

namespace hv {

/// Paints an icon in a colour asked for at paint time (so it follows the theme).
using IconPainter = std::function<QPixmap(int size, const QColor& color)>;

/// A full-width strip on the error colour at 40 % opacity: an error icon, the message in
/// small error-coloured text and a close button that calls `onDismiss`.
class _ErrorBanner : public QWidget {
  Q_OBJECT
 public:
  _ErrorBanner(std::function<void()> onDismiss, QWidget* parent = nullptr);
  void setMessage(const QString& message);
  [[nodiscard]] QString message() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void restyle();
  QLabel* icon_;
  QLabel* text_;
  QToolButton* close_;
};

/// A 17-size icon with 6 of padding in a rounded (radius 6) button with its tooltip.
class _IconBtn : public QAbstractButton {
  Q_OBJECT
 public:
  /// `color` is asked for at paint time; none: the muted icon colour.
  _IconBtn(IconPainter icon, const QString& tooltip, std::function<QColor(bool isDark)> color,
           QWidget* parent = nullptr);
  void setIcon(IconPainter icon);
  [[nodiscard]] QSize sizeHint() const override { return {29, 29}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  IconPainter icon_;
  std::function<QColor(bool)> color_;
  bool hovered_ = false;
};

/// An icon (14) and a label (11.5) in a rounded tappable area with its tooltip. Active:
/// the active colour and a semi-bold label; else the inactive colour at half opacity.
class _FooterBtn : public QAbstractButton {
  Q_OBJECT
 public:
  _FooterBtn(IconPainter icon, const QString& label, std::function<QColor(bool isDark)> activeColor,
             QWidget* parent = nullptr);
  void setActive(bool active);
  [[nodiscard]] bool isActive() const { return active_; }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  IconPainter icon_;
  std::function<QColor(bool)> activeColor_;
  bool active_ = false;
  bool hovered_ = false;
};

/// A toggle chip of the editor's sections: an icon and a label; selected, tinted in its
/// accent with a full-strength outline and a semi-bold label; otherwise a faint fill, a
/// thin outline and muted text. The look fades over 130 ms.
class _ChoiceChip : public QAbstractButton {
  Q_OBJECT
 public:
  _ChoiceChip(IconPainter icon, const QString& label, std::function<QColor(bool isDark)> accent,
              QWidget* parent = nullptr);
  void setSelected(bool selected);
  [[nodiscard]] bool isSelected() const { return selected_; }
  /// Replaces the icon (the tools' check or broken-link icon).
  void setIcon(IconPainter icon);
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  IconPainter icon_;
  std::function<QColor(bool)> accent_;
  bool selected_ = false;
  double selectedness_ = 0;
  QVariantAnimation* fade_;
};

/// A section's tappable header: an icon and the title in the accent colour, a small
/// badge with a count when it is not zero, and a chevron (up when open).
class _SectionHeader : public QAbstractButton {
  Q_OBJECT
 public:
  _SectionHeader(IconPainter icon, const QString& title, std::function<QColor(bool isDark)> accent,
                 QWidget* parent = nullptr);
  void setCount(int count);
  void setOpen(bool open);
  [[nodiscard]] int count() const { return count_; }
  [[nodiscard]] QSize sizeHint() const override { return {200, 30}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  IconPainter icon_;
  QString title_;
  std::function<QColor(bool)> accent_;
  int count_ = 0;
  bool open_ = true;
};

/// A 46-high bar on the panel colour with a hairline below (or above, for a footer).
class _Bar : public QWidget {
  Q_OBJECT
 public:
  _Bar(bool hairlineBelow, QWidget* parent = nullptr);
  /// The bar's row: 8 in from the left, 12 from the right, `spacing` between items.
  QHBoxLayout* row(int spacing = 8);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool below_;
};

/// A plain label holding an icon that is redrawn when the theme changes.
class _IconLabel : public QWidget {
  Q_OBJECT
 public:
  _IconLabel(IconPainter icon, int size, std::function<QColor(bool isDark)> color, QWidget* parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override { return {size_, size_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  IconPainter icon_;
  int size_;
  std::function<QColor(bool)> color_;
};

/// A frameless vertical scroll area, named for screen readers, whose body (already set on
/// it) lays its children out in one column.
struct _ScrollColumn {
  QScrollArea* scroll;
  QWidget* body;
  QVBoxLayout* column;
};
_ScrollColumn scrollColumn(const QString& accessibleName, int top, int spacing, QWidget* parent);

}  // namespace hv
