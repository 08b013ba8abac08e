/*
 * Hands the same inner rectangle to placeChild for each child, so a child's own alignment and
 * margins decide where it lies.
 */
#include "framework/ui/OverlayLayout.h"

#include "framework/ui/Composite.h"

void kivo_ui_OverlayLayout::measure(kivo_ui_Composite*, kivo_Rectangle* size, int32_t wh, int32_t hh) {
  size->x = wh;
  size->y = hh;
}

void kivo_ui_OverlayLayout::arrange(kivo_ui_Composite* comp) {
  const auto [left, top, iw, ih] = innerArea(comp);
  for (int32_t i = 0; i < comp->getChildCount(); ++i) placeChild(comp->childAt(i), left, top, iw, ih);
}
