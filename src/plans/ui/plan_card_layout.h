#pragma once

#include "models/project_models.h"
#include "plans/plans_board.h"
#include "shared/ui/glyph_icons.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QStringList>

class QMimeData;
class QPainter;

namespace hv {

/// The controls of a plan card that answer a press.
enum class CardControl { none, open, execute, monitor, reject, approve, remove };

/// Where everything of one plan card goes, at one width. Built once per plan version and
/// width (text wrapped and cut there), so painting only draws.
struct _WsPlanCardLayout {
  int width = 0;
  int height = 0;
  QRect number;
  QRect check;  ///< empty unless completed
  QStringList titleLines;
  QRect title;
  std::optional<plans::Badge> priority;
  QRect priorityBadge;
  plans::Badge status;
  QRect statusBadge;
  QStringList descriptionLines;
  QRect description;
  QStringList objectiveLines;
  int objectivesTop = 0;
  QString more;
  QRect moreRect;
  /// The header, description and objectives: a press opens the plan.
  QRect openArea;
  plans::ExecutionBox box = plans::ExecutionBox::none;
  QRect boxRect;
  QRect executeButton;
  bool proposal = false;
  QRect proposalRow;
  QRect rejectButton;
  QRect approveButton;
  QString created;
  QRect createdRect;
  QString logChip;
  QRect logChipRect;
  QRect expandIcon;
  QRect deleteButton;

  /// The control under a point of the card (card coordinates).
  [[nodiscard]] CardControl controlAt(const QPoint& p) const;
  /// The rectangle of a control; empty when the card has none.
  [[nodiscard]] QRect rectOf(CardControl control) const;
  /// The card's controls in reading order.
  [[nodiscard]] QList<CardControl> controls() const;
};

/// The fonts a card is laid out and painted with.
struct PlanCardFonts {
  QFont body;
  QFont title;
  QFont small;
  QFont smallBold;

  [[nodiscard]] static PlanCardFonts from(const QFont& base);
};

/// Lays out the card of `plan` at `width`.
[[nodiscard]] _WsPlanCardLayout layoutPlanCard(const ProjectPlan& plan, int logCount, int width,
                                               const PlanCardFonts& fonts);

/// How a card is to look now.
struct PlanCardPaint {
  bool isDark = false;
  int number = 0;
  CardControl hovered = CardControl::none;
  /// The control with the keyboard focus ring, none when the card has no focus.
  CardControl focused = CardControl::none;
  /// "Ask code-agent" waits for its send; approve or reject is in flight.
  bool sending = false;
  bool busy = false;
  /// The spinners' angle in degrees.
  int spinnerAngle = 0;
  /// The opacity of the pulsing dot of a run that is starting or in progress (0.3 … 1).
  qreal pulse = 1.0;
  /// The card is being dragged: drawn at 40 %.
  bool dragging = false;
};

/// Whether the card's execution box carries a pulsing dot.
[[nodiscard]] inline bool pulses(const _WsPlanCardLayout& layout) {
  return layout.box == plans::ExecutionBox::starting || layout.box == plans::ExecutionBox::inProgress;
}

/// Paints the card at `at` (its top-left corner) with the layout made for it.
void paintPlanCard(QPainter& painter, QPoint at, const ProjectPlan& plan, const _WsPlanCardLayout& layout,
                   const PlanCardFonts& fonts, const PlanCardPaint& look);

/// The execution section of a plan (the card's, and the viewer's at its own width): which
/// box it shows and where the box and its "Ask code-agent" button go.
struct ExecutionBoxLayout {
  plans::ExecutionBox box = plans::ExecutionBox::none;
  QRect rect;
  QRect executeButton;  ///< empty unless the box is `ready`
};
/// Lays out the section of `plan` with its top-left corner at `at`; no box for plans
/// without one.
[[nodiscard]] ExecutionBoxLayout layoutExecutionBox(const ProjectPlan& plan, QPoint at, int width,
                                                    const PlanCardFonts& fonts);

/// How the execution section is to look now.
struct ExecutionBoxPaint {
  bool isDark = false;
  /// `execute` or `monitor` when hovered or focused; anything else is none.
  CardControl hovered = CardControl::none;
  CardControl focused = CardControl::none;
  bool sending = false;
  int spinnerAngle = 0;
  qreal pulse = 1.0;
};
void paintExecutionBox(QPainter& painter, const ExecutionBoxLayout& layout, const PlanCardFonts& fonts,
                       const ExecutionBoxPaint& look);

/// A glyph as glyphPixmap draws it, kept once drawn.
[[nodiscard]] QPixmap planGlyph(GlyphIcon icon, int size, const QColor& color);

/// The colours the card and the viewer share.
[[nodiscard]] QColor planText(bool isDark);
[[nodiscard]] QColor planDimText(bool isDark);
/// 0xFF7B1FA2, the purple of AI proposals.
[[nodiscard]] QColor proposalPurple();
/// The colour of a tone of the board in a palette.
[[nodiscard]] QColor toneColor(plans::Tone tone, bool isDark);

/// The drag's data: a "PLAN" context reference with the plan's id and title.
[[nodiscard]] QMimeData* planDragData(const ProjectPlan& plan);
/// The drag image: a raised pill with a map icon and the title cut at 40 characters.
[[nodiscard]] QPixmap planDragPill(const QString& title, bool isDark, const QFont& font, qreal dpr);

/// Small vector marks the board draws where the glyph set has none.
enum class BoardMark { chevronDown, chevronUp, chevronRight, flag, inbox, trash, expand, dot };
void paintBoardMark(QPainter& painter, BoardMark mark, const QRectF& box, const QColor& color);
/// A spinner arc in `box`.
void paintSpinner(QPainter& painter, const QRectF& box, const QColor& color, int angle);

}  // namespace hv
