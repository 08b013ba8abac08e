/*
 * Measures a composite as the box around its children, and places each child from a remembered
 * owner rectangle instead of its current bounds, which an earlier pass may have changed.
 */
#include "framework/ui/AbsoluteLayout.h"

#include <algorithm>
#include <limits>

#include "framework/ui/Composite.h"

void kivo_ui_AbsoluteLayout::measure(kivo_ui_Composite* comp, kivo_Rectangle* size, int32_t, int32_t) {
  const int32_t n = comp->getChildCount();
  if (n == 0) {
    size->x = size->y = 0;
    return;
  }
  int32_t minX = std::numeric_limits<int32_t>::max(), minY = minX;
  int32_t maxX = std::numeric_limits<int32_t>::min(), maxY = maxX;
  for (int32_t i = 0; i < n; ++i) {
    const kivo_ui_Widget* c = comp->childAt(i);
    minX = std::min(minX, c->getX());
    minY = std::min(minY, c->getY());
    maxX = std::max(maxX, c->getX() + c->getWidth());
    maxY = std::max(maxY, c->getY() + c->getHeight());
  }
  // The size runs from the leftmost edge, not from 0: children spanning 10..30 and 50..80 give a
  // width of 70.
  size->x = maxX - minX;
  size->y = maxY - minY;
}

void kivo_ui_AbsoluteLayout::arrange(kivo_ui_Composite* comp) {
  for (int32_t i = 0; i < comp->getChildCount(); ++i) {
    kivo_ui_Widget* c = comp->childAt(i);
    // The child's setBounds keeps what its owner gives; only this placing is left out.
    if (!c->ownerBounds) c->ownerBounds = new kivo_Rectangle(c->getX(), c->getY(), c->getWidth(), c->getHeight());
    const kivo_Rectangle* o = c->ownerBounds.get();
    const int32_t x = o->x, y = o->y, w = o->width, h = o->height;
    // Clears the flag even if placeChild throws; left set, it would make a later setBounds by the
    // owner look like this layout's own placing.
    struct Placing {
      kivo_ui_Widget* child;
      ~Placing() { child->placing = false; }
    } placing{c};
    c->placing = true;
    placeChild(c, x, y, w, h);
  }
}
