#pragma once
// How a widget wants to be sized and aligned in the cell its parent's layout gives it, with its
// margins (outside, inside the cell) and paddings (inside, around its content).

#include "runtime/Runtime.h"

KV_REF(kivo_ui_LayoutData);

class kivo_ui_LayoutData : public lang_Object {
  KV_CLASS(kivo_ui_LayoutData, lang_Object)

 public:
  // Size modes. A size that comes out 0 means "measure the widget" on that axis.
  static constexpr int32_t FIXED = 0;      // min(value, available)
  static constexpr int32_t PERCENT = 1;    // value * available / 100
  static constexpr int32_t PREFERRED = 2;  // measured; in a stack layout the value is a weight
  // Alignments. LEFT and RIGHT are valid across only, TOP and BOTTOM down only; an alignment not
  // valid for its axis leaves the widget where it is.
  static constexpr int32_t CENTER = 0;
  static constexpr int32_t LEFT = 1;
  static constexpr int32_t RIGHT = 2;
  static constexpr int32_t TOP = 3;
  static constexpr int32_t BOTTOM = 4;
  static constexpr int32_t FILL = 5;

  // Preferred size, centred: every new widget's. Shared: never modify.
  static const kivo_ui_LayoutData__ref DEFAULT;
  // Preferred size, filling the cell. Shared: never modify.
  static const kivo_ui_LayoutData__ref FILL_BOTH;

  kivo_ui_LayoutData() noexcept = default;
  static kivo_ui_LayoutData__ref create(int32_t horizontal, int32_t vertical);

  void reset() noexcept;
  void setWidth(int32_t value, int32_t mode) noexcept {
    width = value;
    widthMode = mode;
  }
  void setHeight(int32_t value, int32_t mode) noexcept {
    height = value;
    heightMode = mode;
  }
  void setMargin(int32_t m) noexcept { marginTop = marginRight = marginBottom = marginLeft = m; }
  void setMargins(int32_t vertical, int32_t horizontal) noexcept {
    marginTop = marginBottom = vertical;
    marginLeft = marginRight = horizontal;
  }
  void setPadding(int32_t p) noexcept { paddingTop = paddingRight = paddingBottom = paddingLeft = p; }

  int32_t widthMode = PREFERRED;
  int32_t heightMode = PREFERRED;
  int32_t width = 0;
  int32_t height = 0;
  int32_t horizontalAlignment = CENTER;
  int32_t verticalAlignment = CENTER;
  int32_t marginTop = 0;
  int32_t marginRight = 0;
  int32_t marginBottom = 0;
  int32_t marginLeft = 0;
  int32_t paddingTop = 0;
  int32_t paddingRight = 0;
  int32_t paddingBottom = 0;
  int32_t paddingLeft = 0;
};
