#pragma once

#include <QLayout>
#include <QList>
#include <QWidget>

#include <utility>
#include <vector>

namespace hv::md {

/// A column of blocks, each as wide as the column (within its own minimum and maximum) and
/// as tall as it is for that width, with `spacing()` between them: what a vertical box
/// layout gives blocks of text, without asking every block its size hint before its height.
/// A box layout measures each text at its natural width first and then again at the
/// column's; this one lays a text out for the column's width only, and its hints (asked
/// after) come from that layout.
class ColumnLayout : public QLayout {
 public:
  explicit ColumnLayout(QWidget* parent = nullptr);
  ~ColumnLayout() override;

  void addItem(QLayoutItem* item) override;
  /// `widget` as the block at `index` (negative: the last).
  void insertWidget(int index, QWidget* widget);
  [[nodiscard]] QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  [[nodiscard]] int count() const override;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSize() const override;
  [[nodiscard]] Qt::Orientations expandingDirections() const override;
  [[nodiscard]] bool hasHeightForWidth() const override;
  [[nodiscard]] int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;
  void invalidate() override;

  /// The widgets of the column and the width each gets when the column is `width` wide (its
  /// margins included), in order; hidden ones left out.
  [[nodiscard]] std::vector<std::pair<QWidget*, int>> widgetWidths(int width) const;

 private:
  /// The width an item gets in a column `width` wide.
  [[nodiscard]] static int itemWidth(QLayoutItem* item, int width);
  [[nodiscard]] static int itemHeight(QLayoutItem* item, int width);
  [[nodiscard]] static int itemMinimumWidth(QLayoutItem* item);
  /// The blocks' total height for a content width (spacing included, margins not).
  [[nodiscard]] int contentHeight(int width) const;

  QList<QLayoutItem*> items_;
  mutable std::vector<std::pair<int, int>> heights_;  ///< content height per content width
  /// The hint and the minimum size, once asked, until the blocks change: the column that
  /// holds this one asks them of every block whenever any block changed size.
  mutable QSize hint_;
  mutable QSize minimum_;
};

/// The size hint of a widget laid out by its layout: the layout's own (each block at its
/// hint) and the widget's margins. QWidget's asks a layout with heights by width for its
/// height at the hinted width, which lays every text in it out for a width the column may
/// never get (and the hint is asked before the column has one).
[[nodiscard]] QSize layoutHint(const QWidget* w);

/// A plain widget holding a column of blocks, hinting as layoutHint() says.
class ColumnBox : public QWidget {
 public:
  using QWidget::QWidget;
  [[nodiscard]] QSize sizeHint() const override { return layoutHint(this); }
};

}  // namespace hv::md
