/*
 * Checks the stateless helpers for geometry, colours and hit tests, and the random generator,
 * which does keep state: a static 48-bit seed. The generator is compared draw by draw with
 * lrand48, so both sides must start from the same seed and consume one number per call. The other
 * tests mostly run tables of inputs chosen around truncation, 32-bit wrap-around and edges that
 * count as outside.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "framework/gfx/GeometryUtils.h"
#include "framework/util/ImageUtils.h"
#include "framework/util/IntersectionUtils.h"
#include "framework/util/MathUtils.h"
#include "support/Expect.h"

namespace {

// glibc's lrand48 is the same 48-bit generator: an independent reference for the sequence.
void seedReference(int64_t seed) {
  // seed48 takes the state as three 16-bit words, lowest first, and sets all 48 bits. srand48
  // would fix the low 16 bits itself and could not reproduce an arbitrary seed.
  unsigned short s[3] = {static_cast<unsigned short>(seed), static_cast<unsigned short>(seed >> 16),
                         static_cast<unsigned short>(seed >> 32)};
  seed48(s);
}

TEST(MathUtilsTest, GeneratorMatchesDrand48) {
  for (int64_t seed : {int64_t{0}, int64_t{1}, int64_t{1735689600000}, int64_t{0xFFFFFFFFFFFF}}) {
    SCOPED_TRACE(seed);
    kivo_util_MathUtils::setSeed(seed);
    seedReference(seed);
    for (int i = 0; i < 1000; ++i) {
      // One reference draw per pass matches the one call made in the switch; a second draw on
      // either side would shift the rest of the sequence.
      long ref = lrand48();
      switch (i % 3) {
        case 0: ASSERT_EQ(kivo_util_MathUtils::next(), ref); break;
        // The bound is inclusive: random(99) takes the remainder by 100, and -5 to 5 spans 11
        // values.
        case 1: ASSERT_EQ(kivo_util_MathUtils::random(99), ref % 100); break;
        default: ASSERT_EQ(kivo_util_MathUtils::randomRange(-5, 5), -5 + ref % 11); break;
      }
    }
  }
  // Only the low 48 bits of a seed count.
  kivo_util_MathUtils::setSeed(int64_t{1} << 48 | 77);
  // Bit 48 lies just above the state and is dropped, leaving 77.
  EXPECT_EQ(kivo_util_MathUtils::getSeed(), 77);
}

// A seed setting's text: a whole number fixes the sequence; anything else leaves it alone.
TEST(MathUtilsTest, SeedFromASettingsText) {
  ASSERT_TRUE(kivo_util_MathUtils::setSeedFromText("1735689600000"));
  EXPECT_EQ(kivo_util_MathUtils::getSeed(), 1735689600000);
  ASSERT_TRUE(kivo_util_MathUtils::setSeedFromText("-1"));
  // -1 has all bits set, so its low 48 bits remain as 0xFFFFFFFFFFFF.
  EXPECT_EQ(kivo_util_MathUtils::getSeed(), 0xFFFFFFFFFFFF);
  // Refused are empty text, characters before or after the digits, a leading space, a fraction,
  // and a number too large for 64 bits. The seed 5 set in the loop shows whether a refusal touched
  // the state.
  for (const char* bad : {"", "12x", "x12", " 12", "1.5", "99999999999999999999"}) {
    SCOPED_TRACE(bad);
    kivo_util_MathUtils::setSeed(5);
    EXPECT_FALSE(kivo_util_MathUtils::setSeedFromText(bad));
    EXPECT_EQ(kivo_util_MathUtils::getSeed(), 5);
  }
  EXPECT_FALSE(kivo_util_MathUtils::setSeedFromText(nullptr));
}

TEST(MathUtilsTest, RandomRangesIncludingDegenerateOnes) {
  kivo_util_MathUtils::setSeed(42);
  for (int i = 0; i < 200; ++i) {
    // One possible value means a remainder by 1, so the result is fixed.
    ASSERT_EQ(kivo_util_MathUtils::random(0), 0);
    ASSERT_EQ(kivo_util_MathUtils::randomRange(5, 5), 5);
    int32_t r = kivo_util_MathUtils::randomRange(1, 3);
    ASSERT_TRUE(r >= 1 && r <= 3);
  }
  // Spans that wrap to 0 would divide by zero: they take the raw output and never trap.
  for (int i = 0; i < 200; ++i) {
    // Seeding the reference from the current state lines both generators up in mid-sequence.
    int64_t seed = kivo_util_MathUtils::getSeed();
    seedReference(seed);
    long ref = lrand48();
    // The spans are -1 - 0 + 1, 2^32 and 6 - 7 + 1, each 0 in 32 bits. The calls must stay in this
    // order, since each one matches the next lrand48 value.
    ASSERT_EQ(kivo_util_MathUtils::random(-1), ref);
    ASSERT_EQ(kivo_util_MathUtils::randomRange(INT_MIN, INT_MAX), INT_MIN + lrand48());
    // 7 plus a 31-bit number can pass INT_MAX; the cast wraps the reference as the 32-bit sum
    // does.
    ASSERT_EQ(kivo_util_MathUtils::randomRange(7, 6), static_cast<int32_t>(7 + lrand48()));
  }
}

TEST(MathUtilsTest, ClampInterpolateLerpPowerOfTwo) {
  EXPECT_EQ(kivo_util_MathUtils::clamp(15, 0, 10), 10);
  EXPECT_EQ(kivo_util_MathUtils::clamp(-3, 0, 10), 0);
  EXPECT_EQ(kivo_util_MathUtils::clamp(INT_MIN, INT_MIN + 1, INT_MAX), INT_MIN + 1);
  EXPECT_EQ(kivo_util_MathUtils::clamp(INT_MAX, 0, INT_MAX - 1), INT_MAX - 1);

  struct Lerp {
    int32_t a, b, num, den, expected;
  };
  // The change is divided and then added to a: from 100 to 0 at 1/3 it is -100 / 3 = -33, giving
  // 67.
  const Lerp lerps[] = {
      {0, 100, 1, 4, 25}, {100, 0, 1, 3, 67}, {-10, 10, 1, 2, 0}, {0, -7, 1, 2, -3},  // truncates toward zero
      {5, 9, 3, 0, 9},                                                                 // zero den: the end
      {0, INT_MIN, 1, -1, INT_MIN},                                                    // -INT_MIN wraps
  };
  for (const Lerp& l : lerps) EXPECT_EQ(kivo_util_MathUtils::interpolate(l.a, l.b, l.num, l.den), l.expected);
  // The weight is 16.16 fixed point, so 32768 is one half: 100 * 32768 >> 16 = 50.
  EXPECT_EQ(kivo_util_MathUtils::lerpFixed(0, 100, 32768), 50);
  EXPECT_EQ(kivo_util_MathUtils::lerpFixed(100, 0, 32768), 50);
  EXPECT_EQ(kivo_util_MathUtils::lerpFixed(0, -1, 32768), -1);  // the shift is arithmetic
  EXPECT_EQ(kivo_util_MathUtils::lerpFixed(0, 65536, 65536), 0);  // the 32-bit product wraps

  // Zero and negative numbers give 0, and powers of two stay as they are. Above 2^30 the next
  // power is 2^31, which as an int is INT_MIN.
  const std::pair<int32_t, int32_t> pows[] = {{0, 0}, {1, 1}, {2, 2}, {5, 8}, {8, 8}, {1000, 1024},
                                              {1 << 30, 1 << 30}, {-4, 0}, {(1 << 30) + 1, INT_MIN}};
  for (auto [n, p] : pows) EXPECT_EQ(kivo_util_MathUtils::nextPowerOfTwo(n), p) << n;
}

TEST(ImageUtilsTest, PremultiplyAndGray) {
  struct Case {
    uint32_t in;
    bool clearAlpha;
    uint32_t out;
  };
  // Halves drop their fraction: 128 * 128 / 255 = 64.25 becomes 0x40. Full alpha leaves the
  // colours unchanged, and alpha 1 turns 255 into 1.
  const Case cases[] = {
      {0x80FF0000, false, 0x80800000}, {0x80FF0000, true, 0x00800000}, {0x00FFFFFF, false, 0x00000000},
      {0xFF123456, false, 0xFF123456}, {0xFF123456, true, 0x00123456}, {0x80808080, false, 0x80404040},
      {0x01FFFFFF, false, 0x01010101},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<uint32_t>(kivo_util_ImageUtils::premultiply(static_cast<int32_t>(c.in), c.clearAlpha)), c.out)
        << std::hex << c.in;
  }
  EXPECT_EQ(static_cast<uint32_t>(kivo_util_ImageUtils::grayColor(0x80)), 0x80808080u);
  // Gray 255 puts 0xFF in all four bytes, alpha included, which is -1 as an int.
  EXPECT_EQ(kivo_util_ImageUtils::grayColor(255), -1);
}

TEST(IntersectionUtilsTest, RightAndBottomEdgesAreOutside) {
  struct Case {
    int32_t px, py;
    bool in;
  };
  // The rectangle is x 10, y 20, width 30, height 50, so 39 and 69 are the last column and row
  // inside.
  const Case cases[] = {{10, 20, true}, {39, 69, true}, {40, 20, false}, {10, 70, false}, {9, 20, false}, {10, 19, false}};
  for (const Case& c : cases) EXPECT_EQ(kivo_util_IntersectionUtils::pointInRect(c.px, c.py, 10, 20, 30, 50), c.in);
  // A rectangle reaching the top of the int range does not wrap around to negative points.
  EXPECT_TRUE(kivo_util_IntersectionUtils::pointInRect(INT_MAX - 1, 0, INT_MAX - 10, 0, 100, 1));
  // The wrapped 32-bit difference INT_MIN - (INT_MAX - 10) is 11, less than the width of 100, so
  // comparing that difference alone would wrongly accept this point.
  EXPECT_FALSE(kivo_util_IntersectionUtils::pointInRect(INT_MIN, 0, INT_MAX - 10, 0, 100, 1));
}

TEST(GeometryUtilsTest, QuadCornersAndTextureCoordinates) {
  ArrayRef<int32_t> v = Array<int32_t>::make(16);
  // x, y, u, v per corner: positions at offset 0, texture coordinates at offset 2, stride 4.
  kivo_util_GeometryUtils::putQuadInt(v.get(), 0, 4, 1, 2, 3, 4);
  // On a 256 x 128 texture the region (64, 0) of 64 x 32 gives u = 16384 and 32768, v = 0 and
  // 16384. Neither call may disturb the ints the other one wrote.
  kivo_util_GeometryUtils::putTexCoords(v.get(), 2, 4, 256, 128, 64, 0, 64, 32);
  const int32_t expected[] = {65536, 131072, 16384, 0,     196608, 131072, 32768, 0,
                              65536, 262144, 16384, 16384, 196608, 262144, 32768, 16384};
  for (int i = 0; i < 16; ++i) EXPECT_EQ((*v)[i], expected[i]) << i;
  kivo_util_GeometryUtils::putQuad(v.get(), 0, 2, -1, -2, 5, 6);
  const int32_t plain[] = {-1, -2, 5, -2, -1, 6, 5, 6};
  for (int i = 0; i < 8; ++i) EXPECT_EQ((*v)[i], plain[i]) << i;
  // Truncating division, and no trap on a zero texture size.
  kivo_util_GeometryUtils::putTexCoords(v.get(), 0, 2, 3, 0, 1, 1, 1, 1);
  // 65536 / 3 = 21845.33 and 131072 / 3 = 43690.67 lose their fractions; a height of 0 makes v 0.
  const int32_t third[] = {21845, 0, 43690, 0, 21845, 0, 43690, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ((*v)[i], third[i]) << i;
}

TEST(GeometryUtilsTest, CornersOutsideTheArrayWriteNothing) {
  ArrayRef<int32_t> v = Array<int32_t>::make(16);
  struct Case {
    int32_t offset, stride;
  };
  // Corner c writes ints offset + c * stride and the one after. Offset 3 with stride 4 fits until
  // the last corner, which needs ints 15 and 16 of an array ending at 15.
  for (Case c : {Case{3, 4}, Case{-1, 4}, Case{0, 5}, Case{8, -4}, Case{15, 0}}) {
    SCOPED_TRACE(testing::Message() << c.offset << "/" << c.stride);
    KV_EXPECT_THROW(kivo_util_GeometryUtils::putQuad(v.get(), c.offset, c.stride, 7, 7, 7, 7), lang_IndexOutOfBoundsException);
  }
  // Several cases have corners that would fit, so zeros everywhere mean the range is checked
  // before the first write.
  for (int32_t x : *v) EXPECT_EQ(x, 0);
  KV_EXPECT_THROW(kivo_util_GeometryUtils::putQuad(nullptr, 0, 2, 1, 1, 1, 1), lang_IndexOutOfBoundsException);
  // A negative stride walking back inside the array is fine.
  KV_EXPECT_NO_THROW(kivo_util_GeometryUtils::putQuad(v.get(), 12, -4, 1, 2, 3, 4));
  // The corners land at 12, 8, 4 and 0, so the last one, right 3 and bottom 4, is at the front.
  EXPECT_EQ((*v)[0], 3);
  EXPECT_EQ((*v)[1], 4);
}

}  // namespace
