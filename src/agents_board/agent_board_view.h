#pragma once

#include "agents_board/agent_board_model.h"
#include "theme/painted_items_accessible.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QStaticText>
#include <QStringList>

namespace hv {

/// The sections of the agents board painted in one scroll area: per section a header (an
/// icon, the title and a hairline) over a masonry of agent cards (one column per 240 px,
/// 1 to 6, cards dealt round-robin so the first row reads in list order). Never one
/// widget per card: the layout is cached per width and only cards in view are drawn.
///
/// A card's controls (Use, edit, chat, ✕) are hit-tested; a press anywhere else opens the
/// card. From the keyboard the arrows move the current card, Return or Space opens it,
/// F2 edits, Delete deletes and Ctrl+Return chats with it (or uses a template). Screen
/// readers see each card as an item of the list, named by its label and description,
/// with "Open" and its controls as actions.
class AgentBoardView : public QAbstractScrollArea, public PaintedItemsSource {
  Q_OBJECT
 public:
  enum class Control { none, card, use, edit, chat, remove };

  static constexpr int kPadLeft = 12, kPadTop = 10, kPadRight = 12, kPadBottom = 80;
  static constexpr int kHeaderHeight = 24;
  static constexpr int kHeaderGap = 8;
  static constexpr int kSectionGap = 10;
  static constexpr int kColumnPad = 4;
  static constexpr int kCardGap = 8;

  explicit AgentBoardView(QWidget* parent = nullptr);

  /// The cards to show; the view follows the model's resets.
  void setModel(AgentBoardModel* model);
  [[nodiscard]] AgentBoardModel* model() const { return model_; }

  /// Columns of the current layout.
  [[nodiscard]] int columns() const { return columns_; }
  /// The card's rectangle in content coordinates (before scrolling); empty when unknown.
  [[nodiscard]] QRect cardRect(int row) const;
  /// A control's rectangle in content coordinates; empty when the card has none.
  [[nodiscard]] QRect controlRect(int row, Control control) const;
  /// The section header's rectangle in content coordinates.
  [[nodiscard]] QRect headerRect(int section) const;
  /// The height of everything laid out, padding included.
  [[nodiscard]] int contentHeight() const { return contentHeight_; }
  [[nodiscard]] int currentRow() const { return current_; }
  void setCurrentRow(int row);
  /// The row and control under a point of the viewport.
  [[nodiscard]] std::pair<int, Control> hitTest(const QPoint& viewportPoint) const;
  /// The tooltip of a control ("Use in project", "Edit agent", "Chat with agent", "Delete agent").
  [[nodiscard]] static QString tooltipOf(Control control);

  [[nodiscard]] int accessibleItemCount() const override;
  [[nodiscard]] PaintedItem accessibleItem(int index) const override;
  void doAccessibleItemAction(int index, const QString& action) override;

 signals:
  void openRequested(int row);
  void useRequested(int row);
  void editRequested(int row);
  void chatRequested(int row);
  void deleteRequested(int row);

 protected:
  bool viewportEvent(QEvent* event) override;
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
  struct CardLayout {
    QRect rect;
    /// The wrapped lines, shaped once per width (painting only draws them).
    QList<QStaticText> labelLines;
    QList<QStaticText> descriptionLines;
    QRect use, edit, chat, remove;
    bool editable = false;
    bool isTemplate = false;
    bool hub = false;
  };

  void invalidate();
  void relayout();
  void trigger(int row, Control control);
  void ensureVisible(int row);
  void announceCurrent();
  [[nodiscard]] bool hasControl(int row, Control control) const;

  QPointer<AgentBoardModel> model_;
  int laidOutWidth_ = -1;
  int columns_ = 1;
  QList<CardLayout> cards_;
  QList<QRect> headers_;
  /// Rows of each section's columns, top to bottom.
  QList<QList<QList<int>>> columnRows_;
  int contentHeight_ = 0;

  int hoveredRow_ = -1;
  Control hoveredControl_ = Control::none;
  int pressedRow_ = -1;
  Control pressedControl_ = Control::none;
  int current_ = -1;
  bool keyboardFocus_ = false;
};

}  // namespace hv
