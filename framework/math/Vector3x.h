#pragma once
// Three-component 16.16 vector.

#include "framework/core/Base.h"

KV_REF(kivo_math_Vector3x);

class kivo_math_Vector3x : public kivo_Base {
  KV_CLASS(kivo_math_Vector3x, kivo_Base)

 public:
  kivo_math_Vector3x() noexcept = default;
  kivo_math_Vector3x(int32_t x, int32_t y, int32_t z) noexcept : x(x), y(y), z(z) {}

  kivo_math_Vector3x* setZero() noexcept {
    x = y = z = 0;
    return this;
  }
  int32_t hashCode() override { return x ^ y ^ z; }
  bool equals(lang_Object* other) override;

  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
};
