#pragma once
// Single-precision 4x4 matrix, row-major with column vectors: element (r, j) is m[4r + j], the
// translation is m[3], m[7], m[11]. toArray gives the column-major copy OpenGL ES expects.

#include "runtime/Array.h"
#include "runtime/String.h"

KV_REF(kivo_math_Matrix4f);
KV_REF(kivo_math_Matrix4x);

class kivo_math_Matrix4f : public lang_Object {
  KV_CLASS(kivo_math_Matrix4f, lang_Object)

 public:
  // A new matrix is the identity.
  kivo_math_Matrix4f() noexcept { setIdentity(); }

  void setZero() noexcept;
  kivo_math_Matrix4f* setIdentity() noexcept;
  // The upper-left 3x3 block becomes a turn about z; translation and bottom row stay.
  void setRotationZ(float cos, float sin) noexcept;
  // Both projections throw lang_IllegalArgumentException before changing anything.
  void setFrustum(float left, float right, float bottom, float top, float near, float far);
  void setOrtho(float left, float right, float bottom, float top, float near, float far);
  // this = a * b; either operand may be this.
  void multiply(const kivo_math_Matrix4f* a, const kivo_math_Matrix4f* b) noexcept;
  void setFromFixed(const kivo_math_Matrix4x* x) noexcept;
  // Column-major copy into out[0..15]; throws lang_IndexOutOfBoundsException for a shorter array.
  void toArray(Array<float>* out) const;

  // Element-wise float comparison: 0 equals -0, a NaN never equals.
  bool equals(const kivo_math_Matrix4f* other) noexcept;
  bool equals(lang_Object* other) override;
  int32_t hashCode() override;
  lang_String__ref toString() override;

  float m[16];
};
