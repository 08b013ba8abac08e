/*
 * Multiplies the colour channels of an ARGB int by its own alpha.
 */
#include "framework/util/ImageUtils.h"

lang_Class* kivo_util_ImageUtils::classObject() {
  static lang_Class c("kivo_util_ImageUtils", lang_Object::classObject());
  return &c;
}

int32_t kivo_util_ImageUtils::premultiply(int32_t argb, bool clearAlpha) noexcept {
  uint32_t c = static_cast<uint32_t>(argb);
  uint32_t a = c >> 24;
  // Adding 127 rounds to nearest: 0x80FF0000 has red (255 * 128 + 127) / 255 = 128, giving
  // 0x80800000.
  auto channel = [&](int shift) { return ((((c >> shift) & 0xFF) * a + 127) / 255) << shift; };
  uint32_t out = channel(16) | channel(8) | channel(0);
  if (!clearAlpha) out |= a << 24;
  return static_cast<int32_t>(out);
}
