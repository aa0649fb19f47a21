#pragma once

#include "autopilot/ui/canvas_rules.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace hv {

/// A pill with coloured text: filled with its colour at 18 % when muted, else 14 %.
/// Painted rather than styled: a long run shows many of them, and style sheets are slow
/// to apply.
class CanvasChipLabel : public QLabel {
  Q_OBJECT
 public:
  CanvasChipLabel(const CanvasChip& chip, bool isDark, QWidget* parent, bool small = false);
  void setChip(const CanvasChip& chip);
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool isDark_;
  bool small_;
  std::optional<CanvasChip> shown_;
  QColor color_;
  double fill_ = 0.14;
};

/// One line of text cut with an ellipsis at the label's width.
class ElidedText : public QLabel {
  Q_OBJECT
 public:
  ElidedText(QString text, const QColor& color, QWidget* parent);
  void setFullText(const QString& text);
  [[nodiscard]] const QString& fullText() const { return full_; }
  [[nodiscard]] QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString full_;
};

/// A flat text button in the canvas blue, painted (underlined while it has the focus).
class CanvasLink : public QPushButton {
  Q_OBJECT
 public:
  CanvasLink(const QString& text, bool isDark, QWidget* parent, std::function<void()> onClick = {});
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
};

/// A clickable area (Return, Enter and Space too) that draws its keyboard focus as a ring
/// in the canvas blue and speaks as a button.
class CanvasTapArea : public QWidget {
 public:
  CanvasTapArea(bool isDark, std::function<void()> onTap, QWidget* parent = nullptr);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

  bool isDark_;

 private:
  std::function<void()> onTap_;
};

/// A bordered box with a title in the text colour and a body under it.
class CanvasCard : public QWidget {
  Q_OBJECT
 public:
  CanvasCard(const QString& title, bool isDark, QWidget* parent);
  void addBody(QWidget* body);
  /// A click anywhere on the card (and Return/Space) calls `onClick`; the card becomes
  /// focusable.
  void setOnClick(std::function<void()> onClick);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool isDark_;
  QVBoxLayout* column_;
  std::function<void()> onClick_;
};

/// The red banner of the stream's error.
class ErrorBanner : public QLabel {
  Q_OBJECT
 public:
  ErrorBanner(const QString& text, bool isDark, QWidget* parent);
};

/// A failed step's error: "error" in red, then " · " and its text.
class ErrorWell : public QLabel {
  Q_OBJECT
 public:
  ErrorWell(const std::optional<QString>& error, bool isDark, QWidget* parent);
};

}  // namespace hv
