#pragma once

#include "shared/ui/glyph_icons.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace hv {

/// A page whose content (added by `fill`) sits centred between two stretches: the empty,
/// error and waiting views of the project screens.
inline QWidget* centredPage(QWidget* parent, const std::function<void(QVBoxLayout*)>& fill) {
  auto* page = new QWidget(parent);
  auto* column = new QVBoxLayout(page);
  column->addStretch(1);
  fill(column);
  column->addStretch(1);
  return page;
}

/// A centred glyph of `size` in `color`, for those views.
inline QLabel* glyphLabel(GlyphIcon icon, int size, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(glyphPixmap(icon, size, color, parent->devicePixelRatioF()));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace hv
