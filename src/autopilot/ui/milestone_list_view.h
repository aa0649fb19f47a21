#pragma once

#include "autopilot/ui/milestone_board_rules.h"
#include "models/project_context_ref.h"
#include "theme/painted_items_accessible.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>

namespace hv {

/// The milestones of the spine board as one painted widget: the bordered list of the
/// wide form, the compact card's lines, or the chip strip of narrow windows. Rows are
/// laid out once per width and painted only where exposed, so a long spine costs one
/// widget. Rows and pills can be dragged into the chat as milestone references; a tap,
/// Return or Space activates a row, and the arrows move through them.
class MilestoneListView : public QWidget, public PaintedItemsSource {
  Q_OBJECT
 public:
  /// rows: the bordered list; lines: the compact card; strip: the spine's chips of narrow
  /// windows; chips: the plan board's milestone chips (position, title, a mark).
  enum class Form { rows, lines, strip, chips };

  /// One milestone as a row shows it.
  struct Item {
    QString title;
    /// rows: the subtitle; lines: the status text.
    QString meta;
    QString status;
    /// rows: the order badge; strip: "{position}. ".
    QString badge;
    /// lines: drawn in the text colour; chips: marked with a dot.
    bool current = false;
    ProjectContextRef ref;
    bool operator==(const Item& other) const {
      return title == other.title && meta == other.meta && status == other.status && badge == other.badge &&
             current == other.current && ref == other.ref && ref.title == other.ref.title;
    }
  };

  MilestoneListView(Form form, bool isDark, QWidget* parent = nullptr);

  /// The rows and the selected one (-1: none; the lines form never shows one).
  void setItems(QList<Item> items, int selected);
  /// Lines only react to taps and keys when set.
  void setInteractive(bool interactive);
  [[nodiscard]] int count() const { return int(items_.size()); }
  [[nodiscard]] int selected() const { return selected_; }
  [[nodiscard]] int current() const { return current_; }
  [[nodiscard]] const Item& item(int index) const { return items_[index]; }
  [[nodiscard]] QRect itemRect(int index) const;
  [[nodiscard]] int indexAt(const QPoint& pos) const;
  /// The drag payload of a row (what a drop target reads).
  [[nodiscard]] QMimeData* dragData(int index) const;
  /// The picture that follows the pointer while a row is dragged.
  [[nodiscard]] QPixmap dragPicture(int index) const;

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

  // PaintedItemsSource
  [[nodiscard]] int accessibleItemCount() const override { return count(); }
  [[nodiscard]] PaintedItem accessibleItem(int index) const override;
  void doAccessibleItemAction(int index, const QString& action) override;

 signals:
  /// A row was tapped or chosen with the keyboard.
  void activated(int index);
  /// The keyboard's row moved to `rect` (the strip scrolls it into view).
  void currentMoved(const QRect& rect);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  struct Layout {
    QRect rect;
    QStringList titleLines;
    QString meta;
  };
  void relayout();
  void moveCurrent(int index);
  void startDrag(int index);
  [[nodiscard]] QFont titleFont(bool strong) const;
  [[nodiscard]] QFont smallFont() const;
  void paintRow(QPainter& p, int index) const;
  void paintLine(QPainter& p, int index) const;
  void paintPill(QPainter& p, int index) const;
  void paintChip(QPainter& p, int index) const;
  [[nodiscard]] bool across() const { return form_ == Form::strip || form_ == Form::chips; }

  Form form_;
  bool isDark_;
  bool interactive_ = true;
  QList<Item> items_;
  QList<Layout> layouts_;
  int laidOutWidth_ = -1;
  int contentHeight_ = 0;
  int contentWidth_ = 0;
  int selected_ = -1;
  int current_ = 0;
  int pressed_ = -1;
  QPoint pressPos_;
  int dragging_ = -1;
};

/// Paints a status icon (13 units square by default) at `at` in `color`.
void paintSpineStatusIcon(QPainter& p, SpineStatusIcon icon, const QRectF& at, const QColor& color);

}  // namespace hv
