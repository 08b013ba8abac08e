#pragma once
// 2D affine transform in 16.16 fixed point: (x, y) maps to (a x + b y + tx, c x + d y + ty).
// A mutable value object: callers keep one per drawable and rewrite it before each draw.

#include "framework/core/Base.h"

KV_REF(kivo_Transform2D);

class kivo_Transform2D : public kivo_Base {
  KV_CLASS(kivo_Transform2D, kivo_Base)

 public:
  // A new transform is the identity.
  kivo_Transform2D() noexcept = default;

  kivo_Transform2D* setIdentity() noexcept;
  void set(const kivo_Transform2D* other) noexcept;
  // The matrix part becomes a uniform (or per-axis) scale; the translation is kept.
  void setScale(int32_t s) noexcept { setScaleXY(s, s); }
  void setScaleXY(int32_t sx, int32_t sy) noexcept;
  // A rotation after a scale, from the cosine and sine of the angle; the translation is kept.
  void setRotationScale(int32_t cos, int32_t sin, int32_t sx, int32_t sy) noexcept;
  kivo_Transform2D* setTranslation(int32_t x, int32_t y) noexcept;
  // A move in the output space, applied after the transform.
  void translate(int32_t dx, int32_t dy) noexcept;
  // A move along the transform's own axes, applied before it.
  void translateLocal(int32_t x, int32_t y) noexcept;
  // this = A * B (B applied first); A or B may be this.
  void multiply(const kivo_Transform2D* A, const kivo_Transform2D* B) noexcept;
  int32_t transformX(int32_t x, int32_t y) const noexcept;
  int32_t transformY(int32_t x, int32_t y) const noexcept;

  // Another kivo_Transform2D with the same six fields.
  bool equals(lang_Object* other) override;

  int32_t a = 65536;
  int32_t b = 0;
  int32_t tx = 0;
  int32_t c = 0;
  int32_t d = 65536;
  int32_t ty = 0;
};
