/*
 * Exercises signed 16.16 fixed-point arithmetic, where 65536 is 1.0 and a raw unit is 1/65536.
 * Tables of operands and expected raw results pin the rounding direction, wrap-around and
 * zero-divisor results of the basic operations. Sine, cosine and square root are also swept over
 * ranges and held against a floating-point reference or the defining inequality.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "framework/math/FP.h"

namespace {

// Tests of one-operand functions share this struct and leave b at 0.
struct BinaryCase {
  int32_t a, b, expected;
};

TEST(FPTest, MultiplyKeepsBits16To47RoundingDown) {
  // The 64-bit product is shifted right by 16, so -1 * 1 stays -1 instead of becoming 0, while 1 *
  // 1 gives 0.
  const BinaryCase cases[] = {
      {65536, 12345, 12345},     {-131072, 98304, -196608}, {1, 1, 0},
      {-1, 1, -1},               {-1, -1, 0},               {32768, 3, 1},
      {-32768, 3, -2},           // -1.5 units rounds toward minus infinity
      {0x7FFFFFFF, 0x7FFFFFFF, static_cast<int32_t>((int64_t{0x7FFFFFFF} * 0x7FFFFFFF) >> 16)},
      {INT_MIN, INT_MIN, 0},     // 2^62 >> 16 = 2^46: the low 32 bits are 0
      {INT_MIN, 65536, INT_MIN}, {0x40000000, 0x40000, 0},  // 2^30 * 4.0 wraps to 0
  };
  for (const BinaryCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " * " << c.b);
    EXPECT_EQ(kivo_FP::mul(c.a, c.b), c.expected);
  }
}

TEST(FPTest, DivideTruncatesThenShifts) {
  // Two roundings meet here. -65536 / 196608 is -2^48 / 196608, truncated to -1431655765, and the
  // shift by 16 then rounds down to -21846; the positive case gives 21845. A zero divisor yields
  // the limit with the dividend's sign, or 0 for 0 / 0.
  const BinaryCase cases[] = {
      {65536, 196608, 21845}, {-65536, 196608, -21846}, {196608, 131072, 98304},
      {-1, 196608, -1},       {1, 196608, 0},           {65536, -65536, -65536},
      {INT_MIN, 65536, INT_MIN},
      {INT_MIN, -1, 0},  // -2^63 / -1 wraps; its shifted low bits are 0
      {INT_MAX, -1, static_cast<int32_t>((-(int64_t{INT_MAX} << 32)) >> 16)},
      {5, 0, INT_MAX},        {-5, 0, INT_MIN},         {0, 0, 0},
  };
  for (const BinaryCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
    EXPECT_EQ(kivo_FP::div(c.a, c.b), c.expected);
  }
}

TEST(FPTest, AbsFloorRound) {
  struct Case {
    int32_t x, abs, floor, round;
  };
  // Rounding adds 32768 and then floors, so halves go up: 98304 (1.5) gives 131072, but -98304
  // (-1.5) gives -65536. INT_MIN has no positive counterpart, so abs returns it unchanged.
  const Case cases[] = {
      {-1, 1, -65536, 0},          {-32768, 32768, -65536, 0},    {196608, 196608, 196608, 196608},
      {98304, 98304, 65536, 131072}, {32768, 32768, 0, 65536},     {-98304, 98304, -131072, -65536},
      {98303, 98303, 65536, 65536},  {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
      {INT_MAX, INT_MAX, 0x7FFF0000, INT_MIN},  // the rounding add wraps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(kivo_FP::abs(c.x), c.abs);
    EXPECT_EQ(kivo_FP::floor(c.x), c.floor);
    EXPECT_EQ(kivo_FP::round(c.x), c.round);
  }
}

TEST(FPTest, SineAndCosineAtKnownAngles) {
  struct Case {
    int32_t x, sin;
  };
  // 205888 is pi in this format. At 51472, a quarter of pi, the expected 46344 is the
  // approximation's own result; the true sine is nearer 46341.
  const Case cases[] = {
      {0, 0},          {51472, 46344},   {102944, 65536},  {205888, 0},       {308832, -65536},
      {-102944, -65536}, {411776, 0},    {-411776, 0},     {411776 + 102944, 65536},
      {-308832, 65536},  {-51472, -46344},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(kivo_FP::sin(c.x), c.sin);
  }
  EXPECT_EQ(kivo_FP::cos(0), 65536);
  EXPECT_EQ(kivo_FP::cos(205888), -65536);
  EXPECT_EQ(kivo_FP::cos(102944), 0);
  // The subtraction in cos wraps rather than overflowing.
  EXPECT_EQ(kivo_FP::cos(INT_MIN), kivo_FP::sin(static_cast<int32_t>(102944u - 0x80000000u)));
}

TEST(FPTest, SineSweepStaysCloseToTheTrueSine) {
  // Small steps over several turns catch width and shift mistakes that single samples miss.
  int worst = 0;
  for (int32_t x = -2 * 411776; x <= 4 * 411776; x += 97) {
    // Scales the angle so that 205888 maps to pi itself; otherwise the constant's rounding error
    // would add up over the turns.
    double angle = x / 65536.0 * (3.14159265358979 / (205888 / 65536.0));
    int s = kivo_FP::sin(x);
    int c = kivo_FP::cos(x);
    worst = std::max(worst, std::abs(s - static_cast<int>(std::lround(std::sin(angle) * 65536))));
    worst = std::max(worst, std::abs(c - static_cast<int>(std::lround(std::cos(angle) * 65536))));
    ASSERT_LE(std::abs(s), 65536);
  }
  EXPECT_LE(worst, 40);
}

TEST(FPTest, ToRadiansUsesA64BitProduct) {
  // One degree gives 205888 / 180 = 1143.8, cut to 1143, and the negative case gives -1143, so the
  // conversion truncates toward zero.
  const BinaryCase cases[] = {
      {11796480, 0, 205888}, {65536, 0, 1143},  {-65536, 0, -1143},
      {23592960, 0, 411776},  // 360 degrees: the 32-bit product would overflow
      {-23592960, 0, -411776}, {0, 0, 0},
  };
  for (const BinaryCase& c : cases) {
    SCOPED_TRACE(c.a);
    EXPECT_EQ(kivo_FP::toRadians(c.a), c.expected);
  }
}

TEST(FPTest, IntegerSquareRoot) {
  for (int32_t n = 1; n < (1 << 20); ++n) {
    int32_t r = kivo_FP::sqrt(n);
    ASSERT_TRUE(int64_t{r} * r <= n && int64_t{r + 1} * (r + 1) > n) << n;
  }
  // Negative input gives 0. 46340 is the largest possible root, since 46341 squared exceeds
  // INT_MAX.
  const BinaryCase cases[] = {{0, 0, 0}, {-5, 0, 0}, {INT_MIN, 0, 0}, {15, 0, 3}, {16, 0, 4},
                              {INT_MAX, 0, 46340}, {46340 * 46340, 0, 46340}, {46340 * 46340 - 1, 0, 46339}};
  for (const BinaryCase& c : cases) EXPECT_EQ(kivo_FP::sqrt(c.a), c.expected) << c.a;
}

}  // namespace
