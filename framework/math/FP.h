#pragma once
// 16.16 fixed-point arithmetic: 65536 is 1.0, angles are radians in the same format.
// Results wrap to 32 bits like plain integer arithmetic; no operation traps.

#include <cstdint>

#include "runtime/Class.h"

class kivo_FP {
 public:
  static lang_Class* classObject();

  static constexpr int32_t ONE = 65536;
  static constexpr int32_t HALF_PI = 102944;
  static constexpr int32_t PI = 205888;
  // Exactly four quarter turns, so the quadrants are equal.
  static constexpr int32_t TWO_PI = 411776;

  // Bits 16..47 of the 64-bit product (rounds toward minus infinity).
  static int32_t mul(int32_t a, int32_t b) noexcept {
    return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 16);
  }
  // (a << 32) / b truncated, then shifted right by 16. A zero divisor saturates to the largest
  // value of a's sign (0 for 0); INT_MIN / -1 gives the low bits of the wrapped quotient (0).
  static int32_t div(int32_t a, int32_t b) noexcept;
  static int32_t abs(int32_t x) noexcept {
    return x >= 0 ? x : static_cast<int32_t>(0u - static_cast<uint32_t>(x));
  }
  static int32_t floor(int32_t x) noexcept { return static_cast<int32_t>(static_cast<uint32_t>(x) & 0xFFFF0000u); }
  // Halves go up; the addition wraps.
  static int32_t round(int32_t x) noexcept {
    return static_cast<int32_t>((static_cast<uint32_t>(x) + 32768u) & 0xFFFF0000u);
  }
  static int32_t sin(int32_t x) noexcept;
  static int32_t cos(int32_t x) noexcept {
    return sin(static_cast<int32_t>(static_cast<uint32_t>(HALF_PI) - static_cast<uint32_t>(x)));
  }
  // 16.16 degrees to 16.16 radians; the product is taken in 64 bits.
  static int32_t toRadians(int32_t degrees) noexcept {
    return static_cast<int32_t>((static_cast<int64_t>(degrees) * PI) >> 16) / 180;
  }
  // Integer square root of a plain integer: the largest r with r * r <= n; 0 for n <= 0.
  static int32_t sqrt(int32_t n) noexcept;
};
