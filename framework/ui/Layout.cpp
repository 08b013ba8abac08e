/*
 * Turns a widget's layout data into an outer size and then into bounds. A layout's arrange hands
 * each cell to placeChild, which calls measureChild for the size and sets the child's bounds.
 * Outer sizes include margins and paddings, bounds include only the paddings, and the hints given
 * to a child's measure include neither.
 */
#include "framework/ui/Layout.h"

#include <algorithm>
#include <limits>

#include "framework/ui/Widget.h"

kivo_Rectangle__ref kivo_ui_Layout::scratchRect = new kivo_Rectangle();

int32_t kivo_ui_Layout::scale(int32_t a, int32_t b, int32_t c) noexcept {
  if (c == 0) return 0;
  // Half of the largest int, 50 * 2147483647 / 100, overflows 32 bits on the way but comes out as
  // 1073741823.
  const int64_t v = int64_t{a} * b / c;
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

kivo_ui_Layout::Inner kivo_ui_Layout::innerArea(const kivo_ui_Widget* c) noexcept {
  const kivo_ui_LayoutData* d = c->layoutParams();
  return {c->getX() + d->paddingLeft, c->getY() + d->paddingTop, c->getWidth() - d->paddingLeft - d->paddingRight,
          c->getHeight() - d->paddingTop - d->paddingBottom};
}

int32_t kivo_ui_Layout::resolveSize(int32_t mode, int32_t value, int32_t available) noexcept {
  switch (mode) {
    case kivo_ui_LayoutData::FIXED:
      return std::min(value, available);
    case kivo_ui_LayoutData::PERCENT:
      return scale(value, available, 100);
    default:
      return 0;
  }
}

void kivo_ui_Layout::measureChild(kivo_ui_Widget* child, kivo_Rectangle* size, int32_t aw, int32_t ah) {
  const kivo_ui_LayoutData* d = child->layoutParams();
  const int32_t hm = d->marginRight + d->marginLeft, vm = d->marginTop + d->marginBottom;
  const int32_t hp = d->paddingRight + d->paddingLeft, vp = d->paddingTop + d->paddingBottom;
  // Percentages apply after the margins: 50% of 200 with margins of 10 on each side is 90, and the
  // outer width becomes 110.
  const int32_t w = resolveSize(d->widthMode, d->width, aw - hm);
  const int32_t h = resolveSize(d->heightMode, d->height, ah - vm);
  if (w != 0 && h != 0) {
    size->x = w;
  } else {
    // One given size is not enough to skip this, as the other axis still needs the child's answer.
    child->measure(size, aw - hm - hp, ah - vm - vp);
    size->x += hp;
    size->y += vp;
    // A given size already contains the paddings, so it replaces the measured sum instead of being
    // added to it.
    if (w != 0) size->x = w;
  }
  if (h != 0) size->y = h;
  size->x += hm;
  size->y += vm;
}

void kivo_ui_Layout::placeChild(kivo_ui_Widget* child, int32_t cx, int32_t cy, int32_t cw, int32_t ch) {
  measureChild(child, scratchRect.get(), cw, ch);
  // Copied out at once, because every placeChild call reuses the scratch rectangle.
  const int32_t mw = scratchRect->x, mh = scratchRect->y;
  // Positions use the part that fits the cell; sizes keep the whole measure.
  const int32_t pw = std::min(cw, mw), ph = std::min(ch, mh);
  const kivo_ui_LayoutData* d = child->layoutParams();
  int32_t left, innerWidth = mw - d->marginLeft - d->marginRight;
  switch (d->horizontalAlignment) {
    // In a cell of 100, a child of 60 starts at cx + 20; one of 140 has pw 100 and starts at cx,
    // not at cx - 20.
    case kivo_ui_LayoutData::CENTER: left = cx + (cw - pw) / 2; break;
    case kivo_ui_LayoutData::LEFT: left = cx; break;
    case kivo_ui_LayoutData::RIGHT: left = cx + cw - pw; break;
    case kivo_ui_LayoutData::FILL:
      left = cx;
      innerWidth = cw - d->marginLeft - d->marginRight;
      break;
    default: return;
  }
  int32_t top, innerHeight = mh - d->marginTop - d->marginBottom;
  switch (d->verticalAlignment) {
    case kivo_ui_LayoutData::CENTER: top = cy + (ch - ph) / 2; break;
    case kivo_ui_LayoutData::TOP: top = cy; break;
    case kivo_ui_LayoutData::BOTTOM: top = cy + ch - ph; break;
    case kivo_ui_LayoutData::FILL:
      top = cy;
      innerHeight = ch - d->marginTop - d->marginBottom;
      break;
    default: return;
  }
  child->setBounds(left + d->marginLeft, top + d->marginTop, innerWidth, innerHeight);
}
