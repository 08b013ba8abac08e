/*
 * Sizes and places a composite's children one after another in a row or a column. Measuring and
 * arranging both run the same length computation, which leaves the main-axis lengths in the sizes
 * array. Measuring then looks for the largest cross size, while arranging walks the lengths and
 * advances by each one plus the spacing. One layout object may serve nested composites, so a guard
 * object sets the array aside while an inner pass runs.
 */
#include "framework/ui/StackLayout.h"

#include <algorithm>

#include "framework/ui/Composite.h"

// Shared by all stack layouts and overwritten by each measurement made here, so a result must be
// read before the next child is measured.
kivo_Rectangle__ref kivo_ui_StackLayout::scratchRect = new kivo_Rectangle();

// One measure or arrange. A nested pass on the same object (a descendant sharing the layout)
// works on sizes of its own and gives the outer pass back its lengths.
class kivo_ui_StackLayout::Pass {
 public:
  explicit Pass(kivo_ui_StackLayout* l) : layout(l) {
    // Only a pass started while another is running sets the lengths aside; the outermost one keeps
    // the array and reuses its room.
    if (layout->depth++ > 0) {
      outer = layout->sizes;
      layout->sizes = Array<int32_t>::make(0);
    }
  }
  ~Pass() {
    // A depth still above zero means this pass was nested. The outer loop reads sizes again after
    // each child, so its own array must be back by then.
    if (--layout->depth > 0) layout->sizes = outer;
  }
  Pass(const Pass&) = delete;
  Pass& operator=(const Pass&) = delete;

 private:
  kivo_ui_StackLayout* layout;
  ArrayRef<int32_t> outer;
};

kivo_ui_StackLayout::kivo_ui_StackLayout(int32_t spacing, int32_t orientation)
    : spacing(spacing), orientation(orientation), sizes(Array<int32_t>::make(0)) {}

int32_t kivo_ui_StackLayout::preferredWidth(kivo_ui_Widget* child, int32_t widthHint, int32_t heightHint) {
  measureChild(child, scratchRect.get(), widthHint, heightHint);
  return scratchRect->x;
}

int32_t kivo_ui_StackLayout::preferredHeight(kivo_ui_Widget* child, int32_t widthHint, int32_t heightHint) {
  measureChild(child, scratchRect.get(), widthHint, heightHint);
  return scratchRect->y;
}

int32_t kivo_ui_StackLayout::computeWidths(kivo_ui_Composite* comp, int32_t available, int32_t crossHint) {
  return computeLengths(comp, true, available, crossHint);
}

int32_t kivo_ui_StackLayout::computeHeights(kivo_ui_Composite* comp, int32_t available, int32_t crossHint) {
  return computeLengths(comp, false, available, crossHint);
}

int32_t kivo_ui_StackLayout::computeLengths(kivo_ui_Composite* comp, bool across, int32_t available, int32_t crossHint) {
  const int32_t n = comp->getChildCount();
  if (sizes->length < n) sizes = Array<int32_t>::make(n);
  // While a Pass is running, s stays valid even if measuring a child below starts a nested pass,
  // because that pass holds the array in outer.
  Array<int32_t>& s = *sizes;
  int32_t used = 0, weightSum = 0, naturalCount = 0;
  for (int32_t i = 0; i < n; ++i) {
    const kivo_ui_LayoutData* d = comp->childAt(i)->layoutParams();
    const int32_t mode = across ? d->widthMode : d->heightMode, value = across ? d->width : d->height;
    switch (mode) {
      case kivo_ui_LayoutData::FIXED:
        s[i] = value;
        used += value;
        break;
      case kivo_ui_LayoutData::PERCENT:
        // The percentage is taken of the whole available length, not of what earlier children
        // left: 25 of 200 gives 50 wherever the child stands.
        s[i] = scale(value, available, 100);
        used += s[i];
        break;
      case kivo_ui_LayoutData::PREFERRED:
        // Both kinds of PREFERRED wait until the fixed and percent lengths are known. A natural
        // child has value 0 and so adds nothing to the weights.
        weightSum += value;
        if (value == 0) ++naturalCount;
        break;
      default:
        // An unknown mode takes no room (a shared object's stale entry may be another composite's).
        s[i] = 0;
        break;
    }
  }
  auto isPreferred = [&](int32_t i, bool natural) {
    const kivo_ui_LayoutData* d = comp->childAt(i)->layoutParams();
    const int32_t mode = across ? d->widthMode : d->heightMode, value = across ? d->width : d->height;
    return mode == kivo_ui_LayoutData::PREFERRED && (value == 0) == natural;
  };
  if (naturalCount > 0) {
    // Natural children come before the weighted ones, which divide what these leave. With 100 free
    // and two natural children, share is 50; if the first takes 30 of its 50, the second is
    // offered 100 - 30 = 70.
    const int32_t share = (available - used) / naturalCount;
    int32_t budget = 0, taken = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (!isPreferred(i, true)) continue;
      budget += share;
      kivo_ui_Widget* c = comp->childAt(i);
      s[i] = across ? preferredWidth(c, budget - taken, crossHint) : preferredHeight(c, crossHint, budget - taken);
      taken += s[i];
    }
    used += taken;
  }
  if (weightSum > 0) {
    // Taken once before the loop, so a child's part does not depend on its position: with 90 left
    // and weights 1 and 2, the parts are 30 and 60.
    const int32_t rest = available - used;
    for (int32_t i = 0; i < n; ++i) {
      if (!isPreferred(i, false)) continue;
      const kivo_ui_LayoutData* d = comp->childAt(i)->layoutParams();
      s[i] = scale(across ? d->width : d->height, rest, weightSum);
      used += s[i];
    }
  }
  return used;
}

void kivo_ui_StackLayout::measure(kivo_ui_Composite* comp, kivo_Rectangle* size, int32_t wh, int32_t hh) {
  const int32_t n = comp->getChildCount();
  if (n == 0) {
    size->x = size->y = 0;
    return;
  }
  Pass pass(this);
  // The gaps come off the offered length before it is divided and are added back to the reported
  // size: three children with spacing 4 need 8.
  const int32_t gaps = spacing * (n - 1);
  int32_t cross = 0;
  if (isHorizontal()) {
    const int32_t total = computeWidths(comp, wh - gaps, hh);
    for (int32_t i = 0; i < n; ++i) {
      // Measured again with the settled width, since a child's height can depend on it, as with
      // wrapped text.
      measureChild(comp->childAt(i), scratchRect.get(), (*sizes)[i], hh);
      cross = std::max(cross, scratchRect->y);
    }
    size->x = total + gaps;
    size->y = cross;
  } else {
    const int32_t total = computeHeights(comp, hh - gaps, wh);
    for (int32_t i = 0; i < n; ++i) {
      measureChild(comp->childAt(i), scratchRect.get(), wh, (*sizes)[i]);
      cross = std::max(cross, scratchRect->x);
    }
    size->x = cross;
    size->y = total + gaps;
  }
}

void kivo_ui_StackLayout::arrange(kivo_ui_Composite* comp) {
  const int32_t n = comp->getChildCount();
  if (n == 0) return;
  Pass pass(this);
  const auto [left, top, iw, ih] = innerArea(comp);
  const int32_t gaps = spacing * (n - 1);
  if (isHorizontal()) {
    // Computed afresh, because the inner area can differ from the hints of the last measure and
    // the array may since have served another composite.
    computeWidths(comp, iw - gaps, ih);
    for (int32_t i = 0, cx = left; i < n; ++i) {
      const int32_t length = (*sizes)[i];
      placeChild(comp->childAt(i), cx, top, length, ih);
      cx += length + spacing;
    }
  } else {
    computeHeights(comp, ih - gaps, iw);
    for (int32_t i = 0, cy = top; i < n; ++i) {
      const int32_t length = (*sizes)[i];
      placeChild(comp->childAt(i), left, cy, iw, length);
      cy += length + spacing;
    }
  }
}
