#pragma once

#include "plans/plans_board.h"
#include "plans/ui/plan_card_layout.h"
#include "theme/painted_items_accessible.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class QTimer;

namespace hv {

/// The plans board: section captions, milestone headers, masonries of plan cards and the
/// collapsible dead-plans sections, painted on one surface (never a widget per card).
/// Each card's layout is cached per plan version and width, so a refresh that changes one
/// plan lays out that card only. The card controls are hit-tested: hover, press, Tab and
/// the arrows move a focus ring over them; Return and Space press the focused one. A card
/// can be dragged onto the chat as a "PLAN" context reference. Screen readers see each
/// card as an item of the board, named by its number, title and status, with the card's
/// controls as actions.
class PlanBoardView : public QAbstractScrollArea, public PaintedItemsSource {
  Q_OBJECT
 public:
  static constexpr int kMargin = 12;
  static constexpr int kGap = 12;

  explicit PlanBoardView(QWidget* parent = nullptr);

  /// The board's blocks and how many logs name each plan.
  void setBlocks(QList<plans::BoardBlock> blocks, QHash<QString, int> logCounts);
  /// Plans whose "Ask code-agent" waits for its send, and proposals whose approve or
  /// reject is in flight: both draw a spinner and ignore presses.
  void setSending(QSet<QString> planIds);
  void setBusy(QSet<QString> planIds);

  /// One card as placed (content coordinates, before scrolling).
  struct PlacedCard {
    QString planId;
    int number = 0;
    int column = 0;
    QRect rect;
  };
  [[nodiscard]] QList<PlacedCard> placedCards() const;
  [[nodiscard]] int columns() const { return columns_; }
  /// A control of a plan's card in viewport coordinates; empty when the card has none.
  [[nodiscard]] QRect controlRect(const QString& planId, CardControl control) const;
  /// The summary row of a dead-plans section in viewport coordinates.
  [[nodiscard]] QRect deadToggleRect(const QString& key) const;
  [[nodiscard]] bool isDeadExpanded(const QString& key) const { return expandedDead_.contains(key); }
  /// The text of every caption, header and dead row on the board, top to bottom.
  [[nodiscard]] QStringList captions() const;
  /// How many card layouts were computed so far (a refresh recomputes changed cards only).
  [[nodiscard]] int cardLayoutsBuilt() const { return layoutsBuilt_; }
  /// The focused control's description, as screen readers hear it.
  [[nodiscard]] QString focusedText() const;
  [[nodiscard]] int contentHeight() const { return contentHeight_; }
  /// True while a pulse or a spinner animates the board; never while it is hidden.
  [[nodiscard]] bool isAnimating() const;

  /// Presses a control as a click would (for keyboard use and tests).
  void press(const QString& planId, CardControl control);

  [[nodiscard]] int accessibleItemCount() const override;
  [[nodiscard]] PaintedItem accessibleItem(int index) const override;
  void doAccessibleItemAction(int index, const QString& action) override;

 signals:
  void openRequested(const QString& planId);
  void executeRequested(const QString& planId);
  void monitorRequested(const QString& planId);
  void approveRequested(const QString& planId);
  void rejectRequested(const QString& planId);
  void deleteRequested(const QString& planId);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  enum class ItemKind { label, milestone, card, deadSummary, deadRow };
  struct Item {
    ItemKind kind = ItemKind::card;
    int block = 0;
    int index = 0;  ///< card or dead-row index within the block
    QRect rect;     ///< content coordinates
  };
  struct Target {
    int item = 0;
    CardControl control = CardControl::none;  ///< none: a dead section's toggle
  };
  struct CachedCard {
    ProjectPlan plan;
    int logCount = 0;
    _WsPlanCardLayout layout;
    /// The card as last painted at rest, and what it was painted for (number, palette).
    QPixmap picture;
    quint64 pictureKey = 0;
  };

  void relayout();
  [[nodiscard]] const _WsPlanCardLayout& cardLayout(const ProjectPlan& plan, int width);
  void paintCard(QPainter& painter, const ProjectPlan& plan, QPoint at, const PlanCardPaint& look);
  [[nodiscard]] const ProjectPlan& planOf(const Item& item) const;
  [[nodiscard]] std::optional<Target> targetAt(const QPoint& viewportPoint) const;
  [[nodiscard]] QRect targetRect(const Target& t) const;
  [[nodiscard]] int itemOfCard(const QString& planId) const;
  /// The item of the `index`-th card on the board; -1 when there is none.
  [[nodiscard]] int itemOfAccessibleCard(int index) const;
  void activate(const Target& t);
  void setFocusTarget(int index);
  void ensureVisible(const QRect& contentRect);
  void syncSpinner();
  void startDrag(const Item& item);
  [[nodiscard]] bool isDark() const;

  QList<plans::BoardBlock> blocks_;
  QHash<QString, int> logCounts_;
  QSet<QString> sending_;
  QSet<QString> busy_;
  QSet<QString> expandedDead_;
  PlanCardFonts fonts_;

  QHash<QString, CachedCard> cache_;
  int pictures_ = 0;
  int layoutsBuilt_ = 0;
  int laidOutWidth_ = -1;
  int columns_ = 1;
  int contentHeight_ = 0;
  QList<Item> items_;
  QList<Target> targets_;

  std::optional<Target> hovered_;
  std::optional<Target> pressed_;
  QPoint pressPos_;
  int focus_ = -1;
  bool keyboardFocus_ = false;
  QString dragging_;
  QTimer* spinner_;
  /// Breathes the dots of running plans; runs while the board has one and is shown.
  QTimer* pulse_;
  /// What the board would animate if shown: the timers run only while it is visible
  /// (a hidden tab would otherwise wake the app every 60 ms).
  bool wantsSpinner_ = false;
  bool wantsPulse_ = false;
  void syncTimers();
  qint64 pulseStart_ = 0;
  [[nodiscard]] qreal pulseOpacity() const;
  int spinnerAngle_ = 0;
};

}  // namespace hv
