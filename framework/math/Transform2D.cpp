#include "framework/math/Transform2D.h"

#include "framework/math/FP.h"

namespace {

// Sums wrap at 32 bits.
int32_t add(int32_t x, int32_t y) { return static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(y)); }

}  // namespace

kivo_Transform2D* kivo_Transform2D::setIdentity() noexcept {
  a = d = 65536;
  b = tx = c = ty = 0;
  return this;
}

void kivo_Transform2D::set(const kivo_Transform2D* o) noexcept {
  a = o->a, b = o->b, tx = o->tx;
  c = o->c, d = o->d, ty = o->ty;
}

void kivo_Transform2D::setScaleXY(int32_t sx, int32_t sy) noexcept {
  a = sx, d = sy;
  b = c = 0;
}

void kivo_Transform2D::setRotationScale(int32_t cos, int32_t sin, int32_t sx, int32_t sy) noexcept {
  int32_t negSin = static_cast<int32_t>(0u - static_cast<uint32_t>(sin));
  a = kivo_FP::mul(cos, sx);
  b = kivo_FP::mul(negSin, sy);
  c = kivo_FP::mul(sin, sx);
  d = kivo_FP::mul(cos, sy);
}

kivo_Transform2D* kivo_Transform2D::setTranslation(int32_t x, int32_t y) noexcept {
  tx = x, ty = y;
  return this;
}

void kivo_Transform2D::translate(int32_t dx, int32_t dy) noexcept {
  tx = add(tx, dx);
  ty = add(ty, dy);
}

void kivo_Transform2D::translateLocal(int32_t x, int32_t y) noexcept {
  tx = add(tx, add(kivo_FP::mul(a, x), kivo_FP::mul(b, y)));
  ty = add(ty, add(kivo_FP::mul(c, x), kivo_FP::mul(d, y)));
}

void kivo_Transform2D::multiply(const kivo_Transform2D* A, const kivo_Transform2D* B) noexcept {
  using F = kivo_FP;
  // Every product is formed before a field is written: A or B may be this.
  int32_t na = add(F::mul(A->a, B->a), F::mul(A->b, B->c));
  int32_t nb = add(F::mul(A->a, B->b), F::mul(A->b, B->d));
  int32_t ntx = add(add(F::mul(A->a, B->tx), F::mul(A->b, B->ty)), A->tx);
  int32_t nc = add(F::mul(A->c, B->a), F::mul(A->d, B->c));
  int32_t nd = add(F::mul(A->c, B->b), F::mul(A->d, B->d));
  int32_t nty = add(add(F::mul(A->c, B->tx), F::mul(A->d, B->ty)), A->ty);
  a = na, b = nb, tx = ntx;
  c = nc, d = nd, ty = nty;
}

int32_t kivo_Transform2D::transformX(int32_t x, int32_t y) const noexcept {
  return add(add(kivo_FP::mul(a, x), kivo_FP::mul(b, y)), tx);
}

int32_t kivo_Transform2D::transformY(int32_t x, int32_t y) const noexcept {
  return add(add(kivo_FP::mul(c, x), kivo_FP::mul(d, y)), ty);
}

bool kivo_Transform2D::equals(lang_Object* other) {
  auto* o = dynamic_cast<kivo_Transform2D*>(other);
  return o && a == o->a && b == o->b && tx == o->tx && c == o->c && d == o->d && ty == o->ty;
}
