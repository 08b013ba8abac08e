#pragma once
// Equal cells in one row (orientation 1) or one column (any other orientation), with a gap
// between them; the remainder of the division stays empty after the last cell. The default
// layout of every composite.

#include "framework/ui/Layout.h"

KV_REF(kivo_ui_FillLayout);

class kivo_ui_FillLayout : public kivo_ui_Layout {
  KV_CLASS(kivo_ui_FillLayout, kivo_ui_Layout)

 public:
  static constexpr int32_t HORIZONTAL_ORIENTATION = 1;
  static constexpr int32_t VERTICAL_ORIENTATION = 2;
  // Shared: never modify.
  static const kivo_ui_FillLayout__ref HORIZONTAL;
  static const kivo_ui_FillLayout__ref VERTICAL;

  kivo_ui_FillLayout(int32_t spacing, int32_t orientation) noexcept : spacing(spacing), orientation(orientation) {}

  // n cells as large as the largest child (hints split evenly, spacing not taken off), plus the gaps.
  void measure(kivo_ui_Composite* composite, kivo_Rectangle* size, int32_t widthHint, int32_t heightHint) override;
  void arrange(kivo_ui_Composite* composite) override;

  bool isHorizontal() const noexcept { return orientation == HORIZONTAL_ORIENTATION; }

  int32_t spacing;
  int32_t orientation;

 private:
  static kivo_Rectangle__ref scratchRect;
};
