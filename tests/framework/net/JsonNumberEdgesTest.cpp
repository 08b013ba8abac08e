// Numbers at the edges of the JSON reader's shortcuts: integers too long for the one-pass
// reading, and documents of many floats, each of which must read back as written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "framework/net/JSONParser.h"
#include "support/Expect.h"
#include "tests/framework/net/JsonTree.h"

namespace {

constexpr const char* DEFAULT = "<default>";

// The parse of the text and of its UTF-8 bytes as canonical text (DEFAULT for the caller's
// default); the two must agree.
std::string parsed(const std::string& text) {
  lang_Object__ref sentinel = new lang_Object();
  lang_Object__ref fromText = kivo_net_JSONParser::parse(lang_String::fromUtf8(text).get(), sentinel);
  lang_Object__ref fromBytes = kivo_net_JSONParser::parseUtf8(reinterpret_cast<const uint8_t*>(text.data()),
                                                              static_cast<int32_t>(text.size()), sentinel);
  const std::string a = fromText == sentinel ? DEFAULT : describeJson(fromText.get());
  const std::string b = fromBytes == sentinel ? DEFAULT : describeJson(fromBytes.get());
  EXPECT_EQ(a, b) << text;
  return a;
}

// 19 and 20 digits straight before a comma or a close read as they do with a blank between
// (the general reading): in range a 64-bit integer, out of range the caller's default.
TEST(JsonNumberEdgesTest, LongIntegersBeforeACommaOrACloseReadAsTheGeneralReading) {
  struct Case {
    const char* digits;
    const char* value;  // as an element, or DEFAULT
  } cases[] = {
      {"1000000000000000000", "L1000000000000000000"},
      {"9223372036854775807", "L9223372036854775807"},
      {"-9223372036854775808", "L-9223372036854775808"},
      {"+9223372036854775807", "L9223372036854775807"},
      {"0000000000000000042", "i42"},
      {"00000000000000000042", "i42"},
      {"9223372036854775808", DEFAULT},
      {"-9223372036854775809", DEFAULT},
      {"9999999999999999999", DEFAULT},
      {"-9999999999999999999", DEFAULT},
      {"18446744073709551615", DEFAULT},
      {"18446744073709551616", DEFAULT},  // 2^64: wraps to 0 in 64 bits
      {"99999999999999999999", DEFAULT},
      {"-12345678901234567890", DEFAULT},
  };
  for (const Case& c : cases) {
    const std::string n = c.digits;
    const bool ok = std::string(c.value) != DEFAULT;
    const std::string v = c.value;
    struct Form {
      std::string tight, spaced, expected;
    } forms[] = {
        {"[" + n + ",7]", "[" + n + " ,7]", ok ? "[" + v + ",i7]" : DEFAULT},
        {"[7," + n + "]", "[7," + n + " ]", ok ? "[i7," + v + "]" : DEFAULT},
        {"{\"k\":" + n + "}", "{\"k\":" + n + " }", ok ? "{k=" + v + "}" : DEFAULT},
        {"{\"k\":" + n + ",\"j\":7}", "{\"k\":" + n + "\t,\"j\":7}", ok ? "{j=i7,k=" + v + "}" : DEFAULT},
    };
    for (const Form& f : forms) {
      SCOPED_TRACE(f.tight);
      EXPECT_EQ(parsed(f.tight), parsed(f.spaced));
      EXPECT_EQ(parsed(f.tight), f.expected);
    }
  }
}

uint32_t bitsOf(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// The floats of a document as read, in order; fails when an element is not a float.
std::vector<float> floatsOf(lang_Object* v, size_t expected) {
  std::vector<float> out;
  auto* list = dynamic_cast<kivo_util_ObjectList*>(v);
  EXPECT_NE(list, nullptr);
  if (!list) return out;
  EXPECT_EQ(static_cast<size_t>(list->size()), expected);
  for (int32_t i = 0; i < list->size(); ++i) {
    auto* f = dynamic_cast<lang_Float*>(list->get(i).get());
    EXPECT_NE(f, nullptr) << "element " << i;
    out.push_back(f ? f->value : 0.0f);
  }
  return out;
}

// Thousands of different floats in one document, each one twice far apart, runs of neighbours
// one unit in the last place apart and both zeros: each element reads back with exactly its bits,
// whatever other value came before it.
TEST(JsonNumberEdgesTest, ManyDistinctFloatsEachReadBackExactly) {
  std::mt19937 rng(31);
  std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1e-45f, -1e-45f, 3.4028235e38f, 1.17549435e-38f};
  // Runs of neighbouring floats (bits apart by one) share all but their lowest bits.
  for (float start : {1.0f, 0.1f, -2.5e-40f, 6.0e30f}) {
    for (uint32_t k = 0; k < 1024; ++k) {
      const uint32_t bits = bitsOf(start) + k;
      float f;
      std::memcpy(&f, &bits, 4);
      values.push_back(f);
    }
  }
  while (values.size() < 10000) {
    const uint32_t bits = static_cast<uint32_t>(rng());
    float f;
    std::memcpy(&f, &bits, 4);
    if (f != f || f - f != 0.0f) continue;  // no NaN, no infinity
    values.push_back(f);
    uint32_t next = bits + 1;  // its neighbour, when that is finite too
    std::memcpy(&f, &next, 4);
    if (f == f && f - f == 0.0f) values.push_back(f);
  }
  std::vector<float> document = values;
  document.insert(document.end(), values.rbegin(), values.rend());
  std::string text = "[";
  char buf[48];
  for (size_t i = 0; i < document.size(); ++i) {
    // Every float is a double exactly, and 17 digits give that double back: the text is the value.
    std::snprintf(buf, sizeof buf, "%s%.17e", i ? "," : "", static_cast<double>(document[i]));
    text += buf;
  }
  text += "]";
  lang_Object__ref fromText = kivo_net_JSONParser::parse(lang_String::fromUtf8(text).get(), nullptr);
  lang_Object__ref fromBytes = kivo_net_JSONParser::parseUtf8(reinterpret_cast<const uint8_t*>(text.data()),
                                                              static_cast<int32_t>(text.size()), nullptr);
  for (lang_Object* tree : {fromText.get(), fromBytes.get()}) {
    std::vector<float> read = floatsOf(tree, document.size());
    if (read.size() != document.size()) continue;
    int wrong = 0;
    for (size_t i = 0; i < document.size(); ++i) {
      if (bitsOf(read[i]) != bitsOf(document[i]) && ++wrong <= 5) {
        ADD_FAILURE() << "element " << i << " reads " << read[i] << " (bits " << std::hex << bitsOf(read[i])
                      << "), written " << document[i] << " (bits " << bitsOf(document[i]) << ")";
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
