/*
 * Checks a 2D affine transform in 16.16 fixed point, whose rows are (a, b, tx) and (c, d, ty).
 * Setters and moves are checked through mapped points and direct field reads, and random products
 * through a double-precision reference. In a product the right operand acts on the point first,
 * and the target may be one of the operands.
 */
#include <gtest/gtest.h>

#include <random>

#include "framework/math/FP.h"
#include "framework/math/Transform2D.h"
#include "support/Expect.h"

namespace {

constexpr int32_t ONE = 65536;

struct Point {
  int32_t x, y;
};

// Both coordinates are computed from the original p, so calls can be nested to chain transforms.
Point apply(const kivo_Transform2D& t, Point p) { return {t.transformX(p.x, p.y), t.transformY(p.x, p.y)}; }

TEST(Transform2DTest, SettersAndMoves) {
  kivo_Transform2D__ref t = new kivo_Transform2D();
  EXPECT_EQ(apply(*t, {3 * ONE, -2 * ONE}).x, 3 * ONE);  // a new transform is the identity
  t->setTranslation(5 * ONE, 7 * ONE);
  // Setting the scale keeps the translation: 1 maps to 2 * 1 + 5 = 7 in x and 2 * 1 + 7 = 9 in y.
  t->setScale(2 * ONE);
  Point p = apply(*t, {ONE, ONE});
  EXPECT_EQ(p.x, 7 * ONE);
  EXPECT_EQ(p.y, 9 * ONE);

  // translateLocal moves along the scaled axes, translate in output units.
  t->translateLocal(ONE, 2 * ONE);
  // The local move is scaled by 2 before it is added: 5 + 2 * 1 = 7 and 7 + 2 * 2 = 11. The plain
  // move after it adds 1 and 2 as they are.
  EXPECT_EQ(t->tx, 7 * ONE);
  EXPECT_EQ(t->ty, 11 * ONE);
  t->translate(ONE, 2 * ONE);
  EXPECT_EQ(t->tx, 8 * ONE);
  EXPECT_EQ(t->ty, 13 * ONE);

  // A quarter turn: (1, 0) -> (0, 1) and (0, 1) -> (-1, 0).
  kivo_Transform2D__ref r = new kivo_Transform2D();
  r->setRotationScale(kivo_FP::cos(kivo_FP::HALF_PI), kivo_FP::sin(kivo_FP::HALF_PI), ONE, ONE);
  EXPECT_EQ(r->c, ONE);
  Point q = apply(*r, {ONE, 0});
  EXPECT_EQ(q.x, 0);
  EXPECT_EQ(q.y, ONE);
  q = apply(*r, {0, ONE});
  EXPECT_EQ(q.x, -ONE);
  EXPECT_EQ(q.y, 0);
  // Rotation after scale: the x axis is stretched before it turns.
  r->setRotationScale(0, ONE, 2 * ONE, 3 * ONE);
  EXPECT_EQ(apply(*r, {ONE, 0}).y, 2 * ONE);
  EXPECT_EQ(apply(*r, {0, ONE}).x, -3 * ONE);

  t->setScaleXY(ONE / 2, 4 * ONE);
  EXPECT_EQ(t->a, ONE / 2);
  EXPECT_EQ(t->d, 4 * ONE);
  EXPECT_EQ(t->tx, 8 * ONE);
  EXPECT_EQ(t->setIdentity()->tx, 0);
}

TEST(Transform2DTest, MultiplyMatchesADoubleReference) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int32_t> value(-4 * ONE, 4 * ONE);
  for (int n = 0; n < 200; ++n) {
    kivo_Transform2D__ref A = new kivo_Transform2D(), B = new kivo_Transform2D(), R = new kivo_Transform2D();
    for (kivo_Transform2D* t : {A.get(), B.get()}) {
      t->a = value(rng), t->b = value(rng), t->tx = value(rng);
      t->c = value(rng), t->d = value(rng), t->ty = value(rng);
    }
    R->multiply(A.get(), B.get());
    auto ref = [](double x) { return x / 65536.0; };
    double a = ref(A->a) * ref(B->a) + ref(A->b) * ref(B->c);
    double tx = ref(A->a) * ref(B->tx) + ref(A->b) * ref(B->ty) + ref(A->tx);
    double d = ref(A->c) * ref(B->b) + ref(A->d) * ref(B->d);
    double ty = ref(A->c) * ref(B->tx) + ref(A->d) * ref(B->ty) + ref(A->ty);
    // Each product rounds down by less than one unit.
    EXPECT_NEAR(R->a, a * 65536, 2.0);
    EXPECT_NEAR(R->tx, tx * 65536, 2.0);
    EXPECT_NEAR(R->d, d * 65536, 2.0);
    EXPECT_NEAR(R->ty, ty * 65536, 2.0);
    // B first, then A, the same as mapping a point through both.
    Point p = {value(rng), value(rng)};
    Point viaBoth = apply(*A, apply(*B, p));
    // The slack is wider than for the fields because rounding errors in R and in B's mapped point
    // are multiplied by values of up to 4.0.
    EXPECT_NEAR(apply(*R, p).x, viaBoth.x, 64.0);

    // Into one of its own operands.
    kivo_Transform2D__ref square = new kivo_Transform2D();
    square->multiply(A.get(), A.get());
    A->multiply(A.get(), A.get());
    EXPECT_TRUE(A->equals(square.get()));
    // B takes R's values first, so both calls below start from equal inputs. A already holds its
    // own square here.
    B->set(R.get());
    B->multiply(A.get(), B.get());
    R->multiply(A.get(), R.get());
    EXPECT_TRUE(B->equals(R.get()));
  }
}

TEST(Transform2DTest, EqualsComparesAllSixFields) {
  kivo_Transform2D__ref a = new kivo_Transform2D(), b = new kivo_Transform2D();
  EXPECT_TRUE(a->equals(b.get()));
  int32_t kivo_Transform2D::*fields[] = {&kivo_Transform2D::a, &kivo_Transform2D::b, &kivo_Transform2D::tx,
                                         &kivo_Transform2D::c, &kivo_Transform2D::d, &kivo_Transform2D::ty};
  for (auto f : fields) {
    // Restoring b on each pass leaves exactly one field different, by a single raw unit.
    b->set(a.get());
    (*b).*f += 1;
    EXPECT_FALSE(a->equals(b.get()));
  }
  EXPECT_FALSE(a->equals(nullptr));
  lang_Object__ref other = new kivo_Base();
  EXPECT_FALSE(a->equals(other.get()));
}

}  // namespace
