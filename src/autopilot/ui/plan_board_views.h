#pragma once

#include "autopilot/autopilot_canvas_models.h"
#include "autopilot/ui/plan_board_rules.h"
#include "core/json.h"
#include "theme/painted_items_accessible.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace hv {

/// Lines of `text` broken to `width` (unlike wrapTextLines, its line breaks start new lines) in `font` (line breaks
/// kept); with `maxLines` above 0, at most that many, the last cut with an ellipsis when text was left over.
[[nodiscard]] QStringList boardTextLines(const QString& text, const QFont& font, int width, int maxLines = 0);

/// The plan cards of one board column as one painted widget. A card's layout is kept per
/// width and per plan record, so a refresh that changes one plan lays out only that
/// card. A tap on a title or "Details" drills into the plan; Up and Down move through the
/// cards, Left and Right through a card's buttons, Return and Space press one.
class PlanColumnView : public QWidget, public PaintedItemsSource {
  Q_OBJECT
 public:
  PlanColumnView(PlanColumn column, bool isDark, QWidget* parent = nullptr);

  void setPlans(const QList<Json>& plans);
  [[nodiscard]] int count() const { return int(cards_.size()); }
  [[nodiscard]] const Json& plan(int index) const { return cards_[index].plan; }
  /// The labels of a card's buttons: "Details", "Coder log" and, when offered, "Redo plan".
  [[nodiscard]] QStringList buttons(int index) const;
  [[nodiscard]] QRect cardRect(int index) const;
  [[nodiscard]] QRect titleRect(int index) const;
  [[nodiscard]] QRect buttonRect(int index, int button) const;
  [[nodiscard]] QList<CanvasChip> chips(int index) const { return cards_[index].chips; }
  [[nodiscard]] QStringList failureLines(int index) const { return layouts_[index].failureLines; }
  /// How many card layouts were made since the widget was created (a measure for tests).
  [[nodiscard]] int layoutsMade() const { return layoutsMade_; }
  /// Presses button `button` of card `index` (as a tap would).
  void press(int index, int button);

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return {120, contentHeight_}; }

  // PaintedItemsSource
  [[nodiscard]] int accessibleItemCount() const override { return count(); }
  [[nodiscard]] PaintedItem accessibleItem(int index) const override;
  void doAccessibleItemAction(int index, const QString& action) override;

 signals:
  void drill(const hv::Json& plan);
  void openLog(const hv::Json& plan);
  void redo(const hv::Json& plan);
  /// The keyboard's card moved to `rect` (the column scrolls it into view).
  void currentMoved(const QRect& rect);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  struct Card {
    Json plan;
    QString title;
    QList<CanvasChip> chips;
    QString failure;
    bool canRedo = false;
  };
  /// Rects are relative to the card's top-left corner.
  struct Layout {
    int width = -1;
    int height = 0;
    QStringList titleLines;
    QRect titleRect;
    QList<QRect> chipRects;
    int failureTop = -1;
    QStringList failureLines;
    QList<QRect> buttonRects;
  };
  [[nodiscard]] static QStringList buttonLabels(bool canRedo);
  [[nodiscard]] Layout layoutCard(const Card& card, int width);
  void relayout();
  [[nodiscard]] QFont titleFont() const;
  [[nodiscard]] QFont smallFont() const;
  void paintCard(QPainter& p, int index) const;
  void moveCurrent(int index, int button);
  [[nodiscard]] int cardAt(const QPoint& pos) const;

  PlanColumn column_;
  bool isDark_;
  QList<Card> cards_;
  QList<Layout> layouts_;
  QList<int> tops_;
  /// The last layout of each plan record (by id), reused while the record and the width
  /// stay the same.
  QHash<QString, std::pair<Json, Layout>> cache_;
  int contentHeight_ = 0;
  int laidOutWidth_ = -1;
  int current_ = 0;
  int currentButton_ = 0;
  int pressedCard_ = -1;
  int layoutsMade_ = 0;
};

/// The execution attempts of a plan's log as one painted widget: a box per attempt,
/// newest on top, with its title, outcome and meta line and one row per logged step.
/// Rows are laid out once per width and painted only where exposed, so a log of hundreds
/// of entries opens at once. Up and Down (or a tap) pick a row; Ctrl+C copies its text.
class PlanAttemptsView : public QWidget, public PaintedItemsSource {
  Q_OBJECT
 public:
  PlanAttemptsView(bool isDark, QWidget* parent = nullptr);

  /// The attempts in log order and the run (for "running").
  void setAttempts(QList<PlanAttempt> attempts, const RunState& run);
  /// The boxes as shown, newest first.
  [[nodiscard]] int boxCount() const { return int(boxes_.size()); }
  [[nodiscard]] QString boxTitle(int box) const { return boxes_[box].title; }
  [[nodiscard]] CanvasChip boxOutcome(int box) const { return boxes_[box].outcome; }
  [[nodiscard]] QString boxMeta(int box) const { return boxes_[box].meta; }
  [[nodiscard]] int rowCount() const { return int(rows_.size()); }
  [[nodiscard]] QString rowText(int row) const { return rows_[row].text; }
  [[nodiscard]] CanvasChip rowKind(int row) const { return rows_[row].kind; }
  [[nodiscard]] int currentRow() const { return current_; }

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return {200, contentHeight_}; }

  [[nodiscard]] int accessibleItemCount() const override { return rowCount(); }
  [[nodiscard]] PaintedItem accessibleItem(int index) const override;
  void doAccessibleItemAction(int index, const QString& action) override;

 signals:
  void currentMoved(const QRect& rect);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  struct Box {
    QString title;
    CanvasChip outcome;
    QString meta;
    int firstRow = 0;
    int rowCount = 0;
    QRect rect;
  };
  struct Row {
    QString clock;
    CanvasChip kind;
    QString text;
    bool failed = false;
    QStringList lines;
    QRect rect;
  };
  void relayout();
  [[nodiscard]] QFont smallFont() const;
  [[nodiscard]] int rowAt(const QPoint& pos) const;
  void copyCurrent() const;

  bool isDark_;
  QList<Box> boxes_;
  QList<Row> rows_;
  int laidOutWidth_ = -1;
  int contentHeight_ = 0;
  int current_ = -1;
};

}  // namespace hv
