#include <gtest/gtest.h>

#include <cstring>

#include <cmath>
#include <limits>
#include <string>

#include "framework/net/JSONParser.h"
#include "framework/net/JSONUtils.h"
#include "support/Expect.h"
#include "tests/framework/net/JsonTree.h"

namespace {

kivo_util_ObjectMap__ref mapOf(std::initializer_list<std::pair<const char*, lang_Object__ref>> entries) {
  kivo_util_ObjectMap__ref m = new kivo_util_ObjectMap();
  for (const auto& [k, v] : entries) m->put(S(k).get(), v.get());
  return m;
}

kivo_util_ObjectList__ref listOf(std::initializer_list<lang_Object__ref> values) {
  kivo_util_ObjectList__ref l = new kivo_util_ObjectList();
  for (const auto& v : values) l->add(v.get());
  return l;
}

lang_Object__ref I(int32_t v) { return lang_Integer::valueOf(v); }
lang_Object__ref F(float v) { return lang_Float::valueOf(v); }
lang_Object__ref Str(const std::u16string& s) { return lang_String::fromUtf16(s); }

std::u16string json(const lang_Object__ref& v) { return std::u16string(kivo_net_JSONUtils::toJSON(v)->view()); }

TEST(JsonUtilsTest, WriterLayoutIsExact) {
  struct Case {
    lang_Object__ref value;
    std::u16string expected;
  } cases[] = {
      {nullptr, u"null"},
      {new kivo_util_ObjectMap(), u"{}"},
      {new kivo_util_ObjectList(), u"[]"},
      {kivo_net_JSONParser::EMPTY_LIST, u"[]"},
      {mapOf({{"k", I(1)}}), u"{\n\t\"k\":1\n}"},
      {mapOf({{"k", S("v")}}), u"{\n\t\"k\":\"v\"\n}"},
      {listOf({I(1), nullptr, lang_Boolean::FALSE}), u"[\n\t1,\n\tnull,\n\tfalse\n]"},
      // keys in slot order: "a", "b", "c" hash to slots 4, 5, 6 whatever the insertion order
      {mapOf({{"c", I(3)}, {"b", I(2)}, {"a", I(1)}}), u"{\n\t\"a\":1,\n\t\"b\":2,\n\t\"c\":3\n}"},
      {mapOf({{"a", listOf({I(1), mapOf({{"b", lang_Boolean::TRUE}})})}, {"c", new kivo_util_ObjectMap()}}),
       u"{\n\t\"a\":[\n\t\t1,\n\t\t{\n\t\t\t\"b\":true\n\t\t}\n\t],\n\t\"c\":{}\n}"},
      {listOf({listOf({listOf({I(0)})})}), u"[\n\t[\n\t\t[\n\t\t\t0\n\t\t]\n\t]\n]"},
      {I(-2147483647 - 1), u"-2147483648"},
      {lang_Long::valueOf(INT64_MIN), u"-9223372036854775808"},
      {lang_Long::valueOf(1099511627776LL), u"1099511627776"},
      {S("plain"), u"\"plain\""},
  };
  for (const Case& c : cases) EXPECT_EQ(json(c.value), c.expected) << describeJson(c.value.get());
}

TEST(JsonUtilsTest, FloatsAsTenSignificantDigits) {
  struct Case {
    float value;
    std::u16string expected;
  } cases[] = {
      {1.5f, u"1.5"},     {2.0f, u"2"},          {1.1f, u"1.100000024"}, {0.1f, u"0.1000000015"},
      {-0.5f, u"-0.5"},   {100.0f, u"100"},      {0.0f, u"0"},           {1e10f, u"1e+10"},
      {1e-5f, u"9.999999747e-06"}, {123456.75f, u"123456.75"},
  };
  for (const Case& c : cases) EXPECT_EQ(json(F(c.value)), c.expected) << c.value;
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    KV_EXPECT_THROW(kivo_net_JSONUtils::toJSON(listOf({I(1), F(bad)})), lang_IllegalArgumentException);
  }
}

TEST(JsonUtilsTest, StringEscapes) {
  struct Case {
    std::u16string text;
    std::u16string expected;
  } cases[] = {
      {u"", u"\"\""},
      {u"</script>", u"\"<\\/script>\""},
      {u"a/b", u"\"a/b\""},
      {u"< /", u"\"< /\""},
      {u"q\"b\\", u"\"q\\\"b\\\\\""},
      {u"\b\t\n\f\r", u"\"\\b\\t\\n\\f\\r\""},
      {u"\u0001", u"\"\\u0001\""},
      {std::u16string(u"\0", 1), u"\"\\u0000\""},
      {u"\u001f\u000b", u"\"\\u001f\\u000b\""},
      {u"\u007f\u00e9\u20ac\U0001F600", u"\"\u007f\u00e9\u20ac\U0001F600\""},
  };
  for (const Case& c : cases) EXPECT_EQ(json(Str(c.text)), c.expected);
  kivo_TextBuffer__ref b = new kivo_TextBuffer();
  kivo_net_JSONUtils::quote(b.get(), nullptr);
  EXPECT_EQ(std::u16string(b->toString()->view()), u"\"\"");
}

TEST(JsonUtilsTest, OtherClassesAreRefused) {
  lang_Object__ref plain = new lang_Object();
  KV_EXPECT_THROW(kivo_net_JSONUtils::toJSON(plain), lang_IllegalArgumentException);
  KV_EXPECT_THROW(kivo_net_JSONUtils::toJSON(mapOf({{"k", listOf({new kivo_TextBuffer()})}})),
                  lang_IllegalArgumentException);
}

TEST(JsonUtilsTest, WrittenTextParsesBackToTheSameTree) {
  std::u16string controls;
  for (char16_t c = 0; c < 0x20; ++c) controls += c;
  kivo_util_ObjectMap__ref strings = mapOf({
      {"controls", Str(controls)},
      {"quotes", Str(u"\"'\\/</")},
      {"text", Str(u"caf\u00e9 \u20ac \U0001F600")},
      {"empty", Str(u"")},
      {"", Str(u"empty key")},
  });
  kivo_util_ObjectMap__ref mixed = mapOf({
      {"n", I(-7)},
      {"big", lang_Long::valueOf(-9223372036854775807LL - 1)},
      {"flags", listOf({lang_Boolean::TRUE, lang_Boolean::FALSE, nullptr})},
      {"nested", mapOf({{"deeper", listOf({mapOf({{"x", S("y")}}), new kivo_util_ObjectList()})}})},
      {"strings", strings},
  });
  for (const lang_Object__ref& tree : {lang_Object__ref(strings), lang_Object__ref(mixed)}) {
    lang_String__ref text = kivo_net_JSONUtils::toJSON(tree);
    lang_Object__ref back = kivo_net_JSONParser::parse(text.get(), nullptr);
    EXPECT_EQ(describeJson(back.get()), describeJson(tree.get()));
  }
  // Floats with a "." come back as the same float.
  for (float f : {1.5f, 1.1f, 0.1f, -3.25e-7f, 3.4028235e38f}) {
    lang_Object__ref back = kivo_net_JSONParser::parse(kivo_net_JSONUtils::toJSON(F(f)).get(), nullptr);
    auto* value = dynamic_cast<lang_Float*>(back.get());
    ASSERT_NE(value, nullptr) << f;
    EXPECT_EQ(value->value, f);
  }
}

TEST(JsonUtilsTest, ParseMapAndListCheckTheShape) {
  EXPECT_EQ(describeJson(kivo_net_JSONUtils::parseMap(S("{a:1}").get()).get()), "{a=i1}");
  EXPECT_EQ(kivo_net_JSONUtils::parseMap(S("[1]").get()), nullptr);
  EXPECT_EQ(kivo_net_JSONUtils::parseMap(S("{a:").get()), nullptr);
  EXPECT_EQ(kivo_net_JSONUtils::parseMap(S("\"{}\"").get()), nullptr);
  EXPECT_EQ(kivo_net_JSONUtils::parseMap(nullptr), nullptr);
  EXPECT_EQ(describeJson(kivo_net_JSONUtils::parseList(S("[1]").get()).get()), "[i1]");
  EXPECT_EQ(kivo_net_JSONUtils::parseList(S("[]").get()).get(), kivo_net_JSONParser::EMPTY_LIST.get());
  EXPECT_EQ(kivo_net_JSONUtils::parseList(S("{}").get()), nullptr);
  EXPECT_EQ(kivo_net_JSONUtils::parseList(S("[1,").get()), nullptr);
  // From a reply's bytes.
  const std::string body = "{\"n\":\"Jos\xC3\xA9\"}[2]";
  ArrayRef<int8_t> bytes = Array<int8_t>::make(static_cast<int32_t>(body.size()));
  std::memcpy(bytes->data, body.data(), body.size());
  EXPECT_EQ(describeJson(kivo_net_JSONUtils::parseMap(bytes.get(), 0, 13).get()), "{n='Jos\xC3\xA9'}");
  EXPECT_EQ(describeJson(kivo_net_JSONUtils::parseList(bytes.get(), 13, 3).get()), "[i2]");
  EXPECT_EQ(kivo_net_JSONUtils::parseList(bytes.get(), 0, 13), nullptr);
  EXPECT_EQ(kivo_net_JSONUtils::parseMap(bytes.get(), 13, 4), nullptr);
}

class JsonGettersTest : public ::testing::Test {
 protected:
  kivo_util_ObjectMap__ref map = mapOf({
      {"int", I(7)},
      {"long", lang_Long::valueOf(1099511627776LL)},
      {"smallLong", lang_Long::valueOf(5)},
      {"str42", S("42")},
      {"strBig", S("1099511627776")},
      {"float", F(1.5f)},
      {"whole", F(3.0f)},
      {"word", S("x")},
      {"null", nullptr},
      {"bool", lang_Boolean::TRUE},
  });
};

TEST_F(JsonGettersTest, IntAndLong) {
  struct Case {
    const char* key;
    int32_t asInt;
    int64_t asLong;
  } cases[] = {
      {"missing", -1, -1}, {"null", -1, -1},          {"int", 7, 7},           {"long", -1, 1099511627776LL},
      {"smallLong", 5, 5}, {"str42", 42, 42},         {"strBig", -1, 1099511627776LL},
      {"float", -1, -1},   {"whole", -1, -1},         {"word", -1, -1},        {"bool", -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kivo_net_JSONUtils::getInt(map.get(), S(c.key).get(), -1), c.asInt) << c.key;
    EXPECT_EQ(kivo_net_JSONUtils::getLong(map.get(), S(c.key).get(), -1), c.asLong) << c.key;
  }
  EXPECT_EQ(kivo_net_JSONUtils::getInt(nullptr, S("int").get(), 9), 9);
  EXPECT_EQ(kivo_net_JSONUtils::getLong(nullptr, S("int").get(), 9), 9);
}

TEST_F(JsonGettersTest, Strings) {
  struct Case {
    const char* key;
    const char* expected;  // null: the default
  } cases[] = {
      {"missing", nullptr}, {"null", nullptr}, {"int", "7"},     {"long", "1099511627776"},
      {"float", "1.5"},     {"word", "x"},     {"bool", "true"}, {"str42", "42"},
  };
  lang_String__ref fallback = S("default");
  for (const Case& c : cases) {
    lang_String__ref got = kivo_net_JSONUtils::getString(map.get(), S(c.key).get(), fallback.get());
    lang_String__ref orNull = kivo_net_JSONUtils::getStringOr(map.get(), S(c.key).get());
    if (c.expected) {
      EXPECT_EQ(got->toUtf8(), c.expected) << c.key;
      EXPECT_EQ(orNull->toUtf8(), c.expected) << c.key;
    } else {
      EXPECT_EQ(got, fallback) << c.key;
      EXPECT_EQ(orNull, nullptr) << c.key;
    }
  }
  EXPECT_EQ(kivo_net_JSONUtils::getString(nullptr, S("int").get(), fallback.get()), fallback);
}

}  // namespace
