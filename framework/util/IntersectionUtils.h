#pragma once

#include <cstdint>

#include "runtime/Class.h"

class kivo_util_IntersectionUtils {
 public:
  static lang_Class* classObject();

  // x <= px < x + width and y <= py < y + height; the right and bottom edges are outside.
  static bool pointInRect(int32_t px, int32_t py, int32_t x, int32_t y, int32_t width, int32_t height) noexcept {
    // 64-bit edges: a rectangle near the int limits must not wrap around.
    return px >= x && int64_t{px} < int64_t{x} + width && py >= y && int64_t{py} < int64_t{y} + height;
  }
};
