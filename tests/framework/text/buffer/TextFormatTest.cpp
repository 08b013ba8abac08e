#include <gtest/gtest.h>

#include <string>

#include "framework/text/buffer/TextBuffer.h"
#include "framework/text/buffer/TextFormat.h"
#include "support/Expect.h"

namespace {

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
  for (int32_t radix : {-16, 0, 1, 37}) {
    KV_EXPECT_THROW(kivo_TextFormat::formatRadixToBuffer(b.get(), 5, radix), lang_IllegalArgumentException);
  }
  EXPECT_EQ(b->length(), 0);
}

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

TEST(TextFormatTest, FormatAndParseRoundTrip) {
  for (int64_t v : std::initializer_list<int64_t>{INT64_MIN, INT64_MIN + 1, -1000000000000000000LL, -1, 0, 1, 99, INT64_MAX}) {
    kivo_TextBuffer__ref b = new kivo_TextBuffer();
    kivo_TextFormat::formatToBuffer(b.get(), v);
    EXPECT_EQ(kivo_TextFormat::parseLong(b->toString().get()), v);
  }
}

}  // namespace
