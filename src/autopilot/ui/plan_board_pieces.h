#pragma once

#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace hv {

// Small widgets shared by the milestone board tab, its rail and the plan drill-down.

/// Plain text in `color`, wrapping; selectable when asked.
[[nodiscard]] QLabel* boardText(const QString& text, const QColor& color, QWidget* parent, bool selectable = false);
/// A section label: small, medium weight, slightly spaced letters, in `color`.
[[nodiscard]] QLabel* boardLabel(const QString& text, const QColor& color, QWidget* parent);

/// Wrapping text cut with an ellipsis after `maxLines` lines at the label's width.
class ClampedText : public QLabel {
  Q_OBJECT
 public:
  ClampedText(QString text, int maxLines, const QColor& color, QWidget* parent);
  void setMaxLines(int maxLines);
  [[nodiscard]] const QString& fullText() const { return full_; }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refit();
  QString full_;
  int maxLines_;
};

/// A rounded box with a fill and an outline (none: no outline), its children stacked.
class BoardBox : public QWidget {
  Q_OBJECT
 public:
  BoardBox(std::optional<QColor> fill, std::optional<QColor> outline, QWidget* parent, int padding = 12,
           int spacing = 6);
  [[nodiscard]] QVBoxLayout* column() const { return column_; }
  void setOutline(std::optional<QColor> outline);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<QColor> fill_;
  std::optional<QColor> outline_;
  QVBoxLayout* column_;
};

/// A thin line in `color`.
[[nodiscard]] QWidget* boardDivider(const QColor& color, QWidget* parent);

}  // namespace hv
