#pragma once
// 4x4 matrix of 16.16 values, row-major with column vectors like kivo_math_Matrix4f: element
// (r, j) is m[4r + j], the translation is m[3], m[7], m[11]. Products are kivo_FP::mul and sums
// wrap at 32 bits.

#include "framework/core/Base.h"

KV_REF(kivo_math_Matrix4x);

class kivo_math_Matrix4x : public kivo_Base {
  KV_CLASS(kivo_math_Matrix4x, kivo_Base)

 public:
  // A new matrix is the identity.
  kivo_math_Matrix4x() noexcept { setIdentity(); }

  void setZero() noexcept;
  kivo_math_Matrix4x* setIdentity() noexcept;
  // m3, m7, m11; nothing else changes.
  void setTranslation(int32_t x, int32_t y, int32_t z) noexcept;
  // Symmetric perspective projection. The divisors (half sizes, far - near) must not be 0; a
  // zero one saturates through kivo_FP::div rather than trapping.
  void setFrustum(int32_t halfWidth, int32_t halfHeight, int32_t near, int32_t far) noexcept;
  // this = this * S: the columns of the 3x3 block are scaled.
  void scale(int32_t sx, int32_t sy, int32_t sz) noexcept;
  // this = S * this: the first three rows are scaled, translation included.
  void preScale(int32_t sx, int32_t sy, int32_t sz) noexcept;
  // this = this * T: the translation gains the 3x3 block times (x, y, z).
  void translate(int32_t x, int32_t y, int32_t z) noexcept;
  // The 3x3 block becomes a turn about y; translation and bottom row stay.
  void setRotationY(int32_t angle) noexcept;
  // this = a * b; either operand may be this.
  void multiply(const kivo_math_Matrix4x* a, const kivo_math_Matrix4x* b) noexcept;

  bool equals(const kivo_math_Matrix4x* other) noexcept;
  bool equals(lang_Object* other) override;
  int32_t hashCode() override;

  int32_t m[16];
};
