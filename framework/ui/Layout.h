#pragma once
// Base of the layouts, and the measuring and placing every layout shares, so that sizes,
// alignments, margins and paddings mean the same in all of them. Sizes travel in a rectangle:
// width in x, height in y. Main thread only (shared scratch rectangles).

#include "framework/gfx/Rectangle.h"
#include "framework/ui/LayoutData.h"

KV_REF(kivo_ui_Layout);
KV_REF(kivo_ui_Composite);
KV_REF(kivo_ui_Widget);

class kivo_ui_Layout : public lang_Object {
  KV_CLASS(kivo_ui_Layout, lang_Object)

 public:
  // The preferred size of the composite's content for inner hints (its paddings already off).
  virtual void measure(kivo_ui_Composite* composite, kivo_Rectangle* size, int32_t widthHint, int32_t heightHint) = 0;
  // Sets the children's bounds inside the composite's bounds less its paddings.
  virtual void arrange(kivo_ui_Composite* composite) = 0;

  // A size for an available length by mode (see kivo_ui_LayoutData); 0 means "measure". The
  // percentage is taken in 64 bits (scrolls offer the largest int) and held to 32 bits.
  static int32_t resolveSize(int32_t mode, int32_t value, int32_t available) noexcept;
  // The child's outer size (margins included) into size; the child is measured unless both
  // sizes are given by its layout data.
  static void measureChild(kivo_ui_Widget* child, kivo_Rectangle* size, int32_t availableWidth, int32_t availableHeight);
  // Sizes and aligns the child in the cell. A child larger than the cell keeps its size unless
  // it fills, and runs past the right or bottom edge; an alignment not valid for its axis leaves
  // the child untouched.
  static void placeChild(kivo_ui_Widget* child, int32_t cellX, int32_t cellY, int32_t cellWidth, int32_t cellHeight);

  // a * b / c in 64 bits, held to the 32-bit range; 0 for c == 0.
  static int32_t scale(int32_t a, int32_t b, int32_t c) noexcept;

 protected:
  struct Inner {
    int32_t left, top, width, height;
  };
  // The composite's bounds less its own paddings.
  static Inner innerArea(const kivo_ui_Widget* composite) noexcept;

 private:
  static kivo_Rectangle__ref scratchRect;
};
