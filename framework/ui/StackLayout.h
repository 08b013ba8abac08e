#pragma once
// Lines the children up in one row (orientation 1) or one column (any other orientation), each
// taking along the line the length its layout data asks for: FIXED (not limited to the space),
// PERCENT of the space, PREFERRED with value 0 (its natural length, from an even share of what
// is left, unused share passing to the next), or PREFERRED with a value above 0 (a weight of
// what the others leave). Children that add up to more than the space run past its far edge.

#include "framework/ui/Layout.h"

KV_REF(kivo_ui_StackLayout);

class kivo_ui_StackLayout : public kivo_ui_Layout {
  KV_CLASS(kivo_ui_StackLayout, kivo_ui_Layout)

 public:
  static constexpr int32_t HORIZONTAL_ORIENTATION = 1;
  static constexpr int32_t VERTICAL_ORIENTATION = 2;

  kivo_ui_StackLayout(int32_t spacing, int32_t orientation);

  void measure(kivo_ui_Composite* composite, kivo_Rectangle* size, int32_t widthHint, int32_t heightHint) override;
  void arrange(kivo_ui_Composite* composite) override;

  // The main-axis length of every child into getSizes(), for an available main length and a
  // cross hint; returns their sum.
  int32_t computeWidths(kivo_ui_Composite* composite, int32_t available, int32_t crossHint);
  int32_t computeHeights(kivo_ui_Composite* composite, int32_t available, int32_t crossHint);
  // measureChild's outer width / height for these available sizes.
  static int32_t preferredWidth(kivo_ui_Widget* child, int32_t widthHint, int32_t heightHint);
  static int32_t preferredHeight(kivo_ui_Widget* child, int32_t widthHint, int32_t heightHint);

  bool isHorizontal() const noexcept { return orientation == HORIZONTAL_ORIENTATION; }
  // The lengths of the last computation; only ever grows. Entries past the child count are stale.
  const Array<int32_t>* getSizes() const noexcept { return sizes.get(); }

  int32_t spacing = 0;
  int32_t orientation = HORIZONTAL_ORIENTATION;

 private:
  class Pass;
  int32_t computeLengths(kivo_ui_Composite* composite, bool across, int32_t available, int32_t crossHint);

  ArrayRef<int32_t> sizes;
  // Passes running on this object: a child laid out with the same object gets its own sizes.
  int32_t depth = 0;
  static kivo_Rectangle__ref scratchRect;
};
