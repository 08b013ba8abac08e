#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "framework/net/JSONParser.h"
#include "runtime/Numbers.h"
#include "support/Expect.h"

namespace {

// Decimals are read as the general reading reads them: the word to the nearest double, then
// narrowed to a float. Nothing else may tell the fast reading of decimals from it.

// The float the general reading gives for a decimal word; none where it refuses the word (the
// whole document then gives the default).
std::optional<uint32_t> generalReading(const std::string& word) {
  try {
    const float f = static_cast<float>(
        native_parse_double_units(reinterpret_cast<const uint8_t*>(word.data()), static_cast<int32_t>(word.size())));
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
  } catch (lang_RuntimeException* e) {
    lang_RuntimeException__ref guard(e);
    return std::nullopt;
  }
}

std::optional<uint32_t> bitsOf(const lang_Object__ref& v, const lang_Object__ref& sentinel) {
  if (v == sentinel) return std::nullopt;
  auto* f = dynamic_cast<lang_Float*>(v.get());
  if (!f) return 0xDEADBEEF;  // not a float at all: never what the general reading gives
  uint32_t bits;
  std::memcpy(&bits, &f->value, 4);
  return bits;
}

// The word read as a document, as an array element and as a map value, from bytes and from text.
void expectReadAsTheGeneralReading(const std::string& word) {
  const std::optional<uint32_t> want = generalReading(word);
  lang_Object__ref sentinel = new lang_Object();
  for (const std::string& doc : {word, "[" + word + "]", "[" + word + ",1]", "{\"v\":" + word + "}", "[" + word + "\n]"}) {
    const bool alone = doc.size() == word.size();
    auto unwrap = [&](const lang_Object__ref& v) -> lang_Object__ref {
      if (alone || v == sentinel) return v;
      if (auto* l = dynamic_cast<kivo_util_ObjectList*>(v.get())) return l->get(0);
      if (auto* m = dynamic_cast<kivo_util_ObjectMap*>(v.get())) return m->get(S("v").get());
      return v;
    };
    const auto* bytes = reinterpret_cast<const uint8_t*>(doc.data());
    const std::optional<uint32_t> fromBytes =
        bitsOf(unwrap(kivo_net_JSONParser::parseUtf8(bytes, static_cast<int32_t>(doc.size()), sentinel)), sentinel);
    const std::optional<uint32_t> fromText =
        bitsOf(unwrap(kivo_net_JSONParser::parse(S(doc.c_str()).get(), sentinel)), sentinel);
    ASSERT_EQ(fromBytes, want) << doc;
    ASSERT_EQ(fromText, want) << doc;
  }
}

TEST(JsonDecimalsTest, HardCasesReadAsTheGeneralReading) {
  const char* words[] = {
      // canada's coordinates: 17 significant digits
      "-65.613616999999977", "43.420273000000009", "-65.625",
      // 19 significant digits, and 20 (the general reading's own)
      "0.1234567890123456789", "1234567890123456789e-10", "9999999999999999999.", "0.12345678901234567891",
      "1.000000000000000000000000001",
      // the float midpoint above 1: decimals that round to exactly that double narrow to 1, though
      // they lie above it; just above the double's reach they narrow up
      "1.0000000596046448", "1.00000005960464478", "1.0000000596046447", "1.0000000596046449",
      // the same below 2^-126 and next to the largest float
      "1.1754943508222875e-38", "3.4028235677973366e38", "3.4028235e38", "3.4028236e38", "1e39",
      // doubles out of range or subnormal: refused by the general reading
      "1e309", "1e-310", "2.2250738585072011e-308", "4.9e-324", "1e-400",
      // floats that underflow but are fine doubles
      "1e-46", "-1e-46", "1.4e-45", "7e-46",
      // signs, zeros and forms
      "-0.0", "+0.5", ".5", "5.", "-.5e1", "+.5E+1", "0e99999", "0.000e5", "00012.50", "1E5", "1e-5", "-2e-3",
      "0.1", "0.2", "0.3", "100.0", "1e0", "1.5e+05", "1.5e-005", "123456.789e3",
      // exponents of every length up to the fast reading's limit and past it
      "1e22", "1e23", "1e-22", "1e-23", "1e27", "1e28", "1e-27", "1e-28", "12e300", "1e00001", "1e000001",
      // not numbers
      "1.5e", "1.5e+", "1.5.2", ".", "-.", "1e5.5", "1.5x",
  };
  for (const char* w : words) expectReadAsTheGeneralReading(w);
}

TEST(JsonDecimalsTest, ADirectFloatReadingWouldDifferOnDoubleMidpoints) {
  // The decimal lies above the midpoint between 1 and the next float, but its nearest double is
  // that midpoint, which narrows to the even 1: reading straight to a float would give the next
  // float up. So decimals go to a double first.
  const std::string word = "1.0000000596046448";
  float direct = 0;
  std::from_chars(word.data(), word.data() + word.size(), direct);
  EXPECT_EQ(direct, std::nextafter(1.0f, 2.0f));
  lang_Object__ref v = kivo_net_JSONParser::parse(S(word.c_str()).get(), nullptr);
  auto* f = dynamic_cast<lang_Float*>(v.get());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->value, 1.0f);
}

TEST(JsonDecimalsTest, RandomDecimalsReadAsTheGeneralReading) {
  std::mt19937_64 random(33);
  auto digits = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + random() % 10);
    return s;
  };
  for (int i = 0; i < 100000; ++i) {
    std::string w;
    const int sign = static_cast<int>(random() % 4);
    if (sign == 1) w += '-';
    if (sign == 2) w += '+';
    if (random() % 8 == 0) w += std::string(1 + random() % 4, '0');
    w += digits(static_cast<int>(random() % 13));
    w += '.';
    if (random() % 8 == 0) w += std::string(1 + random() % 6, '0');
    w += digits(static_cast<int>(random() % 14));
    if (random() % 3 == 0) {
      w += random() % 2 ? 'e' : 'E';
      const int s = static_cast<int>(random() % 3);
      if (s == 1) w += '-';
      if (s == 2) w += '+';
      w += std::to_string(random() % 60);
    }
    expectReadAsTheGeneralReading(w);
  }
  // Around the midpoints between neighbouring floats, where the double's rounding decides the
  // float's: 16 to 19 significant digits of the exact midpoint and of its neighbours.
  for (int i = 0; i < 20000; ++i) {
    uint32_t bits = static_cast<uint32_t>(random() % 0x7F000000u);
    float f;
    std::memcpy(&f, &bits, 4);
    const double mid = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, 1e38f))) / 2;
    for (int precision : {15, 16, 17, 18}) {
      char text[64];
      std::snprintf(text, sizeof text, "%.*e", precision, mid);
      expectReadAsTheGeneralReading(text);
      std::snprintf(text, sizeof text, "%.*e", precision, std::nextafter(mid, 0.0));
      expectReadAsTheGeneralReading(text);
      std::snprintf(text, sizeof text, "%.*e", precision, std::nextafter(mid, 1e300));
      expectReadAsTheGeneralReading(text);
    }
  }
}

}  // namespace
