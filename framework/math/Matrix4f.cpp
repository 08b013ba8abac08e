/*
 * Builds, multiplies and converts 4x4 float matrices held row by row, for column vectors:
 * translation sits in m[3], m[7] and m[11]. toArray transposes to column order. The projection
 * setters check their arguments before touching the matrix, so a throw leaves it as it was.
 */
#include "framework/math/Matrix4f.h"

#include <bit>
#include <cstring>

#include "framework/math/Matrix4x.h"
#include "runtime/IllegalArgumentException.h"
#include "runtime/IndexOutOfBoundsException.h"
#include "runtime/Numbers.h"
#include "runtime/StringBuilder.h"

namespace {

const lang_String__ref MATRIX_OPEN = lang_String::literal(u"[");
const lang_String__ref ROW_OPEN = lang_String::literal(u"[");
const lang_String__ref ELEMENT_SEPARATOR = lang_String::literal(u", ");
const lang_String__ref ROW_CLOSE = lang_String::literal(u"]");

[[noreturn]] void badProjection() { throw new lang_IllegalArgumentException(); }

}  // namespace

void kivo_math_Matrix4f::setZero() noexcept {
  for (float& e : m) e = 0.0f;
}

kivo_math_Matrix4f* kivo_math_Matrix4f::setIdentity() noexcept {
  setZero();
  m[0] = m[5] = m[10] = m[15] = 1.0f;
  return this;
}

// Writes the upper 3x3 part only; m[3], m[7], m[11] and the bottom row keep their values, so they
// must have been set before, as setIdentity does.
void kivo_math_Matrix4f::setRotationZ(float cos, float sin) noexcept {
  m[0] = m[5] = cos;
  m[1] = -sin;
  m[4] = sin;
  m[10] = 1.0f;
  m[2] = m[6] = m[8] = m[9] = 0.0f;
}

void kivo_math_Matrix4f::setFrustum(float left, float right, float bottom, float top, float near, float far) {
  if (near <= 0.0f || far <= 0.0f) badProjection();
  float w = right - left, h = top - bottom, depth = far - near;
  if (w == 0.0f || h == 0.0f || depth == 0.0f) badProjection();
  setZero();
  m[0] = (near + near) / w;
  m[2] = (right + left) / w;
  m[5] = (near + near) / h;
  m[6] = (top + bottom) / h;
  // With near 1 and far 3, m[10] is -2 and m[11] is -3: z -1 gives -1 over w 1 and z -3 gives 3
  // over w 3, so depth maps to -1..1.
  m[10] = -(far + near) / depth;
  m[11] = ((near * -2.0f) * far) / depth;
  m[14] = -1.0f;
}

void kivo_math_Matrix4f::setOrtho(float left, float right, float bottom, float top, float near, float far) {
  float w = right - left, h = top - bottom, depth = far - near;
  if (w == 0.0f || h == 0.0f || depth == 0.0f) badProjection();
  setZero();
  m[0] = 2.0f / w;
  // Moves the centre to 0: for left 0 and right 480 this is -1, so x 240 lands on 0.
  m[3] = -(right + left) / w;
  m[5] = 2.0f / h;
  m[7] = -(top + bottom) / h;
  m[10] = -2.0f / depth;
  m[11] = -(far + near) / depth;
  m[15] = 1.0f;
}

void kivo_math_Matrix4f::multiply(const kivo_math_Matrix4f* a, const kivo_math_Matrix4f* b) noexcept {
  // Built aside because a or b may be this matrix; writing m directly would spoil factors still to
  // be read.
  float r[16];
  for (int row = 0; row < 4; ++row) {
    for (int j = 0; j < 4; ++j) {
      // Each product is rounded before the add (the build forbids contraction into an FMA).
      float s = a->m[4 * row] * b->m[j];
      s += a->m[4 * row + 1] * b->m[4 + j];
      s += a->m[4 * row + 2] * b->m[8 + j];
      s += a->m[4 * row + 3] * b->m[12 + j];
      r[4 * row + j] = s;
    }
  }
  std::memcpy(m, r, sizeof m);
}

void kivo_math_Matrix4f::setFromFixed(const kivo_math_Matrix4x* x) noexcept {
  // The factor is 1/65536, so fixed 98304 becomes 1.5; values needing more than 24 significant
  // bits are rounded by the cast.
  for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(x->m[i]) * 1.5258789e-5f;
}

void kivo_math_Matrix4f::toArray(Array<float>* out) const {
  if (!out || out->length < 16) kv_throw_index_out_of_bounds(15, out ? out->length : 0);
  for (int r = 0; r < 4; ++r) {
    for (int j = 0; j < 4; ++j) (*out)[4 * j + r] = m[4 * r + j];
  }
}

bool kivo_math_Matrix4f::equals(const kivo_math_Matrix4f* other) noexcept {
  if (!other) return false;
  for (int i = 0; i < 16; ++i) {
    // A NaN element makes this false, even for a matrix compared with itself.
    if (!(m[i] == other->m[i])) return false;
  }
  return true;
}

bool kivo_math_Matrix4f::equals(lang_Object* other) {
  auto* o = dynamic_cast<kivo_math_Matrix4f*>(other);
  return o && equals(static_cast<const kivo_math_Matrix4f*>(o));
}

int32_t kivo_math_Matrix4f::hashCode() {
  int64_t h = 0;
  // Sign extension fills the high half with the sign bit, so an odd number of set signs inverts
  // the low half in the fold below.
  for (float e : m) h ^= static_cast<int64_t>(std::bit_cast<int32_t>(e));
  return static_cast<int32_t>(h) ^ static_cast<int32_t>(h >> 32);
}

lang_String__ref kivo_math_Matrix4f::toString() {
  lang_StringBuilder__ref sb = new lang_StringBuilder();
  sb->append(MATRIX_OPEN.get());
  for (int r = 0; r < 4; ++r) {
    sb->append(ROW_OPEN.get());
    for (int j = 0; j < 4; ++j) {
      if (j > 0) sb->append(ELEMENT_SEPARATOR.get());
      sb->append(native_float_to_string(m[4 * r + j]).get());
    }
    sb->append(ROW_CLOSE.get());
  }
  // Closes the matrix as well as a row; rows follow each other without a separator.
  sb->append(ROW_CLOSE.get());
  return sb->toString();
}
