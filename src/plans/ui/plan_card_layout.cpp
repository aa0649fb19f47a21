#include "plans/ui/plan_card_layout.h"

#include "models/project_context_ref.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/wrapped_text.h"
#include "theme/app_theme.h"

#include <QFontMetrics>
#include <QHash>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

namespace hv {

namespace {

constexpr int kPlanCardLayoutPad = 12;
constexpr int kNumber = 22;
constexpr int kCheck = 16;
constexpr int kBadgeHeight = 18;
constexpr int kPlanCardLayoutGap = 6;
constexpr int kSection = 8;
constexpr int kPlanCardLayoutRadius = 12;
constexpr int kRow = 28;
constexpr int kDescriptionLines = 4;
/// Below this the title gets its own line and the badges go under it.
constexpr int kMinTitleWidth = 120;

int badgeWidth(const QString& label, const QFont& font) { return QFontMetrics(font).horizontalAdvance(label) + 12; }

QColor planCardLayoutWithAlpha(QColor c, qreal a) {
  c.setAlphaF(a);
  return c;
}

}  // namespace

QPixmap planGlyph(GlyphIcon icon, int size, const QColor& color) {
  // Drawing a glyph renders its SVG; the board paints the same few over and over.
  static QHash<quint64, QPixmap> cache;
  const quint64 key = (quint64(icon) << 48) | (quint64(size & 0xffff) << 32) | color.rgba();
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.insert(key, glyphPixmap(icon, size, color));
  return *it;
}

QColor planText(bool isDark) { return QColor::fromRgba(isDark ? 0xFFE2E4EA : 0xFF1E2128); }
QColor planDimText(bool isDark) { return QColor::fromRgba(isDark ? 0xFF9AA0AC : 0xFF636878); }
QColor proposalPurple() { return QColor::fromRgba(0xFF7B1FA2); }

QColor toneColor(plans::Tone tone, bool isDark) {
  switch (tone) {
    case plans::Tone::grey:
      return AppTheme::muted(isDark);
    case plans::Tone::blue:
      return AppTheme::info(isDark);
    case plans::Tone::green:
      return AppTheme::success(isDark);
    case plans::Tone::red:
      return AppTheme::danger(isDark);
    case plans::Tone::amber:
      return AppTheme::warning(isDark);
    case plans::Tone::proposal:
      return isDark ? proposalPurple().lighter(160) : proposalPurple();
    case plans::Tone::primary:
      return AppTheme::primary(isDark);
    case plans::Tone::teal:
      return QColor::fromRgba(isDark ? 0xFF4DB6AC : 0xFF00796B);
  }
  return AppTheme::muted(isDark);
}

PlanCardFonts PlanCardFonts::from(const QFont& base) {
  PlanCardFonts f;
  f.body = base;
  f.body.setPointSizeF(std::max(8.0, base.pointSizeF() * 0.95));
  f.title = base;
  f.title.setWeight(QFont::DemiBold);
  f.small = base;
  f.small.setPointSizeF(std::max(7.0, base.pointSizeF() * 0.82));
  f.smallBold = f.small;
  f.smallBold.setWeight(QFont::Bold);
  return f;
}

ExecutionBoxLayout layoutExecutionBox(const ProjectPlan& plan, QPoint at, int width, const PlanCardFonts& fonts) {
  ExecutionBoxLayout l;
  l.box = plans::executionBox(plan);
  if (l.box == plans::ExecutionBox::none) return l;
  const QFontMetrics smallFm(fonts.small);
  const bool twoLines = plans::opensMonitor(l.box);
  const int h = l.box == plans::ExecutionBox::ready ? 38 : twoLines ? 2 * smallFm.lineSpacing() + 16 : 30;
  l.rect = QRect(at, QSize(width, h));
  if (l.box == plans::ExecutionBox::ready) {
    const int bw = QFontMetrics(fonts.smallBold).horizontalAdvance(QStringLiteral("Ask code-agent")) + 34;
    l.executeButton = QRect(l.rect.right() - 6 - bw + 1, l.rect.top() + (h - 26) / 2, bw, 26);
  }
  return l;
}

_WsPlanCardLayout layoutPlanCard(const ProjectPlan& plan, int logCount, int width, const PlanCardFonts& fonts) {
  _WsPlanCardLayout l;
  l.width = width;
  const int inner = std::max(40, width - 2 * kPlanCardLayoutPad);
  const int right = kPlanCardLayoutPad + inner;
  const QFontMetrics titleFm(fonts.title);
  const QFontMetrics bodyFm(fonts.body);
  const QFontMetrics smallFm(fonts.small);

  // Header: number, check, title, badges.
  int y = kPlanCardLayoutPad;
  l.number = QRect(kPlanCardLayoutPad, y, kNumber, kNumber);
  int x = l.number.right() + 1 + kPlanCardLayoutGap;
  if (plan.status == QLatin1String("completed")) {
    l.check = QRect(x, y + (kNumber - kCheck) / 2, kCheck, kCheck);
    x = l.check.right() + 1 + kPlanCardLayoutGap;
  }
  l.priority = plans::priorityBadge(plan.priority);
  l.status = plans::statusBadge(plan.status);
  const int priorityW = l.priority ? badgeWidth(l.priority->label, fonts.small) : 0;
  const int statusW = badgeWidth(l.status.label, fonts.small);
  const int badgesW = statusW + (l.priority ? priorityW + 4 : 0);
  const bool badgesBeside = right - x - badgesW - kPlanCardLayoutGap >= kMinTitleWidth;
  const int titleW = badgesBeside ? right - x - badgesW - kPlanCardLayoutGap : right - x;
  l.titleLines = wrapTextLines(plan.title, fonts.title, titleW, 0);
  const int titleH = std::max<int>(1, l.titleLines.size()) * titleFm.lineSpacing();
  l.title = QRect(x, y + std::max(0, (kNumber - titleFm.lineSpacing()) / 2), titleW, titleH);
  int badgeTop = y + (kNumber - kBadgeHeight) / 2;
  int badgeX = right - badgesW;
  if (!badgesBeside) {
    badgeTop = l.title.bottom() + 1 + 4;
    badgeX = x;
  }
  if (l.priority) {
    l.priorityBadge = QRect(badgeX, badgeTop, priorityW, kBadgeHeight);
    badgeX += priorityW + 4;
  }
  l.statusBadge = QRect(badgeX, badgeTop, statusW, kBadgeHeight);
  y = std::max({l.number.bottom(), l.title.bottom(), l.statusBadge.bottom()}) + 1;

  // Description: at most four lines.
  if (plan.description && !plan.description->trimmed().isEmpty()) {
    y += kPlanCardLayoutGap;
    l.descriptionLines = wrapTextLines(*plan.description, fonts.body, inner, kDescriptionLines);
    l.description = QRect(kPlanCardLayoutPad, y, inner, int(l.descriptionLines.size()) * bodyFm.lineSpacing());
    y = l.description.bottom() + 1;
  }

  // Objectives: the first five, one line each.
  if (!plan.objectives.isEmpty()) {
    y += kPlanCardLayoutGap;
    l.objectivesTop = y;
    const int textW = inner - 14;
    for (int i = 0; i < std::min<int>(plans::kCardObjectives, plan.objectives.size()); ++i) {
      l.objectiveLines << bodyFm.elidedText(plan.objectives[i].simplified(), Qt::ElideRight, textW);
      y += bodyFm.lineSpacing() + 2;
    }
    l.more = plans::moreObjectivesText(plan);
    if (!l.more.isEmpty()) {
      l.moreRect = QRect(kPlanCardLayoutPad, y, inner, smallFm.lineSpacing());
      y = l.moreRect.bottom() + 1;
    }
  }
  l.openArea = QRect(0, 0, width, y + 4);

  // Execution section.
  const ExecutionBoxLayout section = layoutExecutionBox(plan, QPoint(kPlanCardLayoutPad, y + kSection), inner, fonts);
  l.box = section.box;
  if (l.box != plans::ExecutionBox::none) {
    l.boxRect = section.rect;
    l.executeButton = section.executeButton;
    y = l.boxRect.bottom() + 1;
  }

  // Footer, or the proposal's approve and reject row.
  y += kSection;
  l.proposal = plan.status == QLatin1String("ai-proposed");
  if (l.proposal) {
    l.proposalRow = QRect(kPlanCardLayoutPad, y, inner, kRow);
    const QFontMetrics bfm(fonts.smallBold);
    const int aw = bfm.horizontalAdvance(QStringLiteral("Approve")) + 32;
    const int rw = bfm.horizontalAdvance(QStringLiteral("Reject")) + 32;
    l.approveButton = QRect(right - aw, y + 1, aw, kRow - 2);
    l.rejectButton = QRect(l.approveButton.left() - 6 - rw, y + 1, rw, kRow - 2);
  } else {
    l.deleteButton = QRect(right - 24, y + 2, 24, 24);
    l.expandIcon = QRect(l.deleteButton.left() - 22, y + 6, 16, 16);
    int fx = kPlanCardLayoutPad;
    l.created = plans::createdText(plan);
    if (!l.created.isEmpty()) {
      l.createdRect = QRect(fx, y, smallFm.horizontalAdvance(l.created) + 2, kRow);
      fx = l.createdRect.right() + 1 + kPlanCardLayoutGap;
    }
    if (const auto chip = plans::logChipText(logCount)) {
      l.logChip = *chip;
      l.logChipRect = QRect(fx, y + 5, smallFm.horizontalAdvance(*chip) + 30, kRow - 10);
      if (l.logChipRect.right() >= l.expandIcon.left() - 4) {
        // Narrow card: the time gives way to the chip.
        l.createdRect = {};
        l.created.clear();
        l.logChipRect.moveLeft(kPlanCardLayoutPad);
      }
    }
    if (!l.createdRect.isEmpty() && l.createdRect.right() >= l.expandIcon.left() - 4)
      l.createdRect.setRight(l.expandIcon.left() - 6);
  }
  y += kRow;
  l.height = y + 10;
  return l;
}

CardControl _WsPlanCardLayout::controlAt(const QPoint& p) const {
  for (const CardControl c : {CardControl::execute, CardControl::reject, CardControl::approve, CardControl::remove,
                              CardControl::monitor, CardControl::open}) {
    if (rectOf(c).contains(p)) return c;
  }
  return CardControl::none;
}

QRect _WsPlanCardLayout::rectOf(CardControl control) const {
  switch (control) {
    case CardControl::none:
      return {};
    case CardControl::open:
      return openArea;
    case CardControl::execute:
      return executeButton;
    case CardControl::monitor:
      return plans::opensMonitor(box) ? boxRect : QRect();
    case CardControl::reject:
      return rejectButton;
    case CardControl::approve:
      return approveButton;
    case CardControl::remove:
      return deleteButton;
  }
  return {};
}

QList<CardControl> _WsPlanCardLayout::controls() const {
  QList<CardControl> out{CardControl::open};
  for (const CardControl c :
       {CardControl::execute, CardControl::monitor, CardControl::reject, CardControl::approve, CardControl::remove}) {
    if (!rectOf(c).isEmpty()) out << c;
  }
  return out;
}

// ---- Painting -----------------------------------------------------------------------------

void paintBoardMark(QPainter& p, BoardMark mark, const QRectF& b, const QColor& color) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const qreal w = b.width(), h = b.height();
  const QPointF o = b.topLeft();
  const auto at = [&](qreal fx, qreal fy) { return o + QPointF(fx * w, fy * h); };
  switch (mark) {
    case BoardMark::chevronDown:
      p.drawPolyline(QPolygonF{at(0.25, 0.38), at(0.5, 0.62), at(0.75, 0.38)});
      break;
    case BoardMark::chevronUp:
      p.drawPolyline(QPolygonF{at(0.25, 0.62), at(0.5, 0.38), at(0.75, 0.62)});
      break;
    case BoardMark::chevronRight:
      p.drawPolyline(QPolygonF{at(0.38, 0.25), at(0.62, 0.5), at(0.38, 0.75)});
      break;
    case BoardMark::flag:
      p.drawLine(at(0.25, 0.12), at(0.25, 0.9));
      p.drawPolygon(QPolygonF{at(0.25, 0.15), at(0.8, 0.3), at(0.25, 0.5)});
      break;
    case BoardMark::inbox: {
      p.drawRoundedRect(QRectF(at(0.15, 0.2), at(0.85, 0.82)), 1.5, 1.5);
      p.drawPolyline(
          QPolygonF{at(0.15, 0.55), at(0.38, 0.55), at(0.43, 0.65), at(0.57, 0.65), at(0.62, 0.55), at(0.85, 0.55)});
      break;
    }
    case BoardMark::trash:
      p.drawLine(at(0.2, 0.28), at(0.8, 0.28));
      p.drawLine(at(0.4, 0.18), at(0.6, 0.18));
      p.drawPolyline(QPolygonF{at(0.28, 0.28), at(0.33, 0.85), at(0.67, 0.85), at(0.72, 0.28)});
      break;
    case BoardMark::expand:
      p.drawPolyline(QPolygonF{at(0.55, 0.2), at(0.8, 0.2), at(0.8, 0.45)});
      p.drawPolyline(QPolygonF{at(0.45, 0.8), at(0.2, 0.8), at(0.2, 0.55)});
      break;
    case BoardMark::dot:
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawEllipse(b.center(), w * 0.18, w * 0.18);
      break;
  }
  p.restore();
}

void paintSpinner(QPainter& p, const QRectF& box, const QColor& color, int angle) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawArc(box.adjusted(2, 2, -2, -2), -angle * 16, 270 * 16);
  p.restore();
}

namespace {

void paintBadge(QPainter& p, const QRect& r, const plans::Badge& badge, const QFont& font, bool isDark, bool border) {
  const QColor c = toneColor(badge.tone, isDark);
  p.setPen(border ? QPen(planCardLayoutWithAlpha(c, 0.6), 1) : Qt::NoPen);
  p.setBrush(planCardLayoutWithAlpha(c, 0.15));
  p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
  p.setPen(c);
  p.setFont(font);
  p.drawText(r, Qt::AlignCenter, badge.label);
}

void paintFocus(QPainter& p, const QRect& r, bool isDark, int radius) {
  p.save();
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(AppTheme::primary(isDark), 2));
  p.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), radius, radius);
  p.restore();
}

void paintButton(QPainter& p, const QRect& r, const QString& label, const QFont& font, const QColor& color, bool filled,
                 bool hovered, std::optional<GlyphIcon> icon) {
  p.setPen(filled ? Qt::NoPen : QPen(color, 1));
  QColor fill = filled ? color : (hovered ? planCardLayoutWithAlpha(color, 0.1) : QColor(Qt::transparent));
  if (filled && hovered) fill = color.lighter(112);
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
  const QColor text = filled ? QColor(Qt::white) : color;
  const QFontMetrics fm(font);
  const int iconW = icon ? 14 : 0;
  const int total = iconW + (icon ? 4 : 0) + fm.horizontalAdvance(label);
  int x = r.left() + (r.width() - total) / 2;
  if (icon) {
    p.drawPixmap(QRect(x, r.center().y() - 6, 13, 13), planGlyph(*icon, 13, text));
    x += iconW + 4;
  }
  p.setPen(text);
  p.setFont(font);
  p.drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
}

}  // namespace

void paintExecutionBox(QPainter& p, const ExecutionBoxLayout& l, const PlanCardFonts& fonts,
                       const ExecutionBoxPaint& look) {
  if (l.box == plans::ExecutionBox::none) return;
  const bool dark = look.isDark;
  const QColor primary = AppTheme::primary(dark);
  const QColor dim = planDimText(dark);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  using plans::ExecutionBox;
  QColor tint = AppTheme::muted(dark);
  if (l.box == ExecutionBox::starting || l.box == ExecutionBox::inProgress) tint = AppTheme::warning(dark);
  if (l.box == ExecutionBox::completed) tint = AppTheme::success(dark);
  if (l.box == ExecutionBox::failed) tint = AppTheme::danger(dark);
  const bool neutral = l.box == ExecutionBox::ready || l.box == ExecutionBox::linked;
  p.setPen(QPen(planCardLayoutWithAlpha(tint, 0.35), 1));
  p.setBrush(planCardLayoutWithAlpha(tint, neutral ? 0.07 : 0.12));
  if (look.hovered == CardControl::monitor) p.setBrush(planCardLayoutWithAlpha(tint, 0.2));
  p.drawRoundedRect(QRectF(l.rect).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  QRect textArea = l.rect.adjusted(10, 0, -10, 0);
  int lead = textArea.left();
  if (l.box == ExecutionBox::starting || l.box == ExecutionBox::inProgress) {
    paintBoardMark(p, BoardMark::dot, QRectF(lead - 5, l.rect.center().y() - 13, 26, 26),
                   planCardLayoutWithAlpha(tint, look.pulse));
    lead += 16;
  } else if (l.box == ExecutionBox::completed || l.box == ExecutionBox::failed || l.box == ExecutionBox::linked) {
    const GlyphIcon icon = l.box == ExecutionBox::failed   ? GlyphIcon::ErrorOutline
                           : l.box == ExecutionBox::linked ? GlyphIcon::Info
                                                           : GlyphIcon::CheckCircle;
    p.drawPixmap(QRect(lead, l.rect.center().y() - 8, 16, 16), planGlyph(icon, 16, tint));
    lead += 22;
  }
  textArea.setLeft(lead);
  const QString title = plans::executionTitle(l.box);
  if (l.box == ExecutionBox::ready) {
    textArea.setRight(l.executeButton.left() - 6);
    p.setFont(fonts.small);
    p.setPen(AppTheme::muted(dark));
    p.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(fonts.small).elidedText(title, Qt::ElideRight, textArea.width()));
    if (look.sending) {
      paintSpinner(p, QRectF(l.executeButton.center().x() - 9, l.executeButton.center().y() - 9, 18, 18), primary,
                   look.spinnerAngle);
    } else {
      paintButton(p, l.executeButton, QStringLiteral("Ask code-agent"), fonts.smallBold, primary, true,
                  look.hovered == CardControl::execute, GlyphIcon::Send);
    }
    if (look.focused == CardControl::execute) paintFocus(p, l.executeButton.adjusted(-2, -2, 2, 2), dark, 8);
  } else if (l.box == ExecutionBox::starting) {
    p.setFont(fonts.small);
    p.setPen(tint);
    p.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(fonts.small).elidedText(title, Qt::ElideRight, textArea.width()));
  } else {
    textArea.setRight(textArea.right() - 16);
    const int line = QFontMetrics(fonts.small).lineSpacing();
    const QRect first(textArea.left(), l.rect.top() + 8, textArea.width(), line);
    p.setFont(fonts.smallBold);
    p.setPen(neutral ? planText(dark) : tint);
    p.drawText(first, Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setFont(fonts.small);
    p.setPen(neutral ? dim : tint);
    p.drawText(first.translated(0, line), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(fonts.small)
                   .elidedText(QStringLiteral("Tap to open Task Monitor →"), Qt::ElideRight, textArea.width()));
    paintBoardMark(p, BoardMark::chevronRight, QRectF(l.rect.right() - 22, l.rect.center().y() - 7, 14, 14),
                   neutral ? dim : tint);
    if (look.focused == CardControl::monitor) paintFocus(p, l.rect, dark, 8);
  }
  p.restore();
}

void paintPlanCard(QPainter& p, QPoint at, const ProjectPlan& plan, const _WsPlanCardLayout& l,
                   const PlanCardFonts& fonts, const PlanCardPaint& look) {
  const bool dark = look.isDark;
  p.save();
  p.translate(at);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  if (look.dragging) p.setOpacity(0.4);
  const QRectF frame(0.5, 0.5, l.width - 1, l.height - 1);

  // Shadow, fill and border.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, dark ? 70 : 22));
  p.drawRoundedRect(frame.translated(0, 2), kPlanCardLayoutRadius, kPlanCardLayoutRadius);
  const bool completed = plan.status == QLatin1String("completed");
  QColor border = AppTheme::noteBorderColor(plan.projectPlanId, dark);
  qreal borderWidth = 1;
  if (completed) {
    border = AppTheme::success(dark);
    borderWidth = 1.6;
  } else if (l.proposal) {
    border = proposalPurple();
    borderWidth = 1.6;
  }
  p.setBrush(AppTheme::noteCardColor(plan.projectPlanId, dark));
  p.setPen(QPen(border, borderWidth));
  p.drawRoundedRect(frame, kPlanCardLayoutRadius, kPlanCardLayoutRadius);
  if (look.hovered == CardControl::open) {
    p.setPen(Qt::NoPen);
    p.setBrush(planCardLayoutWithAlpha(planText(dark), 0.04));
    p.drawRoundedRect(frame, kPlanCardLayoutRadius, kPlanCardLayoutRadius);
  }

  const QColor text = planText(dark);
  const QColor dim = planDimText(dark);

  // Header.
  const QColor primary = AppTheme::primary(dark);
  p.setPen(Qt::NoPen);
  p.setBrush(planCardLayoutWithAlpha(primary, 0.18));
  p.drawEllipse(l.number);
  p.setPen(primary);
  p.setFont(fonts.smallBold);
  p.drawText(l.number, Qt::AlignCenter, QString::number(look.number));
  if (!l.check.isEmpty()) p.drawPixmap(l.check, planGlyph(GlyphIcon::CheckCircle, kCheck, AppTheme::success(dark)));
  p.setFont(fonts.title);
  p.setPen(plan.status == QLatin1String("archived") ? dim : text);
  const int titleLine = QFontMetrics(fonts.title).lineSpacing();
  for (int i = 0; i < l.titleLines.size(); ++i)
    p.drawText(QRect(l.title.left(), l.title.top() + i * titleLine, l.title.width(), titleLine),
               Qt::AlignLeft | Qt::AlignVCenter, l.titleLines[i]);
  if (l.priority) paintBadge(p, l.priorityBadge, *l.priority, fonts.small, dark, true);
  paintBadge(p, l.statusBadge, l.status, fonts.small, dark, false);

  // Description and objectives.
  const int bodyLine = QFontMetrics(fonts.body).lineSpacing();
  p.setFont(fonts.body);
  p.setPen(dim);
  for (int i = 0; i < l.descriptionLines.size(); ++i)
    p.drawText(QRect(l.description.left(), l.description.top() + i * bodyLine, l.description.width(), bodyLine),
               Qt::AlignLeft | Qt::AlignVCenter, l.descriptionLines[i]);
  for (int i = 0; i < l.objectiveLines.size(); ++i) {
    const QRect row(kPlanCardLayoutPad, l.objectivesTop + i * (bodyLine + 2), l.width - 2 * kPlanCardLayoutPad,
                    bodyLine);
    QFont f = fonts.body;
    if (completed) {
      p.drawPixmap(QRect(row.left(), row.center().y() - 5, 10, 10),
                   planGlyph(GlyphIcon::Check, 10, AppTheme::success(dark)));
      f.setStrikeOut(true);
      p.setPen(dim);
    } else {
      paintBoardMark(p, BoardMark::dot, QRectF(row.left(), row.center().y() - 5, 10, 10), dim);
      p.setPen(text);
    }
    p.setFont(f);
    p.drawText(row.adjusted(14, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, l.objectiveLines[i]);
  }
  if (!l.more.isEmpty()) {
    p.setFont(fonts.small);
    p.setPen(dim);
    p.drawText(l.moreRect, Qt::AlignLeft | Qt::AlignVCenter, l.more);
  }
  if (look.focused == CardControl::open) paintFocus(p, QRect(0, 0, l.width, l.height), dark, kPlanCardLayoutRadius);

  // Execution section.
  paintExecutionBox(p, ExecutionBoxLayout{l.box, l.boxRect, l.executeButton}, fonts,
                    ExecutionBoxPaint{.isDark = dark,
                                      .hovered = look.hovered,
                                      .focused = look.focused,
                                      .sending = look.sending,
                                      .spinnerAngle = look.spinnerAngle,
                                      .pulse = look.pulse});

  // Proposal row or footer.
  if (l.proposal) {
    const QColor purple = toneColor(plans::Tone::proposal, dark);
    if (look.busy) {
      paintSpinner(p, QRectF(l.proposalRow.center().x() - 9, l.proposalRow.center().y() - 9, 18, 18), purple,
                   look.spinnerAngle);
    } else {
      p.drawPixmap(QRect(l.proposalRow.left(), l.proposalRow.center().y() - 7, 14, 14),
                   planGlyph(GlyphIcon::Sparkle, 14, purple));
      p.setFont(fonts.smallBold);
      p.setPen(purple);
      // The label takes what the two buttons leave, cut short on a narrow card.
      const QRect label(l.proposalRow.left() + 18, l.proposalRow.top(),
                        std::max(0, l.rejectButton.left() - 6 - (l.proposalRow.left() + 18)), l.proposalRow.height());
      p.drawText(
          label, Qt::AlignLeft | Qt::AlignVCenter,
          QFontMetrics(fonts.smallBold).elidedText(QStringLiteral("AI Proposal"), Qt::ElideRight, label.width()));
      paintButton(p, l.rejectButton, QStringLiteral("Reject"), fonts.smallBold, AppTheme::danger(dark), false,
                  look.hovered == CardControl::reject, GlyphIcon::Close);
      paintButton(p, l.approveButton, QStringLiteral("Approve"), fonts.smallBold, AppTheme::success(dark), true,
                  look.hovered == CardControl::approve, GlyphIcon::Check);
      if (look.focused == CardControl::reject) paintFocus(p, l.rejectButton.adjusted(-2, -2, 2, 2), dark, 8);
      if (look.focused == CardControl::approve) paintFocus(p, l.approveButton.adjusted(-2, -2, 2, 2), dark, 8);
    }
  } else {
    p.setFont(fonts.small);
    p.setPen(dim);
    if (!l.created.isEmpty())
      p.drawText(l.createdRect, Qt::AlignLeft | Qt::AlignVCenter,
                 QFontMetrics(fonts.small).elidedText(l.created, Qt::ElideRight, l.createdRect.width()));
    if (!l.logChip.isEmpty()) {
      const QColor teal = toneColor(plans::Tone::teal, dark);
      p.setPen(Qt::NoPen);
      p.setBrush(planCardLayoutWithAlpha(teal, 0.14));
      p.drawRoundedRect(QRectF(l.logChipRect), 8, 8);
      p.drawPixmap(QRect(l.logChipRect.left() + 6, l.logChipRect.center().y() - 6, 12, 12),
                   planGlyph(GlyphIcon::Receipt, 12, teal));
      p.setPen(teal);
      p.drawText(l.logChipRect.adjusted(22, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, l.logChip);
    }
    paintBoardMark(p, BoardMark::expand, QRectF(l.expandIcon), dim);
    if (look.hovered == CardControl::remove) {
      p.setPen(Qt::NoPen);
      p.setBrush(planCardLayoutWithAlpha(AppTheme::danger(dark), 0.12));
      p.drawEllipse(l.deleteButton);
    }
    paintBoardMark(p, BoardMark::trash, QRectF(l.deleteButton).adjusted(5, 5, -5, -5),
                   look.hovered == CardControl::remove ? AppTheme::danger(dark) : dim);
    if (look.focused == CardControl::remove) paintFocus(p, l.deleteButton, dark, 12);
  }
  p.restore();
}

QMimeData* planDragData(const ProjectPlan& plan) {
  auto* data = new QMimeData;
  setContextRefPayload(*data, ProjectContextRef{QStringLiteral("PLAN"), plan.projectPlanId, plan.title});
  return data;
}

QPixmap planDragPill(const QString& title, bool isDark, const QFont& font, qreal dpr) {
  const QString text = plans::dragTitle(title);
  const QFontMetrics fm(font);
  const QSize size(fm.horizontalAdvance(text) + 44, fm.height() + 16);
  QPixmap pix(size * dpr);
  pix.setDevicePixelRatio(dpr);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(1, 1, size.width() - 2, size.height() - 4);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 50));
  p.drawRoundedRect(r.translated(0, 2), r.height() / 2, r.height() / 2);
  p.setBrush(AppTheme::cardBg(isDark));
  p.setPen(QPen(AppTheme::primary(isDark), 1));
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  p.drawPixmap(QRect(12, int(r.center().y()) - 7, 14, 14), planGlyph(GlyphIcon::Map, 14, AppTheme::primary(isDark)));
  p.setPen(AppTheme::onBg(isDark));
  p.setFont(font);
  p.drawText(r.adjusted(32, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
  return pix;
}

}  // namespace hv
