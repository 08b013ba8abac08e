#pragma once
// Random numbers (the 48-bit generator of POSIX drand48), clamping and interpolation.

#include <cstdint>

#include "runtime/Class.h"

class kivo_util_MathUtils {
 public:
  static lang_Class* classObject();

  // The next output mod (n + 1): 0..n for n >= 0. One generator step per call. When the span
  // n + 1 wraps to 0 (n = -1) there is no modulus to take and the raw 31-bit output comes back.
  static int32_t random(int32_t n) noexcept { return randomRange(0, n); }
  // min + next output mod (max - min + 1). The span wraps at 32 bits; when it is 0 (the whole
  // int range, or max = min - 1) the raw output is added, so the full range stays uniform.
  static int32_t randomRange(int32_t min, int32_t max) noexcept;
  // The seed starts as the clock in milliseconds; tests and replays set it.
  static void setSeed(int64_t seed) noexcept;
  // The seed from a setting's text, a whole decimal number (repeatable runs); false for any
  // other text, and the seed is left as it was.
  static bool setSeedFromText(const char* text) noexcept;
  static int64_t getSeed() noexcept;
  // One step of the generator: bits 47..17 of the new seed, 0..2^31 - 1.
  static int32_t next() noexcept;

  static int32_t clamp(int32_t value, int32_t low, int32_t high) noexcept {
    return value < low ? low : value > high ? high : value;
  }
  // a + (b - a) * num / den, 32-bit product, division toward zero. A zero den gives b (the end
  // of the interpolation) instead of trapping.
  static int32_t interpolate(int32_t a, int32_t b, int32_t num, int32_t den) noexcept;
  // a + ((b - a) * t >> 16), t in 16.16, 32-bit product.
  static int32_t lerpFixed(int32_t a, int32_t b, int32_t t) noexcept {
    uint32_t d = static_cast<uint32_t>(b) - static_cast<uint32_t>(a);
    int32_t p = static_cast<int32_t>(d * static_cast<uint32_t>(t));
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(p >> 16));
  }
  // The smallest power of two >= n for n >= 1; 0 for n <= 0 (and above 2^30 it wraps to INT_MIN).
  static int32_t nextPowerOfTwo(int32_t n) noexcept;
};
