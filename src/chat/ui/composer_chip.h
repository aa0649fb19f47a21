#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

class QToolButton;

namespace hv {

/// Text cut with an ellipsis to the width it is given, on one line.
class ElidedLabel : public QWidget {
  Q_OBJECT
 public:
  explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);
  void setText(const QString& text);
  [[nodiscard]] QString text() const { return text_; }
  /// The text as it is drawn now (cut to the current width).
  [[nodiscard]] QString shownText() const;
  void setColor(const QColor& color);
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QColor color_;
};

/// The look of one removable chip.
struct ChipLook {
  QColor fill;
  QColor border;
  QColor text;
  QColor closeIcon;
};

/// A small rounded chip: avatar, one-line label (also its tooltip), and a close button.
class ComposerChip : public QWidget {
  Q_OBJECT
 public:
  ComposerChip(const QPixmap& avatar, const QString& label, const ChipLook& look, QWidget* parent = nullptr);

  [[nodiscard]] QString label() const;
  [[nodiscard]] QToolButton* closeButton() const { return close_; }
  [[nodiscard]] QSize sizeHint() const override;

 signals:
  /// The chip's close button was clicked.
  void removeRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ChipLook look_;
  ElidedLabel* label_;
  QToolButton* close_;
};

}  // namespace hv
