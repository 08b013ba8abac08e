/*
 * Sizes and paints the separator from its own fields; the bounds set by the layout supply only its
 * position and the width drawn.
 */
#include "framework/ui/RulerWidget.h"

#include <algorithm>

#include "framework/gfx/Graphics2D.h"

void kivo_ui_RulerWidget::measure(kivo_Rectangle* size, int32_t widthHint, int32_t) {
  size->x = std::min(widthHint, maxWidth);
  size->y = thickness;
}

void kivo_ui_RulerWidget::draw() {
  kivo_Graphics2D* g = kivo_Graphics2D::instance.get();
  if (!g) return;
  g->setColor(color);
  if (thickness == 1) {
    g->drawLine(x, y, x + width, y);
  } else {
    g->fillRect(x, y, width, thickness);
  }
}
