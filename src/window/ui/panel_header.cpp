#include "window/ui/panel_header.h"

#include "theme/app_theme.h"

#include <QFrame>

#include <functional>

namespace hv {

namespace {

/// A frame filled with `color` of the theme shown now, again after every theme switch.
QFrame* filled(QWidget* parent, std::function<QColor(bool dark)> color) {
  auto* frame = new QFrame(parent);
  frame->setAutoFillBackground(true);
  auto paint = [frame, color = std::move(color)] {
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, color(AppTheme::isDark(frame)));
    frame->setPalette(palette);
  };
  paint();
  QObject::connect(AppTheme::notifier(), &ThemeNotifier::changed, frame, paint);
  return frame;
}

}  // namespace

QFrame* panelHeaderBar(QWidget* parent) {
  return filled(parent, [](bool dark) { return AppTheme::panelBg(dark); });
}

QFrame* panelHeaderDivider(QWidget* parent) {
  QFrame* line =
      filled(parent, [](bool dark) { return dark ? withOpacity(Qt::white, 0.07) : withOpacity(Qt::black, 0.08); });
  line->setFixedHeight(1);
  return line;
}

}  // namespace hv
