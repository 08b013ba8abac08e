/*
 * Checks the conversion of integers and floats to text and of text back to integers. Integers are
 * compared with literals at the limits of their types, and formatting followed by parsing must
 * return the same value. Floats are compared both with literals and with the text the C library
 * produces, over a systematic sweep of bit patterns and then a random one. Some formatters append
 * to a text buffer; others fill a caller's char array and return the length, which the helper
 * turns into a string.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "framework/text/buffer/TextBuffer.h"
#include "framework/text/buffer/TextFormat.h"
#include "support/Expect.h"

namespace {

// The cases sit where the number of digits changes and at the type's limits. INT32_MIN needs care
// because its magnitude, 2147483648, does not fit in an int32_t.
TEST(TextFormatTest, DecimalInt) {
  struct Case {
    int32_t v;
    const char* expected;
  } cases[] = {{0, "0"},
               {7, "7"},
               {-5, "-5"},
               {9, "9"},
               {10, "10"},
               {999999999, "999999999"},
               {1000000000, "1000000000"},
               {2147483647, "2147483647"},
               {-2147483647, "-2147483647"},
               {INT32_MIN, "-2147483648"}};
  for (const Case& c : cases) {
    kivo_TextBuffer__ref b = new kivo_TextBuffer();
    kivo_TextFormat::formatIntToBuffer(b.get(), c.v);
    EXPECT_EQ(b->toString()->toUtf8(), c.expected);
  }
}

// 4294967296 is 2 to the 32nd and would come out as 0 if only the low half were formatted.
TEST(TextFormatTest, DecimalLong) {
  struct Case {
    int64_t v;
    const char* expected;
  } cases[] = {{0, "0"},
               {-1, "-1"},
               {999999999999999999LL, "999999999999999999"},
               {1000000000000000000LL, "1000000000000000000"},
               {INT64_MAX, "9223372036854775807"},
               {INT64_MIN + 1, "-9223372036854775807"},
               {INT64_MIN, "-9223372036854775808"},
               {4294967296LL, "4294967296"}};
  for (const Case& c : cases) {
    kivo_TextBuffer__ref b = new kivo_TextBuffer();
    kivo_TextFormat::formatToBuffer(b.get(), c.v);
    EXPECT_EQ(b->toString()->toUtf8(), c.expected);
  }
}

// Negative values are a minus and the magnitude, not two's complement digits: -1 in radix 16 is
// "-1" rather than "ffffffff". INT32_MIN in radix 2 is the longest result, a sign and 32 digits.
TEST(TextFormatTest, RadixIsSignAndMagnitude) {
  struct Case {
    int32_t v;
    int32_t radix;
    const char* expected;
  } cases[] = {{255, 16, "ff"},         {16, 16, "10"},          {0, 16, "0"},
               {-1, 16, "-1"},          {INT32_MIN, 16, "-80000000"}, {INT32_MAX, 16, "7fffffff"},
               {5, 2, "101"},           {-8, 8, "-10"},          {35, 36, "z"},
               {-123, 10, "-123"},      {INT32_MIN, 2, "-10000000000000000000000000000000"}};
  for (const Case& c : cases) {
    kivo_TextBuffer__ref b = new kivo_TextBuffer();
    kivo_TextFormat::formatRadixToBuffer(b.get(), c.v, c.radix);
    EXPECT_EQ(b->toString()->toUtf8(), c.expected) << c.v << " radix " << c.radix;
  }
  kivo_TextBuffer__ref b = new kivo_TextBuffer();
  // The values just outside 2 to 36 are refused, and the empty buffer afterwards shows that the
  // radix is checked before anything is written.
  for (int32_t radix : {-16, 0, 1, 37}) {
    KV_EXPECT_THROW(kivo_TextFormat::formatRadixToBuffer(b.get(), 5, radix), lang_IllegalArgumentException);
  }
  EXPECT_EQ(b->length(), 0);
}

// Overflow has to be judged by value and not by the count of digits, since the last case has far
// more than 19 digits and is still -1. INT64_MIN must parse although its magnitude has no positive
// counterpart in 64 bits.
TEST(TextFormatTest, ParseLongAcceptsSignedDecimal) {
  struct Case {
    const char* text;
    int64_t expected;
  } cases[] = {{"+7", 7},
               {"-0", 0},
               {"007", 7},
               {"+5", 5},
               {"0", 0},
               {"2147483648", 2147483648LL},
               {"9223372036854775807", INT64_MAX},
               {"-9223372036854775808", INT64_MIN},
               {"-00000000000000000000000001", -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(kivo_TextFormat::parseLong(S(c.text).get()), c.expected) << c.text;
  }
}

TEST(TextFormatTest, ParseLongRejectsEveryMalformedOrOverflowingText) {
  // 184467440737095516160 is ten times 2 to the 64th and wraps to exactly 0; 25000000000000000000
  // wraps to 6553255926290448384, still positive. Neither can be caught by looking for a negative
  // result. Blanks around the number are not skipped but refused.
  const char* bad[] = {"",
                       "+",
                       "-",
                       "12a",
                       "1e5",
                       " 5",
                       "5 ",
                       "1.0",
                       "0x10",
                       "--1",
                       "9223372036854775808",
                       "-9223372036854775809",
                       "99999999999999999999",
                       // a check on the wrapped product alone lets these two through
                       "25000000000000000000",
                       "27000000000000000000",
                       "184467440737095516160"};
  for (const char* t : bad) {
    KV_EXPECT_THROW(kivo_TextFormat::parseLong(S(t).get()), lang_NumberFormatException);
  }
  KV_EXPECT_THROW(kivo_TextFormat::parseLong(nullptr), lang_NumberFormatException);
}

// A digit must be below the radix: "g" stands for 16 and fails in radix 16, while "z" is 35 and
// fits radix 36. The magnitude 8000000000000000 is accepted only with a minus. An invalid radix
// raises the number format error here, unlike in formatRadixToBuffer.
TEST(TextFormatTest, ParseLongRadixReadsBothLetterCases) {
  EXPECT_EQ(kivo_TextFormat::parseLongRadix(S("ff").get(), 16), 255);
  EXPECT_EQ(kivo_TextFormat::parseLongRadix(S("FF").get(), 16), 255);
  EXPECT_EQ(kivo_TextFormat::parseLongRadix(S("-7fffffffffffffff").get(), 16), -INT64_MAX);
  EXPECT_EQ(kivo_TextFormat::parseLongRadix(S("-8000000000000000").get(), 16), INT64_MIN);
  EXPECT_EQ(kivo_TextFormat::parseLongRadix(S("zz").get(), 36), 35 * 36 + 35);
  KV_EXPECT_THROW(kivo_TextFormat::parseLongRadix(S("8000000000000000").get(), 16), lang_NumberFormatException);
  KV_EXPECT_THROW(kivo_TextFormat::parseLongRadix(S("g").get(), 16), lang_NumberFormatException);
  KV_EXPECT_THROW(kivo_TextFormat::parseLongRadix(S("1").get(), 0), lang_NumberFormatException);
}

// Both ends of the range are included because INT64_MIN has to survive the sign handling in each
// direction.
TEST(TextFormatTest, FormatAndParseRoundTrip) {
  for (int64_t v : std::initializer_list<int64_t>{INT64_MIN, INT64_MIN + 1, -1000000000000000000LL, -1, 0, 1, 99, INT64_MAX}) {
    kivo_TextBuffer__ref b = new kivo_TextBuffer();
    kivo_TextFormat::formatToBuffer(b.get(), v);
    EXPECT_EQ(kivo_TextFormat::parseLong(b->toString().get()), v);
  }
}

std::string formatted(float v) {
  char out[kivo_TextFormat::NUMBER_TEXT_MAX];
  // The text is taken by its returned length, so no terminator is needed. The array is filled
  // while the arguments are evaluated, before the string constructor reads it.
  return std::string(out, static_cast<size_t>(kivo_TextFormat::formatFloat(v, out)));
}

// Copying the bytes reinterprets them without breaking the aliasing rules, as a pointer cast
// would.
float fromBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// The float's text of the boxed numbers ("%.10g" through the C library, in the C locale).
std::string printed(float v) { return lang_Float::toString(v)->toUtf8(); }

// Ten significant digits are kept and trailing zeros dropped. Exponent form starts below 1e-4 and
// at 1e10: 4294967296 has ten digits and stays fixed, while 1e10 needs eleven. The float nearest
// 1e-4 lies slightly below it and therefore takes the exponent form.
TEST(TextFormatTest, FloatsAsPrintfWritesThemToTenDigits) {
  struct Case {
    float v;
    const char* expected;
  } cases[] = {
      {0.0f, "0"},
      {-0.0f, "-0"},
      {1.5f, "1.5"},
      {1.1f, "1.100000024"},
      {123456.75f, "123456.75"},
      {1e10f, "1e+10"},
      {4294967296.0f, "4294967296"},
      {1e-4f, "9.999999747e-05"},  // the last fixed and the first exponent forms
      {0.0001f, "9.999999747e-05"},
      {0x1p-13f, "0.0001220703125"},
      {3.4028235e38f, "3.402823466e+38"},
      {1.17549435e-38f, "1.175494351e-38"},
      {fromBits(1), "1.401298464e-45"},           // the smallest subnormal
      {fromBits(0x007FFFFF), "1.175494211e-38"},  // the largest subnormal
      // exact ties at the eleventh digit go to the even tenth, down and up
      {0x1p-15f, "3.051757812e-05"},   // 3.0517578125e-05
      {0x3p-14f, "0.0001831054688"},   // 0.00018310546875
      {0x7p-15f, "0.0002136230469"},   // 0.000213623046875
      {0x1p-16f, "1.525878906e-05"},   // 1.52587890625e-05: below the tie
      {0x1p-25f, "2.980232239e-08"},
      {16777216.0f, "16777216"},
      {-2.5f, "-2.5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatted(c.v), c.expected) << c.expected;
    // The literal pins the text itself, and this second comparison ties it to the library's
    // rounding.
    EXPECT_EQ(formatted(c.v), printed(c.v)) << c.expected;
  }
  // The non-finite values are checked against literals alone, since the sweeps below leave them
  // out.
  EXPECT_EQ(formatted(std::numeric_limits<float>::infinity()), "inf");
  EXPECT_EQ(formatted(-std::numeric_limits<float>::infinity()), "-inf");
  EXPECT_EQ(formatted(std::numeric_limits<float>::quiet_NaN()), "nan");
}

TEST(TextFormatTest, FloatsMatchTheLibraryOnEveryExponentAndRandomBits) {
  // Each power of two and its neighbours, both signs: every exponent, normal and subnormal.
  for (uint32_t e = 0; e < 255; ++e) {
    for (uint32_t f : {0u, 1u, 2u, 0x400000u, 0x7FFFFEu, 0x7FFFFFu}) {
      for (uint32_t sign : {0u, 0x80000000u}) {
        const float v = fromBits(sign | e << 23 | f);
        ASSERT_EQ(formatted(v), printed(v)) << std::hex << (sign | e << 23 | f);
      }
    }
  }
  // The fixed seed makes every run test the same values, and the bits in the message are enough to
  // rebuild a failing float.
  std::mt19937 random(33);
  for (int i = 0; i < 200000; ++i) {
    const uint32_t bits = static_cast<uint32_t>(random());
    const float v = fromBits(bits);
    if (!std::isfinite(v)) continue;
    ASSERT_EQ(formatted(v), printed(v)) << std::hex << bits;
  }
}

// 1099511627776 is 2 to the 40th, beyond 32 bits. The array of NUMBER_TEXT_MAX chars must also
// hold the 20 characters of INT64_MIN.
TEST(TextFormatTest, LongsAsDecimal) {
  for (int64_t v : {int64_t{0}, int64_t{7}, int64_t{-7}, int64_t{10}, int64_t{99}, int64_t{100}, int64_t{-100},
                    int64_t{1099511627776}, INT64_MAX, INT64_MIN, int64_t{INT32_MIN}}) {
    char out[kivo_TextFormat::NUMBER_TEXT_MAX];
    EXPECT_EQ(std::string(out, static_cast<size_t>(kivo_TextFormat::formatLong(v, out))), std::to_string(v));
  }
}

}  // namespace
