#include "window/ui/panel_header.h"

#include "theme/app_theme.h"

#include <QFrame>

namespace hv {

namespace {

QFrame* filled(QWidget* parent, const QColor& color) {
  auto* frame = new QFrame(parent);
  frame->setAutoFillBackground(true);
  QPalette palette = frame->palette();
  palette.setColor(QPalette::Window, color);
  frame->setPalette(palette);
  return frame;
}

}  // namespace

QFrame* panelHeaderBar(QWidget* parent) { return filled(parent, AppTheme::panelBg(AppTheme::isDark(parent))); }

QFrame* panelHeaderDivider(QWidget* parent) {
  const bool dark = AppTheme::isDark(parent);
  QFrame* line = filled(parent, dark ? withOpacity(Qt::white, 0.07) : withOpacity(Qt::black, 0.08));
  line->setFixedHeight(1);
  return line;
}

}  // namespace hv
