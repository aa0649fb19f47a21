#pragma once

#include "theme/app_theme.h"

#include <QPainter>
#include <QWidget>

namespace hv {

/// A fixed-height strip of the file panels (headers and bars) on the panel colour, with a
/// thin line along its top or bottom edge.
class PanelStrip : public QWidget {
 public:
  enum class Line { Top, Bottom };
  PanelStrip(int height, Line line, QWidget* parent) : QWidget(parent), line_(line) { setFixedHeight(height); }
  bool isDark = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::panelBg(isDark));
    painter.setPen(QPen(AppTheme::border(isDark), 0.5));
    const qreal y = line_ == Line::Top ? 0.25 : height() - 0.25;
    painter.drawLine(QPointF(0, y), QPointF(width(), y));
  }

 private:
  Line line_;
};

}  // namespace hv
