#include "framework/math/Matrix4x.h"

#include <cstring>

#include "framework/math/FP.h"

namespace {

int32_t add(int32_t x, int32_t y) { return static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(y)); }
int32_t neg(int32_t x) { return static_cast<int32_t>(0u - static_cast<uint32_t>(x)); }

}  // namespace

void kivo_math_Matrix4x::setZero() noexcept { std::memset(m, 0, sizeof m); }

kivo_math_Matrix4x* kivo_math_Matrix4x::setIdentity() noexcept {
  setZero();
  m[0] = m[5] = m[10] = m[15] = 65536;
  return this;
}

void kivo_math_Matrix4x::setTranslation(int32_t x, int32_t y, int32_t z) noexcept {
  m[3] = x, m[7] = y, m[11] = z;
}

void kivo_math_Matrix4x::setFrustum(int32_t halfWidth, int32_t halfHeight, int32_t near, int32_t far) noexcept {
  int32_t depth = static_cast<int32_t>(static_cast<uint32_t>(far) - static_cast<uint32_t>(near));
  setZero();
  m[0] = kivo_FP::div(near, halfWidth);
  m[5] = kivo_FP::div(near, halfHeight);
  m[10] = neg(kivo_FP::div(add(far, near), depth));
  m[11] = static_cast<int32_t>(static_cast<uint32_t>(kivo_FP::mul(near, kivo_FP::div(far, depth))) * static_cast<uint32_t>(-2));
  m[14] = -65536;
}

void kivo_math_Matrix4x::scale(int32_t sx, int32_t sy, int32_t sz) noexcept {
  for (int r = 0; r < 3; ++r) {
    m[4 * r] = kivo_FP::mul(m[4 * r], sx);
    m[4 * r + 1] = kivo_FP::mul(m[4 * r + 1], sy);
    m[4 * r + 2] = kivo_FP::mul(m[4 * r + 2], sz);
  }
}

void kivo_math_Matrix4x::preScale(int32_t sx, int32_t sy, int32_t sz) noexcept {
  const int32_t s[3] = {sx, sy, sz};
  for (int r = 0; r < 3; ++r) {
    for (int j = 0; j < 4; ++j) m[4 * r + j] = kivo_FP::mul(m[4 * r + j], s[r]);
  }
}

void kivo_math_Matrix4x::translate(int32_t x, int32_t y, int32_t z) noexcept {
  for (int r = 0; r < 3; ++r) {
    int32_t t = add(add(kivo_FP::mul(m[4 * r], x), kivo_FP::mul(m[4 * r + 1], y)), kivo_FP::mul(m[4 * r + 2], z));
    m[4 * r + 3] = add(m[4 * r + 3], t);
  }
}

void kivo_math_Matrix4x::setRotationY(int32_t angle) noexcept {
  int32_t co = kivo_FP::cos(angle), si = kivo_FP::sin(angle);
  m[0] = co, m[2] = si;
  m[8] = neg(si), m[10] = co;
  m[5] = 65536;
  m[1] = m[4] = m[6] = m[9] = 0;
}

void kivo_math_Matrix4x::multiply(const kivo_math_Matrix4x* a, const kivo_math_Matrix4x* b) noexcept {
  int32_t r[16];
  for (int row = 0; row < 4; ++row) {
    for (int j = 0; j < 4; ++j) {
      int32_t s = 0;
      for (int k = 0; k < 4; ++k) s = add(s, kivo_FP::mul(a->m[4 * row + k], b->m[4 * k + j]));
      r[4 * row + j] = s;
    }
  }
  std::memcpy(m, r, sizeof m);
}

bool kivo_math_Matrix4x::equals(const kivo_math_Matrix4x* other) noexcept {
  return other && std::memcmp(m, other->m, sizeof m) == 0;
}

bool kivo_math_Matrix4x::equals(lang_Object* other) {
  auto* o = dynamic_cast<kivo_math_Matrix4x*>(other);
  return o && equals(static_cast<const kivo_math_Matrix4x*>(o));
}

int32_t kivo_math_Matrix4x::hashCode() {
  int64_t h = 0;
  for (int32_t e : m) h ^= static_cast<int64_t>(e);
  return static_cast<int32_t>(h) ^ static_cast<int32_t>(h >> 32);
}
