/*
 * Checks rectangle intersection, equality and hashing. intersect narrows the rectangle it is
 * called on and returns whether anything is left, while intersects only answers the question.
 */
#include <gtest/gtest.h>

#include <climits>

#include "framework/gfx/Rectangle.h"

namespace {

TEST(RectangleTest, IntersectTable) {
  struct Case {
    kivo_Rectangle a, b;
    bool nonEmpty;
    int32_t x, y, w, h;
  };
  // Left is the larger left edge and width the smaller right edge less that: 20 and 10 - 20 = -10
  // for the rectangles apart. In the last row the right edge INT_MAX - 1 + 10 exceeds an int, yet
  // the width must come out as 1.
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, true, 5, 5, 5, 5},
      {{0, 0, 64, 64}, {8, 8, 16, 16}, true, 8, 8, 16, 16},
      {{0, 0, 10, 10}, {10, 0, 5, 5}, false, 10, 0, 0, 5},      // touching edges
      {{0, 0, 10, 10}, {20, 20, 5, 5}, false, 20, 20, -10, -10},  // apart
      {{0, 0, 0, 10}, {0, 0, 10, 10}, false, 0, 0, 0, 10},      // zero width
      {{INT_MAX - 1, 0, 10, 10}, {0, 0, INT_MAX, 10}, true, INT_MAX - 1, 0, 1, 10},  // no wrap
  };
  for (const Case& c : cases) {
    kivo_Rectangle r(c.a.x, c.a.y, c.a.width, c.a.height);
    EXPECT_EQ(r.intersect(c.b), c.nonEmpty) << c.a.x << "," << c.a.y;
    // The result is written even when intersect returns false, so zero and negative sizes are
    // checked too.
    EXPECT_TRUE(r.sameAs(c.x, c.y, c.w, c.h)) << r.x << " " << r.y << " " << r.width << " " << r.height;
  }
}

TEST(RectangleTest, EqualsAndIntersects) {
  kivo_Rectangle__ref a = new kivo_Rectangle(1, 2, 3, 4);
  kivo_Rectangle__ref b = new kivo_Rectangle(1, 2, 3, 4);
  kivo_Rectangle__ref c = new kivo_Rectangle(4, 2, 3, 4);
  EXPECT_TRUE(a->equals(b.get()));
  EXPECT_EQ(a->hashCode(), b->hashCode());
  EXPECT_FALSE(a->equals(c.get()));
  EXPECT_FALSE(a->equals(nullptr));
  EXPECT_TRUE(a->intersects(b.get()));
  EXPECT_FALSE(a->intersects(c.get()));  // shares only the edge x = 4
  EXPECT_TRUE(a->intersects(a.get()));
}

}  // namespace
