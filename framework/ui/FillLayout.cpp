/*
 * Divides a composite's inner area evenly among its children and leaves the alignment inside each
 * cell to placeChild. Measuring works the other way, from the largest child up to the whole.
 */
#include "framework/ui/FillLayout.h"

#include <algorithm>

#include "framework/ui/Composite.h"

const kivo_ui_FillLayout__ref kivo_ui_FillLayout::HORIZONTAL = new kivo_ui_FillLayout(0, HORIZONTAL_ORIENTATION);
const kivo_ui_FillLayout__ref kivo_ui_FillLayout::VERTICAL = new kivo_ui_FillLayout(0, VERTICAL_ORIENTATION);
kivo_Rectangle__ref kivo_ui_FillLayout::scratchRect = new kivo_Rectangle();

void kivo_ui_FillLayout::measure(kivo_ui_Composite* comp, kivo_Rectangle* size, int32_t wh, int32_t hh) {
  const int32_t n = comp->getChildCount();
  if (n == 0) {
    size->x = size->y = 0;
    return;
  }
  const bool across = isHorizontal();
  const int32_t cw = across ? wh / n : wh, ch = across ? hh : hh / n;
  int32_t mw = 0, mh = 0;
  for (int32_t i = 0; i < n; ++i) {
    // A nested fill composite measures through this same rectangle, so the maxima live in locals
    // and size is written only after the loop.
    measureChild(comp->childAt(i), scratchRect.get(), cw, ch);
    mw = std::max(mw, scratchRect->x);
    mh = std::max(mh, scratchRect->y);
  }
  const int32_t gaps = spacing * (n - 1);
  size->x = across ? n * mw + gaps : mw;
  size->y = across ? mh : n * mh + gaps;
}

void kivo_ui_FillLayout::arrange(kivo_ui_Composite* comp) {
  const int32_t n = comp->getChildCount();
  if (n == 0) return;
  const auto [left, top, iw, ih] = innerArea(comp);
  if (isHorizontal()) {
    // The n - 1 gaps come off first: 100 wide, 3 children and spacing 5 give (100 - 10) / 3 = 30,
    // with cells starting at 0, 35 and 70 from the left.
    const int32_t cell = (iw + spacing * (1 - n)) / n;
    for (int32_t i = 0, cx = left; i < n; ++i, cx += cell + spacing) placeChild(comp->childAt(i), cx, top, cell, ih);
  } else {
    const int32_t cell = (ih + spacing * (1 - n)) / n;
    for (int32_t i = 0, cy = top; i < n; ++i, cy += cell + spacing) placeChild(comp->childAt(i), left, cy, iw, cell);
  }
}
