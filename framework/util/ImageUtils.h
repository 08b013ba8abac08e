#pragma once
// Colour packing of ARGB ints (alpha in bits 24..31).

#include <cstdint>

#include "runtime/Class.h"

class kivo_util_ImageUtils {
 public:
  static lang_Class* classObject();

  // Red, green and blue become (c * alpha + 127) / 255; alpha stays, or becomes 0 when clearAlpha.
  static int32_t premultiply(int32_t argb, bool clearAlpha) noexcept;
  // v | v << 8 | v << 16 | v << 24: premultiplied white at opacity v (0..255).
  static int32_t grayColor(int32_t v) noexcept {
    uint32_t u = static_cast<uint32_t>(v);
    return static_cast<int32_t>(u | u << 8 | u << 16 | u << 24);
  }
};
