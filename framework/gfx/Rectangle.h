#pragma once
// Four ints: x, y, width and height.

#include "runtime/Runtime.h"

KV_REF(kivo_Rectangle);

class kivo_Rectangle : public lang_Object {
  KV_CLASS(kivo_Rectangle, lang_Object)

 public:
  kivo_Rectangle() noexcept = default;
  kivo_Rectangle(int32_t x, int32_t y, int32_t width, int32_t height) noexcept
      : x(x), y(y), width(width), height(height) {}

  // The same object, or another rectangle with the same four values.
  bool equals(lang_Object* other) override;
  int32_t hashCode() override;

  void set(int32_t nx, int32_t ny, int32_t nw, int32_t nh) noexcept {
    x = nx;
    y = ny;
    width = nw;
    height = nh;
  }
  bool sameAs(int32_t ox, int32_t oy, int32_t ow, int32_t oh) const noexcept {
    return x == ox && y == oy && width == ow && height == oh;
  }
  // Becomes the intersection with r (left and top the larger, right and bottom the smaller);
  // true when it is not empty (width and height both above 0).
  bool intersect(const kivo_Rectangle& r) noexcept;
  // True for the same object or when the two overlap by more than an edge.
  bool intersects(const kivo_Rectangle* r) const noexcept;

  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};
