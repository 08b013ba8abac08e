#include "framework/math/FP.h"

#include <limits>

lang_Class* kivo_FP::classObject() {
  static lang_Class c("kivo_FP", lang_Object::classObject());
  return &c;
}

int32_t kivo_FP::div(int32_t a, int32_t b) noexcept {
  if (b == 0) {
    if (a == 0) return 0;
    return a > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
  }
  int64_t dividend = static_cast<int64_t>(static_cast<uint64_t>(static_cast<int64_t>(a)) << 32);
  // Dividing by -1 is a negation; done unsigned, it wraps instead of trapping for INT_MIN.
  int64_t q = b == -1 ? static_cast<int64_t>(0u - static_cast<uint64_t>(dividend)) : dividend / b;
  return static_cast<int32_t>(q >> 16);
}

int32_t kivo_FP::sin(int32_t x) noexcept {
  int32_t r = x % TWO_PI;
  if (r < 0) r += TWO_PI;
  int32_t a;
  bool negative;
  switch (r / HALF_PI) {
    case 0:
      a = r, negative = false;
      break;
    case 1:
      a = PI - r, negative = false;
      if (a == HALF_PI) return ONE;
      break;
    case 2:
      a = r - PI, negative = true;
      break;
    default:
      a = TWO_PI - r, negative = true;
      if (a == HALF_PI) return -ONE;
      break;
  }
  // The widths of each step are part of the result: 64-bit for the products with a, 32-bit for
  // the polynomial in s.
  int32_t s = static_cast<int32_t>((static_cast<int64_t>(a) * a) >> 16);
  int32_t t = ((499 * s) >> 16) - 10890;
  int32_t w = static_cast<int32_t>(static_cast<uint32_t>(s) * static_cast<uint32_t>(t)) >> 16;
  w += 65536;
  int32_t p = static_cast<int32_t>((static_cast<int64_t>(a) * w) >> 16);
  return negative ? -p : p;
}

int32_t kivo_FP::sqrt(int32_t n) noexcept {
  if (n <= 0) return 0;
  int32_t root = 0;
  int32_t rem = n;
  for (int b = 15; b >= 0; --b) {
    int32_t trial = ((root << 1) + (1 << b)) << b;
    if (rem >= trial) {
      rem -= trial;
      root += 1 << b;
    }
  }
  return root;
}
