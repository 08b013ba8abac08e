/*
 * Paints the state background first and the children over it. Without graphics the background is
 * skipped, but the children are still asked to draw.
 */
#include "framework/ui/Item.h"

#include "framework/gfx/Graphics2D.h"

kivo_ui_Item::kivo_ui_Item() {
  touchable = true;
  layoutData = kivo_ui_LayoutData::FILL_BOTH;
}

int32_t kivo_ui_Item::backgroundColor() const noexcept {
  // Selection wins even when selectedColor is 0, so a selected item then shows no pressed colour.
  if (selected) return selectedColor;
  return pressed ? pressedColor : color;
}

void kivo_ui_Item::draw() {
  const int32_t c = backgroundColor();
  kivo_Graphics2D* g = kivo_Graphics2D::instance.get();
  if (c != 0 && g) {
    g->setColor(c);
    g->fillRect(x, y, width, height);
  }
  drawChildren();
}
