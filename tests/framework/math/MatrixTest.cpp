/*
 * Checks the 4x4 float matrix, its 16.16 fixed-point counterpart and the fixed-point vector.
 * Elements are stored row by row, with the translation at indices 3, 7 and 11, and a product a * b
 * applies b to a point first. Random products are compared with a double-precision reference,
 * while projections, rotations and scalings are compared with matrices worked out by hand.
 * Multiplying into an operand, equality across types and hash folding are covered as well, because
 * each depends on details that ordinary products do not reveal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "framework/math/FP.h"
#include "framework/math/Matrix4f.h"
#include "framework/math/Matrix4x.h"
#include "framework/math/Vector3x.h"
#include "support/Expect.h"

namespace {

constexpr int32_t ONE = 65536;

// Each element of r = a * b against the double-precision product; `unit` is the value of 1.0.
template <class M>
void expectProduct(const M& a, const M& b, const M& r, double unit, double tolerance) {
  for (int row = 0; row < 4; ++row) {
    for (int j = 0; j < 4; ++j) {
      double ref = 0;
      for (int k = 0; k < 4; ++k) ref += a.m[4 * row + k] / unit * (b.m[4 * k + j] / unit);
      EXPECT_NEAR(r.m[4 * row + j], ref * unit, tolerance) << row << "," << j;
    }
  }
}

TEST(Matrix4fTest, Projections) {
  kivo_math_Matrix4f__ref m = new kivo_math_Matrix4f();
  m->setFrustum(-1, 1, -1, 1, 1, 3);
  // With near 1 and far 3, the depth row holds -(3 + 1) / (3 - 1) = -2 and -2 * 3 * 1 / (3 - 1) =
  // -3. The -1 in the last row makes w equal to -z.
  const float frustum[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -3, 0, 0, -1, 0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m->m[i], frustum[i]) << i;
  m->setOrtho(0, 480, 320, 0, -1, 1);
  // Passing bottom 320 and top 0 flips y: the scale is 2 / (0 - 320) and the offset is 1. The
  // comparison treats -0.0 and 0 as equal, so the sign of that entry is not pinned.
  const float ortho[16] = {2.0f / 480, 0, 0, -1, 0, -2.0f / 320, 0, 1, 0, 0, -1, -0.0f, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m->m[i], ortho[i]) << i;

  // Bad arguments throw before anything changes.
  struct Bad {
    bool frustum;
    float l, r, b, t, n, f;
  };
  // The frustum refuses a near or far distance that is not positive, and both projections refuse
  // equal left and right, bottom and top, or near and far, which would divide by zero.
  const Bad bad[] = {
      {true, -1, 1, -1, 1, 0, 3},  {true, -1, 1, -1, 1, 1, -3}, {true, 1, 1, -1, 1, 1, 3},
      {true, -1, 1, 2, 2, 1, 3},   {true, -1, 1, -1, 1, 2, 2},  {false, 3, 3, 0, 1, -1, 1},
      {false, 0, 1, 5, 5, -1, 1},  {false, 0, 1, 0, 1, 4, 4},
  };
  for (const Bad& c : bad) {
    m->setIdentity();
    // The marker makes the matrix differ from the identity, so a setter that reset it before
    // throwing would be noticed.
    m->m[3] = 9;
    kivo_math_Matrix4f__ref before = new kivo_math_Matrix4f();
    // A new matrix is the identity, so multiplying by it takes a copy of m.
    before->multiply(m.get(), before.get());
    if (c.frustum) {
      KV_EXPECT_THROW(m->setFrustum(c.l, c.r, c.b, c.t, c.n, c.f), lang_IllegalArgumentException);
    } else {
      KV_EXPECT_THROW(m->setOrtho(c.l, c.r, c.b, c.t, c.n, c.f), lang_IllegalArgumentException);
    }
    EXPECT_TRUE(m->equals(before.get()));
  }
  // The ortho projection has no sign test.
  KV_EXPECT_NO_THROW(m->setOrtho(1, 0, 1, 0, 1, 0));
}

TEST(Matrix4fTest, MultiplyRoundsEachProductAndMatchesDoubles) {
  // a * b rounds to 1 + 2^-11 on its own; fused with the add it would leave 2^-24.
  float a = 1.0f + std::ldexp(1.0f, -12), c = -(1.0f + std::ldexp(1.0f, -11));
  // Guards the test's own numbers: if the fused result were zero too, the check on R below could
  // not tell the two ways of computing apart.
  ASSERT_NE(std::fma(a, a, c), 0.0f);
  kivo_math_Matrix4f__ref A = new kivo_math_Matrix4f(), B = new kivo_math_Matrix4f(), R = new kivo_math_Matrix4f();
  A->setZero(), B->setZero();
  // Row 0 of A is (a, 1) and column 0 of B is (a, c), so R's first element is a * a + c.
  A->m[0] = a, A->m[1] = 1;
  B->m[0] = a, B->m[4] = c;
  R->multiply(A.get(), B.get());
  EXPECT_EQ(R->m[0], 0.0f);

  std::mt19937 rng(5);
  std::uniform_real_distribution<float> value(-8, 8);
  for (int n = 0; n < 100; ++n) {
    for (float& e : A->m) e = value(rng);
    for (float& e : B->m) e = value(rng);
    R->multiply(A.get(), B.get());
    expectProduct(*A, *B, *R, 1.0, 1e-4);
    kivo_math_Matrix4f__ref copy = new kivo_math_Matrix4f();
    copy->multiply(A.get(), B.get());
    // The target is also the left operand, so an element written too early would spoil later sums.
    // Both calls do the same arithmetic, which is why exact equality is expected.
    A->multiply(A.get(), B.get());  // into an operand
    EXPECT_TRUE(A->equals(copy.get()));
  }
  // Times the identity, into itself: unchanged.
  float before[16];
  std::memcpy(before, R->m, sizeof before);
  kivo_math_Matrix4f__ref I = new kivo_math_Matrix4f();
  R->multiply(R.get(), I.get());
  // Comparing bytes is stricter than equals, which would let 0 turn into -0.
  EXPECT_EQ(std::memcmp(before, R->m, sizeof before), 0);
}

TEST(Matrix4fTest, ArraysEqualityHashAndText) {
  kivo_math_Matrix4f__ref m = new kivo_math_Matrix4f();
  m->m[3] = 5;
  ArrayRef<float> out = Array<float>::make(16);
  m->toArray(out.get());
  // The array is column by column: the element at row 0, column 3 is index 3 in the matrix but 4 *
  // 3 + 0 = 12 in the array.
  EXPECT_EQ((*out)[12], 5.0f);
  EXPECT_EQ((*out)[3], 0.0f);
  EXPECT_EQ((*out)[15], 1.0f);
  KV_EXPECT_THROW(m->toArray(Array<float>::make(15).get()), lang_IndexOutOfBoundsException);

  kivo_math_Matrix4f__ref z = new kivo_math_Matrix4f(), nz = new kivo_math_Matrix4f();
  z->setZero(), nz->setZero();
  nz->m[7] = -0.0f;
  EXPECT_TRUE(z->equals(nz.get()));  // 0 equals -0 ...
  EXPECT_NE(z->hashCode(), nz->hashCode());  // ... though the bit patterns differ
  // The sign-extended patterns fold their high words into the result.
  EXPECT_EQ(nz->hashCode(), static_cast<int32_t>(0x80000000u ^ 0xFFFFFFFFu));
  nz->m[7] = NAN;
  // Equality compares elements even when both sides are the same object, so a NaN makes a matrix
  // unequal to itself.
  EXPECT_FALSE(nz->equals(nz.get()));
  kivo_math_Matrix4x__ref fixed = new kivo_math_Matrix4x();
  EXPECT_FALSE(m->equals(static_cast<lang_Object*>(fixed.get())));
  EXPECT_FALSE(m->equals(static_cast<lang_Object*>(nullptr)));

  kivo_math_Matrix4f__ref t = new kivo_math_Matrix4f();
  t->m[1] = 0.1f;
  // Whole numbers print without a decimal point, and 0.1f shows ten significant digits.
  EXPECT_EQ(t->toString()->toUtf8(), "[[1, 0.1000000015, 0, 0][0, 1, 0, 0][0, 0, 1, 0][0, 0, 0, 1]]");
}

TEST(Matrix4xTest, KnownMatrices) {
  kivo_math_Matrix4x__ref m = new kivo_math_Matrix4x();
  // The fixed-point version takes half the width, half the height, near and far, so these
  // arguments describe the same symmetric frustum as the float test.
  m->setFrustum(ONE, ONE, ONE, 3 * ONE);
  const int32_t frustum[16] = {ONE, 0, 0, 0, 0, ONE, 0, 0, 0, 0, -2 * ONE, -3 * ONE, 0, 0, -ONE, 0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m->m[i], frustum[i]) << i;

  // Scaling after a translation: preScale scales the translation, scale does not.
  m->setIdentity();
  m->translate(ONE, 2 * ONE, 3 * ONE);
  kivo_math_Matrix4x__ref n = new kivo_math_Matrix4x();
  n->setIdentity()->setTranslation(ONE, 2 * ONE, 3 * ONE);
  EXPECT_TRUE(m->equals(n.get()));
  n->scale(2 * ONE, 2 * ONE, 2 * ONE);
  EXPECT_EQ(n->m[3], ONE);
  EXPECT_EQ(n->m[0], 2 * ONE);
  m->preScale(2 * ONE, 2 * ONE, 2 * ONE);
  EXPECT_EQ(m->m[3], 2 * ONE);
  EXPECT_EQ(m->m[11], 6 * ONE);

  m->setIdentity();
  m->setTranslation(7, 8, 9);
  // The exact 0 and ONE below rely on sine and cosine being exact at HALF_PI.
  m->setRotationY(kivo_FP::HALF_PI);
  EXPECT_EQ(m->m[0], 0);
  EXPECT_EQ(m->m[2], ONE);
  EXPECT_EQ(m->m[8], -ONE);
  EXPECT_EQ(m->m[10], 0);
  EXPECT_EQ(m->m[3], 7);  // translation kept

  kivo_math_Matrix4x__ref copy = new kivo_math_Matrix4x(), I = new kivo_math_Matrix4x();
  copy->multiply(m.get(), I.get());
  m->multiply(m.get(), I.get());
  EXPECT_TRUE(m->equals(copy.get()));
}

// The projection a 3D gallery builds: canvas pixels (y down) into clip space. Mixing up rows and
// columns or the side of a product moves the corners off +-1.
TEST(Matrix4xTest, CanvasCornersReachClipSpaceEdges) {
  const int32_t W = 480, H = 320;
  kivo_math_Matrix4x__ref view = new kivo_math_Matrix4x(), m = new kivo_math_Matrix4x();
  view->scale(ONE, -ONE, ONE);
  // The later call acts on the point first. Corner (0, 0) moves to (-240, -160, -320), and the
  // scale flips y to 160.
  view->translate(-W / 2 * ONE, -H / 2 * ONE, -H * ONE);
  // The half extents 120 and 80 at distance 160 grow to 240 and 160 at distance 320, exactly half
  // the canvas. Corner (0, 0) gives x = -240 * 160 / 120 = -320 and y = 160 * 160 / 80 = 320 with
  // w = 320, hence (-1, 1).
  m->setFrustum(W / 4 * ONE, H / 4 * ONE, H / 2 * ONE, 3 * H / 2 * ONE);
  m->multiply(m.get(), view.get());
  struct Corner {
    int32_t x, y;
    double cx, cy;
  };
  for (Corner c : {Corner{0, 0, -1, 1}, Corner{W, 0, 1, 1}, Corner{0, H, -1, -1}, Corner{W, H, 1, -1}}) {
    double v[4] = {double(c.x), double(c.y), 0, 1}, clip[4];
    for (int r = 0; r < 4; ++r) {
      clip[r] = 0;
      for (int k = 0; k < 4; ++k) clip[r] += m->m[4 * r + k] / 65536.0 * v[k];
    }
    EXPECT_NEAR(clip[0] / clip[3], c.cx, 1e-3) << c.x << "," << c.y;
    EXPECT_NEAR(clip[1] / clip[3], c.cy, 1e-3) << c.x << "," << c.y;
  }
}

TEST(Matrix4xTest, MultiplyFixedMatchesDoublesAndConverts) {
  std::mt19937 rng(9);
  std::uniform_int_distribution<int32_t> value(-3 * ONE, 3 * ONE);
  kivo_math_Matrix4x__ref A = new kivo_math_Matrix4x(), B = new kivo_math_Matrix4x(), R = new kivo_math_Matrix4x();
  for (int n = 0; n < 100; ++n) {
    for (int32_t& e : A->m) e = value(rng);
    for (int32_t& e : B->m) e = value(rng);
    R->multiply(A.get(), B.get());
    // Four units allow each of the four products in an element to lose up to one unit.
    expectProduct(*A, *B, *R, 65536.0, 4.0);
    // Here the target is the right operand, the opposite case from the float test.
    B->multiply(A.get(), B.get());
    EXPECT_TRUE(B->equals(R.get()));
  }
  kivo_math_Matrix4f__ref f = new kivo_math_Matrix4f();
  f->setFromFixed(R.get());
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(f->m[i], R->m[i] / 65536.0f);
}

TEST(Matrix4xTest, EqualityAndHashes) {
  kivo_math_Matrix4x__ref a = new kivo_math_Matrix4x(), b = new kivo_math_Matrix4x();
  EXPECT_TRUE(a->equals(static_cast<lang_Object*>(b.get())));
  EXPECT_EQ(a->hashCode(), 0);  // four equal diagonal entries cancel
  b->m[14] = -1;
  EXPECT_FALSE(a->equals(static_cast<lang_Object*>(b.get())));
  EXPECT_EQ(b->hashCode(), static_cast<int32_t>(0xFFFFFFFFu ^ 0xFFFFFFFFu));  // one negative: high word all ones
  b->m[13] = 5;
  // The diagonal entries cancel and -1 sign-extends to 64 set bits. The low word is 0xFFFFFFFF ^
  // 5, and folding in the high word 0xFFFFFFFF leaves 5.
  EXPECT_EQ(b->hashCode(), static_cast<int32_t>((0xFFFFFFFFu ^ 5u) ^ 0xFFFFFFFFu));
  kivo_math_Matrix4f__ref f = new kivo_math_Matrix4f();
  EXPECT_FALSE(a->equals(static_cast<lang_Object*>(f.get())));
  EXPECT_FALSE(a->equals(static_cast<lang_Object*>(nullptr)));

  kivo_math_Vector3x__ref v = new kivo_math_Vector3x(1, 2, 4), w = new kivo_math_Vector3x(1, 2, 4);
  EXPECT_EQ(v->hashCode(), 7);
  EXPECT_TRUE(v->equals(w.get()));
  w->setZero();
  EXPECT_FALSE(v->equals(w.get()));
  EXPECT_FALSE(v->equals(a.get()));
  EXPECT_EQ(w->hashCode(), 0);
}

}  // namespace
