#include "theme/hv_style.h"

#include "platform/window_translucency.h"

#include "theme/app_theme.h"
#include "theme/keyboard_access.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusFrame>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>

#include <cmath>

namespace hv {

namespace {

bool isHorizontalTab(const QStyleOptionTab* tab) {
  return tab->shape == QTabBar::RoundedNorth || tab->shape == QTabBar::TriangularNorth ||
         tab->shape == QTabBar::RoundedSouth || tab->shape == QTabBar::TriangularSouth;
}

QFont tabFont(const QWidget* widget, bool selected) {
  QFont f = widget ? widget->font() : QApplication::font();
  f.setWeight(selected ? QFont::DemiBold : QFont::Medium);
  return f;
}

}  // namespace

HvStyle::HvStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {
  setObjectName(QStringLiteral("HvStyle"));
}

void HvStyle::installOn(QApplication& app) {
  if (qobject_cast<HvStyle*>(QApplication::style())) return;
  QApplication::setStyle(new HvStyle);
  Q_UNUSED(app);
}

int HvStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                       QStyleHintReturn* returnData) const {
  switch (hint) {
    case SH_ToolTip_WakeUpDelay:
      return AppTheme::themeFor(widget).tooltip.wakeUpDelayMs;
    case SH_DialogButtonBox_ButtonsHaveIcons:
    case SH_UnderlineShortcut:
      return 0;
    case SH_TabBar_Alignment:
      return Qt::AlignLeft;
    case SH_ItemView_ShowDecorationSelected:
      return 1;
    case SH_ComboBox_Popup:
      return 0;  // a plain list popup, drawn by the theme's list and menu rules
    case SH_FocusFrame_AboveWidget:
      return 1;  // the ring sits over neighbours rather than under the control
    case SH_FocusFrame_Mask:
      return 0;  // painted, not masked: a mask would cut the ring's rounded corners
    default:
      return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
}

int HvStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  switch (metric) {
    case PM_SmallIconSize:
    case PM_ButtonIconSize:
    case PM_ToolBarIconSize:
      return AppTheme::themeFor(widget).iconSize;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
      return 18;
    case PM_TabBarTabHSpace:
      return 28;
    case PM_TabBarTabVSpace:
      return 22;
    case PM_TabBarBaseOverlap:
    case PM_TabBarTabShiftHorizontal:
    case PM_TabBarTabShiftVertical:
    case PM_TabBarBaseHeight:
      return 0;
    case PM_TabBarTabOverlap:
      return 0;
    case PM_FocusFrameHMargin:
    case PM_FocusFrameVMargin: {
      const FocusRingLook& ring = focusRingFor(widget);
      return ring.gap + static_cast<int>(std::ceil(ring.width));
    }
    default:
      return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

QSize HvStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                const QWidget* widget) const {
  return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void HvStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
  const ThemeData& theme = AppTheme::themeFor(widget);
  const HvPalette& p = theme.palette;
  switch (element) {
    case PE_FrameFocusRect:
    case PE_FrameTabBarBase:
    case PE_FrameTabWidget:
      return;  // focus is shown by borders and overlays; tab bars have no divider
    case PE_IndicatorCheckBox: {
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing);
      const QRectF box = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
      const bool enabled = option->state & State_Enabled;
      const bool on = option->state & (State_On | State_NoChange);
      if (on) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(enabled ? p.primary : p.faint);
        painter->drawRoundedRect(box.adjusted(-0.75, -0.75, 0.75, 0.75), 4, 4);
        QPen tick(QColor(255, 255, 255), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(tick);
        painter->setBrush(Qt::NoBrush);
        const QRectF r = box;
        if (option->state & State_NoChange) {
          painter->drawLine(QPointF(r.left() + r.width() * 0.25, r.center().y()),
                            QPointF(r.right() - r.width() * 0.25, r.center().y()));
        } else {
          QPainterPath path;
          path.moveTo(r.left() + r.width() * 0.22, r.top() + r.height() * 0.52);
          path.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.72);
          path.lineTo(r.left() + r.width() * 0.78, r.top() + r.height() * 0.30);
          painter->drawPath(path);
        }
      } else {
        painter->setPen(QPen(enabled ? p.muted : p.faint, 1.5));
        painter->setBrush(option->state & State_MouseOver ? theme.hoverOverlay : QColor(Qt::transparent));
        painter->drawRoundedRect(box, 4, 4);
      }
      painter->restore();
      return;
    }
    case PE_IndicatorRadioButton: {
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing);
      const QRectF box = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
      const bool enabled = option->state & State_Enabled;
      const QColor accent = enabled ? p.primary : p.faint;
      if (option->state & State_On) {
        painter->setPen(QPen(accent, 1.8));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(box);
        painter->setPen(Qt::NoPen);
        painter->setBrush(accent);
        painter->drawEllipse(box.center(), box.width() * 0.26, box.height() * 0.26);
      } else {
        painter->setPen(QPen(enabled ? p.muted : p.faint, 1.5));
        painter->setBrush(option->state & State_MouseOver ? theme.hoverOverlay : QColor(Qt::transparent));
        painter->drawEllipse(box);
      }
      painter->restore();
      return;
    }
    default:
      QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
}

void HvStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                          const QWidget* widget) const {
  if (element == CE_FocusFrame) {
    // The keyboard focus ring (KeyboardAccess moves one QFocusFrame to the focused control).
    // The frame is the control's rectangle grown by the ring's gap and width; the control
    // may ask for its own corner radius with the "hvFocusRadius" property.
    const auto* frame = qobject_cast<const QFocusFrame*>(widget);
    const QWidget* target = frame ? frame->widget() : nullptr;
    const FocusRingLook& ring = focusRingFor(target ? target : widget);
    const QVariant own = target ? target->property("hvFocusRadius") : QVariant();
    const double margin = ring.gap + std::ceil(ring.width);
    const double radius = (own.isValid() ? own.toDouble() : ring.radius) + ring.gap + ring.width / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(ring.color, ring.width));
    painter->setBrush(Qt::NoBrush);
    const double inset = margin - ring.gap - ring.width / 2;
    painter->drawRoundedRect(QRectF(option->rect).adjusted(inset, inset, -inset, -inset), radius, radius);
    painter->restore();
    return;
  }
  const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
  if (tab && isHorizontalTab(tab) && (element == CE_TabBarTabShape || element == CE_TabBarTabLabel)) {
    const ThemeData& theme = AppTheme::themeFor(widget);
    const HvPalette& p = theme.palette;
    const bool selected = tab->state & State_Selected;
    if (element == CE_TabBarTabShape) {
      if ((tab->state & State_MouseOver) && !selected) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(withOpacity(p.onBg, 0.05));
        painter->drawRoundedRect(QRectF(tab->rect).adjusted(2, 4, -2, -4), 8, 8);
        painter->restore();
      }
      return;
    }
    // Label, then the underline under it, as wide as the text.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QFont font = tabFont(widget, selected);
    painter->setFont(font);
    const QColor color = !(tab->state & State_Enabled) ? p.faint : selected ? p.onBg : p.muted;
    painter->setPen(color);
    const QRect textRect = tab->rect;
    painter->drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, tab->text);
    if (selected) {
      const int width = QFontMetrics(font).horizontalAdvance(tab->text);
      const double thickness = 2.5;
      const QRectF line(textRect.center().x() - width / 2.0 + 0.5, textRect.bottom() + 1 - thickness, width, thickness);
      painter->setPen(Qt::NoPen);
      painter->setBrush(p.primary);
      painter->drawRoundedRect(line, 2, 2);
    }
    painter->restore();
    return;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void HvStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  // Style sheets cannot set letter spacing: give labels of a text role their role's spacing.
  // The sheet's font rule then sets family, size and weight and keeps this spacing.
  if (qobject_cast<QLabel*>(widget)) {
    const QString role = widget->property("hvText").toString();
    if (!role.isEmpty()) {
      for (int i = 0; i < kTextRoleCount; ++i) {
        if (textRoleName(static_cast<TextRole>(i)) != role) continue;
        const double spacing = AppTheme::themeFor(widget).textTheme[static_cast<TextRole>(i)].letterSpacing.value_or(0);
        QFont f = widget->font();
        if (f.letterSpacingType() != QFont::AbsoluteSpacing || f.letterSpacing() != spacing) {
          f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
          widget->setFont(f);
        }
        break;
      }
    }
  }
  // Popups are separate windows: without a translucent background their rounded
  // corners would show the square window behind them (and without a compositor a
  // translucent one shows black corners, so the square window is the lesser evil).
  if ((qobject_cast<QMenu*>(widget) || widget->inherits("QTipLabel")) && translucentWindowsAvailable()) {
    widget->setAttribute(Qt::WA_TranslucentBackground);
  }
}

}  // namespace hv
