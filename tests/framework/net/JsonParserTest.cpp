#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "framework/net/JSONParser.h"
#include "support/Expect.h"
#include "tests/framework/net/JsonTree.h"

namespace {

constexpr const char* DEFAULT = "<default>";

// The parse as canonical text, or DEFAULT when the parser gave back the caller's default.
std::string parsed(const lang_String* text) {
  lang_Object__ref sentinel = new lang_Object();
  lang_Object__ref v = kivo_net_JSONParser::parse(text, sentinel);
  if (v == sentinel) return DEFAULT;
  return describeJson(v.get());
}
std::string parsed(const std::u16string& text) { return parsed(lang_String::fromUtf16(text).get()); }
std::string parsed(const char* utf8) { return parsed(S(utf8).get()); }

// A parse that does not come back is a hang: fail loudly rather than stall the whole run.
std::string parsedWithWatchdog(const std::string& text) {
  std::packaged_task<std::string()> task([&text] { return parsed(text.c_str()); });
  std::future<std::string> result = task.get_future();
  std::thread worker(std::move(task));
  if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "parse did not return: " << text.substr(0, 40);
    std::abort();
  }
  worker.join();
  return result.get();
}

struct Case {
  const char* input;
  const char* expected;
};

TEST(JsonParserTest, ReadsStandardAndLenientJson) {
  const Case cases[] = {
      {"{}", "{}"},
      {"[]", "[]"},
      {"{\"a\":1,\"b\":[true,false,null],\"c\":{\"d\":\"e\"}}", "{a=i1,b=[true,false,null],c={d='e'}}"},
      {"{p:1; q=2, r=>3,}", "{p=i1,q=i2,r=i3}"},
      {"[1,]", "[i1]"},
      {"[,1]", "[null,i1]"},
      {"[1,,2]", "[i1,null,i2]"},
      {"[,]", "[null]"},
      {"[1;2]", "[i1,i2]"},
      {"{a b:1}", "{a b=i1}"},
      {"{\"k\":1,\"k\":2}", "{k=i2}"},
      {"{1:x, null:y, true:z}", "{1='x',null='y',true='z'}"},
      {"{'s':'it''s'}", DEFAULT},
      {"  \n\t[ 1 , 2 ]  ", "[i1,i2]"},
      {"hello world", "'hello world'"},
      {"Infinity", "'Infinity'"},
      {"TRUE", "true"},
      {"False", "false"},
      {"NULL", "null"},
      {"[nULL,tRUe]", "[null,true]"},
      {"truex", "'truex'"},
      // text after the first value is not looked at
      {"[1] trailing {", "[i1]"},
      {"{\"a\":1} ]]", "{a=i1}"},
      // comments between tokens
      {"/* lead */ [1, // to the end\n 2 # hash\r, 3 /* * / */]", "[i1,i2,i3]"},
      {"{a:/**/1}", "{a=i1}"},
      {"[1 /* x **/]", "[i1]"},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.input), c.expected) << c.input;
}

TEST(JsonParserTest, NumbersByRange) {
  const Case cases[] = {
      {"0", "i0"},
      {"-0", "i0"},
      {"+7", "i7"},
      {"007", "i7"},
      {"2147483647", "i2147483647"},
      {"-2147483648", "i-2147483648"},
      {"2147483648", "L2147483648"},
      {"-2147483649", "L-2147483649"},
      {"9223372036854775807", "L9223372036854775807"},
      {"-9223372036854775808", "L-9223372036854775808"},
      {"1.5", "f1.5"},
      {"-0.25", "f-0.25"},
      {".5", "f0.5"},
      {"1.", "f1"},
      {"1.5e3", "f1500"},
      {"0.1", "f0.100000001"},
      {"[1.5,2]", "[f1.5,i2]"},
      // an exponent without a fraction is a number too
      {"1e5", "f100000"},
      {"[1, 1e5]", "[i1,f100000]"},
      {"0E+1", "f0"},
      {"-2e-3", "f-0.00200000009"},
      {"+3E2", "f300"},
      {"{\"v\":12e1}", "{v=f120}"},
      // otherwise no "." means a 64-bit integer, or nothing
      {"1e", DEFAULT},
      {"e5", "'e5'"},
      {"1e+", DEFAULT},
      {"1e5x", DEFAULT},
      {"0xE", DEFAULT},
      {"1e5.5", DEFAULT},
      {"9223372036854775808", DEFAULT},
      {"-9223372036854775809", DEFAULT},
      {"25000000000000000000", DEFAULT},
      {"{\"id\":99999999999999999999}", DEFAULT},
      {"-Infinity", DEFAULT},
      {"-", DEFAULT},
      {"+", DEFAULT},
      {"12a", DEFAULT},
      {"1.2.3", DEFAULT},
      {"1.5x", DEFAULT},
      {"0x1F", DEFAULT},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.input), c.expected) << c.input;

  // More digits than fit the float conversion's buffer still read as the number they write.
  const std::string pi = "3.14159265358979323846264338327950288419716939937510582097494459230781640628620899";
  EXPECT_EQ(parsed(("[" + pi + "]").c_str()), "[f3.14159274]");
  EXPECT_EQ(parsed(("-0." + std::string(70, '0') + "25e72").c_str()), "f-25");
  EXPECT_EQ(parsed(("0." + std::string(70, '5') + "x").c_str()), DEFAULT);
}

TEST(JsonParserTest, StringsAndEscapes) {
  const Case cases[] = {
      {"\"\\u00e9\"", "'\xC3\xA9'"},
      {"\"\\u00C9t\\u00e9\"", "'\xC3\x89t\xC3\xA9'"},
      {"\"\\x41\\x62\"", "'Ab'"},
      {"\"a\\\"b\\\\c\\/d\\'e\\qf\"", "'a\"b\\c/d'eqf'"},
      {"\"\\b\\t\\n\\f\\r\"", "'\b\t\n\f\r'"},
      {"'single \"quoted\"'", "'single \"quoted\"'"},
      {"\"caf\xC3\xA9\"", "'caf\xC3\xA9'"},
      {"\"\"", "''"},
      {"\"abc", DEFAULT},
      {"\"a\nb\"", DEFAULT},
      {"\"a\rb\"", DEFAULT},
      {"\"\\u00g9\"", DEFAULT},
      {"\"\\u+0e9\"", DEFAULT},
      {"\"\\u12\"", DEFAULT},
      {"\"\\x4\"", DEFAULT},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.input), c.expected) << c.input;

  // A surrogate pair arrives as two escapes and stays two units.
  lang_Object__ref v = kivo_net_JSONParser::parse(S("\"\\ud83d\\uDE00\"").get(), nullptr);
  auto* s = dynamic_cast<lang_String*>(v.get());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::u16string(s->view()), u"\U0001F600");
  // A NUL unit reads as the end of the text.
  EXPECT_EQ(parsed(std::u16string(u"[1]\0x", 5)), "[i1]");
  EXPECT_EQ(parsed(std::u16string(u"[1,\0 2]", 7)), DEFAULT);
}

// A value read out of a large reply must not keep the reply's units alive.
TEST(JsonParserTest, StringsOwnTheirUnits) {
  std::string reply = "{\"pad\":\"" + std::string(4096, 'p') + "\",\"a\":\"quoted\",\"b\":bare,\"c\":\"esc\\u0041ped\"}";
  lang_Object__ref v = kivo_net_JSONParser::parse(S(reply.c_str()).get(), nullptr);
  auto* map = dynamic_cast<kivo_util_ObjectMap*>(v.get());
  ASSERT_NE(map, nullptr);
  for (const char* key : {"a", "b", "c"}) {
    lang_String__ref s = kv_cast<lang_String>(map->get(S(key).get()));
    ASSERT_NE(s, nullptr) << key;
    EXPECT_EQ(s->value->length, s->count) << key;
  }
  EXPECT_EQ(describeJson(v.get()).substr(0, 32), "{a='quoted',b='bare',c='escAped'");
}

// Bytes read as the text they decode to: the same values, the same failures.
TEST(JsonParserTest, Utf8BytesReadAsTheirDecodedText) {
  const std::string docs[] = {
      "{\"name\":\"Jos\xC3\xA9\",\"city\":\"\xE6\x9D\xB1\xE4\xBA\xAC\",\"card\":\"\xF0\x9F\x83\x8F\"}",
      "[\"caf\\u00e9\", \"tab\\there\", \"\\\xC3\xA9\\\xF0\x9F\x83\x8F\", \"a\\\"b\\\\c\\/d\"]",
      "{r\xC3\xA9sum\xC3\xA9: bare \xC3\xA9t\xC3\xA9, \"k\":'it\\'s', n: -12.5, big: 9223372036854775807}",
      "[\"bad \xC3 byte\", \"cut \xE6\x9D\", \xFF\xFE, \"\xED\xA0\x80 surrogate\"]",
      "{\"esc\":\"\xC3\xA9\\n\xC3\xA9\\u0041\xE2\x82\xAC\"}",
      "[1.5, .25, -0.0, 100000000000000000000.5, 7, 007, +3, 2147483648]",
      "[\"unterminated \xC3\xA9]",
      "{\"a\":1e5}",
      "[\"\\u00\"]",
  };
  for (const std::string& doc : docs) {
    SCOPED_TRACE(doc);
    lang_Object__ref sentinel = new lang_Object();
    lang_Object__ref fromBytes =
        kivo_net_JSONParser::parseUtf8(reinterpret_cast<const uint8_t*>(doc.data()), static_cast<int32_t>(doc.size()), sentinel);
    lang_Object__ref fromText = kivo_net_JSONParser::parse(lang_String::fromUtf8(doc).get(), sentinel);
    EXPECT_EQ(fromBytes == sentinel, fromText == sentinel);
    if (fromBytes != sentinel && fromText != sentinel) {
      EXPECT_EQ(describeJson(fromBytes.get()), describeJson(fromText.get()));
    }
  }
  // From an array: the range is checked, and a reply's bytes past the range are not read.
  const std::string doc = "[1,2]xx";
  ArrayRef<int8_t> bytes = Array<int8_t>::make(static_cast<int32_t>(doc.size()) + 2);
  std::memcpy(bytes->data + 2, doc.data(), doc.size());
  EXPECT_EQ(describeJson(kivo_net_JSONParser::parseUtf8(bytes.get(), 2, 5, nullptr).get()), "[i1,i2]");
  EXPECT_EQ(kivo_net_JSONParser::parseUtf8(bytes.get(), 2, 4, nullptr), nullptr);  // "[1,2" is cut
  EXPECT_EQ(kivo_net_JSONParser::parseUtf8(bytes.get(), 3, 7, nullptr), nullptr);
  EXPECT_EQ(kivo_net_JSONParser::parseUtf8(bytes.get(), -1, 2, nullptr), nullptr);
  EXPECT_EQ(kivo_net_JSONParser::parseUtf8(static_cast<const Array<int8_t>*>(nullptr), 0, 0, nullptr), nullptr);
}

// Small integers, repeated keys and repeated floats of one document share their objects; the
// values stay what they were.
TEST(JsonParserTest, RepeatedSmallValuesShareTheirBoxes) {
  lang_Object__ref v = kivo_net_JSONParser::parse(S("[{\"k\":5,\"f\":0.5},{\"k\":5,\"f\":0.5},{\"k\":70000}]").get(), nullptr);
  auto* list = dynamic_cast<kivo_util_ObjectList*>(v.get());
  ASSERT_NE(list, nullptr);
  auto* a = kv_cast<kivo_util_ObjectMap>(list->get(0)).get();
  auto* b = kv_cast<kivo_util_ObjectMap>(list->get(1)).get();
  EXPECT_EQ(a->get(S("k").get()).get(), b->get(S("k").get()).get());
  EXPECT_EQ(a->get(S("f").get()).get(), b->get(S("f").get()).get());
  EXPECT_EQ(a->keys()->at(0).get(), b->keys()->at(0).get());
  EXPECT_EQ(describeJson(v.get()), "[{f=f0.5,k=i5},{f=f0.5,k=i5},{k=i70000}]");
}

// Keys that repeat in order, change order, lengthen, shorten or get escapes from one object to
// the next all read as written.
TEST(JsonParserTest, KeysInAndOutOfTheirUsualOrder) {
  const Case cases[] = {
      {"[{\"ab\":1,\"c\":2},{\"ab\":3,\"c\":4},{\"abc\":5,\"c\":6},{\"a\":7,\"c\":8}]",
       "[{ab=i1,c=i2},{ab=i3,c=i4},{abc=i5,c=i6},{a=i7,c=i8}]"},
      {"[{\"x\":1,\"y\":2},{\"y\":3,\"x\":4},{\"x\":5},{\"y\":6,\"z\":7}]", "[{x=i1,y=i2},{x=i4,y=i3},{x=i5},{y=i6,z=i7}]"},
      {"[{\"k\":1},{'k':2},{\"k\\\"q\":3},{\"k\\u0041\":4},{k:5},{\"k\":{\"k\":6}}]",
       "[{k=i1},{k=i2},{k\"q=i3},{kA=i4},{k=i5},{k={k=i6}}]"},
      {"[{\"k\":1},{\"k", DEFAULT},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.input), c.expected) << c.input;
}

// A reply read on a worker is used and let go on the main thread; its memory goes back with it.
TEST(JsonParserTest, ATreeReadOnAWorkerIsUsedAndLetGoOnAnother) {
  std::string doc = "[";
  for (int i = 0; i < 3000; ++i) doc += (i ? ",{\"name\":\"p" : "{\"name\":\"p") + std::to_string(i) + "\",\"score\":" + std::to_string(i * 1000) + "}";
  doc += "]";
  const int64_t chunksBefore = kv_Arena::liveChunks();
  lang_Object__ref tree;
  std::thread worker([&] {
    tree = kivo_net_JSONParser::parseUtf8(reinterpret_cast<const uint8_t*>(doc.data()), static_cast<int32_t>(doc.size()), nullptr);
  });
  worker.join();
  auto* list = dynamic_cast<kivo_util_ObjectList*>(tree.get());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 3000);
  lang_Object__ref kept = kv_cast<kivo_util_ObjectMap>(list->get(2999))->get(S("name").get());
  EXPECT_EQ(describeJson(list->get(17).get()), "{name='p17',score=i17000}");
  tree = nullptr;
  EXPECT_EQ(describeJson(kept.get()), "'p2999'");
  kept = nullptr;
  EXPECT_EQ(kv_Arena::liveChunks(), chunksBefore);
}

TEST(JsonParserTest, MalformedDocumentsGiveTheDefault) {
  const Case cases[] = {
      {"", DEFAULT},          {"   ", DEFAULT},        {"/* only a comment */", DEFAULT},
      {"{\"a\" 1}", DEFAULT}, {"{\"a\":1 \"b\":2}", DEFAULT}, {"[1 2]", DEFAULT},
      {"[1}", DEFAULT},       {"{\"a\":1]", DEFAULT},   {"{,}", DEFAULT},
      {"{a:}", DEFAULT},      {"[1,{\"x\":}]", DEFAULT}, {",", DEFAULT},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.input), c.expected) << c.input;
  lang_Object__ref fallback = lang_Integer::valueOf(42);
  EXPECT_EQ(kivo_net_JSONParser::parse(nullptr, fallback), fallback);
  EXPECT_EQ(kivo_net_JSONParser::parse(S("[").get(), nullptr), nullptr);
}

TEST(JsonParserTest, EveryEmptyArrayIsTheSharedList) {
  lang_Object__ref a = kivo_net_JSONParser::parse(S("[]").get(), nullptr);
  lang_Object__ref b = kivo_net_JSONParser::parse(S("{\"x\":[ ],\"y\":[/**/]}").get(), nullptr);
  EXPECT_EQ(a.get(), kivo_net_JSONParser::EMPTY_LIST.get());
  auto* map = dynamic_cast<kivo_util_ObjectMap*>(b.get());
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->get(S("x").get()).get(), a.get());
  EXPECT_EQ(map->get(S("y").get()).get(), a.get());
  EXPECT_EQ(kivo_net_JSONParser::EMPTY_LIST->size(), 0);
}

// Truncated texts (a server that closes the connection early) and hostile nesting must come
// back with the default, neither looping nor recursing without end.
// Changing the shared empty list is a caller's bug: caught in debug builds, mended in others.
TEST(JsonParserDeathTest, TheSharedEmptyListStaysEmpty) {
  EXPECT_DEBUG_DEATH(
      {
        kivo_net_JSONParser::EMPTY_LIST->add(lang_Integer::valueOf(1).get());
        kivo_net_JSONParser::parse(S("[]").get(), nullptr);
      },
      "shared empty list");
  lang_Object__ref v = kivo_net_JSONParser::parse(S("[]").get(), nullptr);
  EXPECT_EQ(v.get(), kivo_net_JSONParser::EMPTY_LIST.get());
  EXPECT_EQ(kivo_net_JSONParser::EMPTY_LIST->size(), 0);
}

TEST(JsonParserTest, PathologicalInputsReturnTheDefault) {
  const std::string cases[] = {
      "[",       "[[",      "{\"a\":[", "[1,",     "[,",      "[1;",    "/**",
      "/* x *",  "[1 /* *", "{",        "{\"a\"",  "{\"a\":", "{\"a\":1,", "{a=",
      "{a=>",    "\"",      "'abc",     "\"\\",    "\"\\u",   "\"\\u00e9", "[\"a\",",
      "[1,/",    "{\"a\"/", "#",        "[//",     std::string(20000, '['),
      std::string(20000, '{'),
  };
  for (const std::string& c : cases) EXPECT_EQ(parsedWithWatchdog(c), DEFAULT) << c.substr(0, 40);

  std::string deepMaps;
  for (int i = 0; i < 20000; ++i) deepMaps += "{\"a\":";
  EXPECT_EQ(parsedWithWatchdog(deepMaps), DEFAULT);
}

TEST(JsonParserTest, NestingUpToTheLimit) {
  const int limit = kivo_net_JSONParser::MAX_DEPTH;
  auto nested = [](int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); };
  std::string atLimit = parsed(nested(limit).c_str());
  EXPECT_EQ(atLimit, std::string(limit, '[') + "i1" + std::string(limit, ']'));
  EXPECT_EQ(parsed(nested(limit + 1).c_str()), DEFAULT);
  // Empty arrays and closed siblings do not add depth.
  std::string wide = std::string(limit, '[') + "[],[],[]" + std::string(limit, ']');
  EXPECT_NE(parsed(wide.c_str()), DEFAULT);
}

}  // namespace
