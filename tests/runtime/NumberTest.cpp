#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "runtime/Numbers.h"
#include "support/Expect.h"

namespace {

TEST(NumberTextTest, FloatAndDoubleTextForms) {
  struct Case {
    double value;
    bool asFloat;
    const char* text;
  };
  const Case cases[] = {
      {0.1, true, "0.1000000015"}, {100.0, true, "100"}, {1e20, true, "1.00000002e+20"},
      {-0.0, true, "-0"},          {0.5, false, "0.5"},  {0.1, false, "0.1000000000000000056"},
      {1e300, false, "1.000000000000000053e+300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    lang_String__ref s = c.asFloat ? native_float_to_string(static_cast<float>(c.value)) : native_double_to_string(c.value);
    EXPECT_EQ(s->toUtf8(), c.text);
  }
  EXPECT_EQ(lang_Float::valueOf(2.5f)->toString()->toUtf8(), "2.5");
}

// Plain decimals take a short path; it must give strtod's correctly rounded value, including
// where the digits reach the edge of what the short path can hold.
TEST(NumberTextTest, PlainDecimalsReadAsStrtodReadsThem) {
  const char* texts[] = {
      "0.1", "-0.0", "+0.5", "5.", ".25", "3.14159265358979", "123456789012345678.5", "9007199254740993.0",
      "900719925474099.3", "0.0000000000000000000001", "0.00000000000000000000001", "1.7976931348623157",
      "-40.125", "4503599627370497.5", "0.30000000000000004", "99999999999999999.9", "12345678.9012345678",
  };
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    const double want = std::strtod(t, nullptr);
    const double got = native_parse_double(S(t).get());
    EXPECT_EQ(std::signbit(got), std::signbit(want));
    EXPECT_EQ(got, want);
    EXPECT_EQ(native_parse_double_units(reinterpret_cast<const uint8_t*>(t), static_cast<int32_t>(std::strlen(t))), want);
  }
  for (const char* t : {".", "-", "+.", "1.2.3", "--1.5", "1.5-"}) {
    SCOPED_TRACE(t);
    KV_EXPECT_THROW(native_parse_double(S(t).get()), lang_RuntimeException);
  }
}

// w * 10^q for the JSON reader's decimals: exactly strtod's double, and refused exactly where
// strtod reports a range error (or near the ends of the range, where the general reading decides).
void expectDecimalAsStrtod(uint64_t w, int32_t q) {
  const std::string text = std::to_string(w) + "e" + std::to_string(q);
  errno = 0;
  const double want = std::strtod(text.c_str(), nullptr);
  const bool rangeError = errno == ERANGE;
  double got = -1.0;
  const bool read = kv_decimal_to_double(w, q, &got);
  if (rangeError) {
    ASSERT_FALSE(read) << text;
  } else if (read) {
    ASSERT_EQ(got, want) << text;
  } else {
    // Only the far ends may be left to strtod.
    ASSERT_TRUE(want < 0x1p-1021 || want >= 0x1p1023) << text;
  }
}

TEST(NumberTextTest, DecimalsRoundAsStrtodOnHardCasesAndRandomOnes) {
  struct Case {
    uint64_t w;
    int32_t q;
    double expected;
  } cases[] = {
      {1, 0, 1.0},
      {9007199254740993, 0, 9007199254740992.0},         // 2^53 + 1: the tie goes to even
      {9007199254740995, 0, 9007199254740996.0},         // and up from an odd neighbour
      {65613616999999977, -15, 65.613616999999977},      // canada's coordinates
      {10000000596046448, -16, 1.0000000596046448},      // on the float midpoint above 1
      {17976931348623157, 290, 1.7976931348623157e306},
      {22250738585072014, -322, 2.2250738585072014e-306},
      {9999999999999999999u, -19, 1.0},                  // 19 nines round up to 1
      {18446744073709551615u, 0, 18446744073709551616.0},
      {18446744073709551615u, -27, 1.8446744073709551615e-8},
      {18446744073709551615u, 27, 1.8446744073709551615e46},
      {3, -27, 3e-27},
      {7, 28, 7e28},
      {1, 22, 1e22},
      {1, 23, 1e23},  // not exact as a double: the product rounds once
  };
  for (const Case& c : cases) {
    double got = 0;
    ASSERT_TRUE(kv_decimal_to_double(c.w, c.q, &got)) << c.w << "e" << c.q;
    EXPECT_EQ(got, c.expected) << c.w << "e" << c.q;
    expectDecimalAsStrtod(c.w, c.q);
  }
  // Out of range, subnormal, or next to either: left to strtod.
  struct Far {
    uint64_t w;
    int32_t q;
  } far[] = {{1, 400}, {1, -310}, {22250738585072011, -324}, {22250738585072014, -324}, {17976931348623157, 292}};
  for (const Far& f : far) {
    double untouched = 5.0;
    EXPECT_FALSE(kv_decimal_to_double(f.w, f.q, &untouched)) << f.w << "e" << f.q;
    EXPECT_EQ(untouched, 5.0);
    expectDecimalAsStrtod(f.w, f.q);
  }

  std::mt19937_64 random(33);
  // Decimals of 19 digits at midpoints between neighbouring doubles (x87's 64 bits hold them
  // exactly): the hardest to round, on either side of the tie.
  for (int i = 0; i < 20000; ++i) {
    const double d = std::ldexp(static_cast<double>(random() >> 11 | 1ull << 52), static_cast<int>(random() % 300) - 200);
    const long double mid = (static_cast<long double>(d) + static_cast<long double>(std::nextafter(d, 1e308))) / 2;
    char text[64];
    std::snprintf(text, sizeof text, "%.18Le", mid);
    // d.dddddddddddddddddde[+-]x: the 19 digits and the exponent
    std::string digits = std::string(1, text[0]) + std::string(text + 2, 18);
    const int32_t exponent = std::atoi(std::strchr(text, 'e') + 1) - 18;
    expectDecimalAsStrtod(std::stoull(digits), exponent);
    expectDecimalAsStrtod(std::stoull(digits) + 1, exponent);
    expectDecimalAsStrtod(std::stoull(digits) - 1, exponent);
  }
  // Any number of digits up to 19, any exponent of the range.
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 19);
    uint64_t w = random() % 10000000000000000000u;
    for (int k = digits; k < 19; ++k) w /= 10;
    if (w == 0) w = 1;
    expectDecimalAsStrtod(w, static_cast<int32_t>(random() % 700) - 350);
    expectDecimalAsStrtod(w, static_cast<int32_t>(random() % 60) - 30);
  }
}

TEST(NumberTextTest, ParsingWholeTexts) {
  struct Good {
    const char* text;
    double value;
  };
  for (Good g : {Good{"12.5", 12.5}, Good{" 7", 7.0}, Good{"-1e3", -1000.0}, Good{"0x10", 16.0}, Good{"+.5", 0.5}}) {
    SCOPED_TRACE(g.text);
    EXPECT_EQ(native_parse_double(S(g.text).get()), g.value);
  }
  const char* bad[] = {"12.5x", "abc", "1e999", "", " ", "7 ", "1,5"};
  for (const char* t : bad) {
    SCOPED_TRACE(t);
    KV_EXPECT_THROW(native_parse_double(S(t).get()), lang_RuntimeException);
  }
  // 64 units are too long; 63 are fine.
  KV_EXPECT_THROW(native_parse_double(S(std::string(64, '1').c_str()).get()), lang_RuntimeException);
  EXPECT_EQ(native_parse_double(S(("0." + std::string(61, '5')).c_str()).get()), 0.5555555555555556);
  // Units above 0x7F and U+0000 are refused, not narrowed ("\u01312" must not read as 12).
  KV_EXPECT_THROW(native_parse_double(lang_String::fromUtf16(u"\u01312").get()), lang_RuntimeException);
  KV_EXPECT_THROW(native_parse_double(lang_String::fromUtf16(u"\uFF11").get()), lang_RuntimeException);
  KV_EXPECT_THROW(native_parse_double(lang_String::fromUtf16(std::u16string(u"1\0" u"5", 3)).get()), lang_RuntimeException);
  KV_EXPECT_THROW(native_parse_double(nullptr), lang_RuntimeException);
  EXPECT_EQ(native_parse_float(S("0.1").get()), 0.1f);
}

TEST(NumberTextTest, CLocaleWhateverTheEnvironment) {
  // A locale with a decimal comma must not change the text forms or the parser.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = old ? old : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
    // Build one from the glibc sources (package "locales") into a folder of our own.
    std::string dir = testing::TempDir() + "kv_locales";
    std::string cmd = "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "localedef failed";
    setenv("LOCPATH", dir.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  }
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 2.5);
  ASSERT_STREQ(probe, "2,5") << "the locale does not use a decimal comma";
  EXPECT_EQ(native_float_to_string(2.5f)->toUtf8(), "2.5");
  EXPECT_EQ(native_parse_double(S("2.5").get()), 2.5);
  KV_EXPECT_THROW(native_parse_double(S("2,5").get()), lang_RuntimeException);
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(NumberTextTest, BitPatterns) {
  EXPECT_EQ(native_float_to_int_bits(1.0f), 0x3F800000);
  EXPECT_EQ(native_float_to_int_bits(-0.0f), static_cast<int32_t>(0x80000000u));
  EXPECT_EQ(native_double_to_long_bits(1.0), 0x3FF0000000000000LL);
  EXPECT_EQ(native_double_to_long_bits(-2.0), static_cast<int64_t>(0xC000000000000000ULL));
}

TEST(BoxedNumberTest, IntegerAndLongParsing) {
  struct Case {
    const char* text;
    int32_t radix;
    bool ok;
    int64_t value;
  };
  const Case ints[] = {
      {"0", 10, true, 0},           {"-0", 10, true, 0},      {"+42", 10, true, 42},
      {"2147483647", 10, true, INT32_MAX}, {"-2147483648", 10, true, INT32_MIN},
      {"2147483648", 10, false, 0}, {"-2147483649", 10, false, 0}, {"99999999999", 10, false, 0},
      {"ff", 16, true, 255},        {"-FF", 16, true, -255},  {"z", 36, true, 35},
      {"12", 2, false, 0},          {"", 10, false, 0},       {"-", 10, false, 0},
      {"+", 10, false, 0},          {" 1", 10, false, 0},     {"1 ", 10, false, 0},
      {"1.0", 10, false, 0},        {"7", 1, false, 0},       {"7", 37, false, 0},
  };
  for (const Case& c : ints) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" radix " << c.radix);
    if (c.ok) {
      EXPECT_EQ(lang_Integer::parseInt(S(c.text).get(), c.radix), c.value);
    } else {
      KV_EXPECT_THROW(lang_Integer::parseInt(S(c.text).get(), c.radix), lang_NumberFormatException);
    }
  }
  // A digit wider than ASCII is not a digit.
  KV_EXPECT_THROW(lang_Integer::parseInt(lang_String::fromUtf16(u"\u0661").get()), lang_NumberFormatException);
  KV_EXPECT_THROW(lang_Integer::parseInt(nullptr), lang_NumberFormatException);
  EXPECT_EQ(lang_Long::parseLong(S("-9223372036854775808").get()), INT64_MIN);
  EXPECT_EQ(lang_Long::parseLong(S("9223372036854775807").get()), INT64_MAX);
  KV_EXPECT_THROW(lang_Long::parseLong(S("9223372036854775808").get()), lang_NumberFormatException);
  KV_EXPECT_THROW(lang_Long::parseLong(S("25000000000000000000").get()), lang_NumberFormatException);
}

TEST(BoxedNumberTest, ValuesTextsHashesAndEquality) {
  EXPECT_EQ(lang_Integer::valueOf(-12)->toString()->toUtf8(), "-12");
  EXPECT_EQ(lang_Integer::valueOf(INT32_MIN)->toString()->toUtf8(), "-2147483648");
  EXPECT_EQ(lang_Long::valueOf(INT64_MAX)->toString()->toUtf8(), "9223372036854775807");
  EXPECT_EQ(lang_Integer::valueOf(9)->hashCode(), 9);
  EXPECT_EQ(lang_Long::valueOf(0x100000001LL)->hashCode(), 0);
  EXPECT_EQ(lang_Long::valueOf(-1)->hashCode(), 0);
  EXPECT_TRUE(lang_Integer::valueOf(3)->equals(lang_Integer::valueOf(3).get()));
  EXPECT_FALSE(lang_Integer::valueOf(3)->equals(lang_Long::valueOf(3).get()));
  EXPECT_TRUE(lang_Float::valueOf(NAN)->equals(lang_Float::valueOf(-NAN).get()));
  EXPECT_FALSE(lang_Float::valueOf(0.0f)->equals(lang_Float::valueOf(-0.0f).get()));

  EXPECT_EQ(lang_Float::parseFloat(S("1.5").get()), 1.5f);
  KV_EXPECT_THROW(lang_Float::parseFloat(S("1.5f").get()), lang_NumberFormatException);
  KV_EXPECT_THROW(lang_Float::parseFloat(S("").get()), lang_NumberFormatException);

  EXPECT_EQ(lang_Boolean::TRUE, lang_Boolean::valueOf(true));
  EXPECT_TRUE(lang_Boolean::TRUE->booleanValue());
  EXPECT_FALSE(lang_Boolean::FALSE->booleanValue());
  EXPECT_EQ(lang_Boolean::FALSE->toString()->toUtf8(), "false");
  for (const char* t : {"true", "TRUE", "tRuE"}) EXPECT_TRUE(lang_Boolean::parseBoolean(S(t).get())) << t;
  for (const char* t : {"", "yes", "1", "true "}) EXPECT_FALSE(lang_Boolean::parseBoolean(S(t).get())) << t;
  EXPECT_FALSE(lang_Boolean::parseBoolean(nullptr));
  { Ref<lang_Boolean> shared = lang_Boolean::TRUE; }  // a handle never frees the shared value
  EXPECT_TRUE(lang_Boolean::TRUE->value);
}

}  // namespace
