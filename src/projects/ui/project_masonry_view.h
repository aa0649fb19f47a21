#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>

class QVariantAnimation;

namespace hv {

/// What one project card shows.
struct ProjectCardItem {
  QString projectId;
  QString name;
  QString description;
  QString status;
  bool operator==(const ProjectCardItem&) const = default;
};

/// The project cards in a masonry of equal columns (one per 240 px, at least one), dealt
/// round-robin so they fill the columns row by row. Painted, never one widget per card:
/// the layout is cached per width and only the cards in view are drawn, so thousands of
/// projects scroll smoothly. A click, Return or Space opens a card; the arrow keys move
/// the current card (shown with the focus ring).
class ProjectMasonryView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  static constexpr int kColumnWidth = 240;
  static constexpr int kGap = 10;
  /// How long a change of the highlighted card takes.
  static constexpr int kHighlightMs = 140;

  explicit ProjectMasonryView(bool isDark, QWidget* parent = nullptr);

  /// Columns for a width: width / 240 rounded down, at least 1.
  [[nodiscard]] static int columnCount(int width);
  /// The status dot: "active" green, "paused" orange, anything else grey.
  [[nodiscard]] static QColor statusColor(const QString& status, bool isDark);
  /// The column of each of `count` cards.
  [[nodiscard]] static QList<int> columnsOf(int count, int columns);

  void setItems(QList<ProjectCardItem> items);
  /// The project drawn highlighted (primary border), or none when empty.
  void setHighlighted(const QString& projectId);
  void setDark(bool isDark);

  [[nodiscard]] const QList<ProjectCardItem>& items() const { return items_; }
  [[nodiscard]] QString highlighted() const { return highlighted_; }
  /// The card's rectangle in content coordinates (before scrolling); empty when unknown.
  [[nodiscard]] QRect cardRect(int index) const;
  [[nodiscard]] int columns() const { return columns_; }
  /// False while a change of the highlight is still animating.
  [[nodiscard]] bool isHighlightSettled() const { return highlightProgress_ >= 1.0; }
  [[nodiscard]] int currentIndex() const { return current_; }
  void setCurrentIndex(int index);

 signals:
  /// The user opened a card.
  void projectActivated(const QString& projectId);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void relayout();
  [[nodiscard]] int indexAt(const QPoint& viewportPoint) const;
  void ensureVisible(int index);
  void announceCurrent();
  [[nodiscard]] QPixmap folderIcon(const QColor& color) const;

  bool isDark_;
  QList<ProjectCardItem> items_;
  QString highlighted_;
  QString previousHighlighted_;
  QVariantAnimation* highlightAnimation_;
  qreal highlightProgress_ = 1.0;

  // The cached layout for `laidOutWidth_`.
  int laidOutWidth_ = -1;
  int columns_ = 1;
  QList<QRect> rects_;
  /// Card indices per column, top to bottom (rects in a column only grow downwards).
  QList<QList<int>> columnCards_;
  int contentHeight_ = 0;

  int hovered_ = -1;
  int pressed_ = -1;
  int current_ = -1;
  bool keyboardFocus_ = false;
  mutable QHash<QRgb, QPixmap> iconCache_;
};

}  // namespace hv
