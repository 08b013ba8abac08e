/*
 * Checks JSON writing to text and to UTF-8 bytes, the shape-checking parse helpers and the getters
 * that convert map values. Small tables pin exact output. For larger input a second, simpler
 * writer in the test produces the expected text, and random trees are run through both and
 * compared. Written text is also parsed again, with describeJson comparing the trees where map
 * order must not matter. The getter tests share one map that holds a value of each kind they
 * convert.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "framework/net/JSONParser.h"
#include "framework/net/JSONUtils.h"
#include "framework/util/StringUtils.h"
#include "support/Expect.h"
#include "tests/framework/net/JsonTree.h"

namespace {

// Puts the entries in the order listed, which lets a test choose the insertion order. A nullptr
// value is stored as a null entry rather than skipped.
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

// Copies the characters out, because the string that toJSON returns is a temporary and its view
// must not outlive this expression.
std::u16string json(const lang_Object__ref& v) { return std::u16string(kivo_net_JSONUtils::toJSON(v)->view()); }

// Pins the layout character by character: one entry to a line, one tab for each level, no space
// after the colon, and the closing bracket back at its container's own level. Empty containers
// stay on one line. The smallest int is spelled -2147483647 - 1 because 2147483648 does not fit an
// int literal.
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

// A float is written with up to ten significant digits and no trailing zeros. The float nearest
// 1.1 is about 1.10000002384, hence 1.100000024, while 2.0f comes out as a bare 2. Large and small
// magnitudes switch to exponent form, as 1e+10 shows.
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
  // JSON has no text for NaN or the infinities. The bad float sits behind a good element, so the
  // refusal must also work from inside a list that is partly written.
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    KV_EXPECT_THROW(kivo_net_JSONUtils::toJSON(listOf({I(1), F(bad)})), lang_IllegalArgumentException);
  }
}

// A slash gets a backslash just after '<', so "a/b" and "< /" stay as they are. Control characters
// without a short escape become four lower-case hex digits, and units from 0x7F up pass through
// unescaped. The NUL case gives its length explicitly, since a plain literal would end at the
// zero.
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
  // A null text is quoted as an empty string here, unlike a null value given to toJSON, which is
  // written as null.
  kivo_net_JSONUtils::quote(b.get(), nullptr);
  EXPECT_EQ(std::u16string(b->toString()->view()), u"\"\"");
}

TEST(JsonUtilsTest, OtherClassesAreRefused) {
  lang_Object__ref plain = new lang_Object();
  KV_EXPECT_THROW(kivo_net_JSONUtils::toJSON(plain), lang_IllegalArgumentException);
  // The refused object lies two containers down, so the exception has to pass out through both the
  // list and the map.
  KV_EXPECT_THROW(kivo_net_JSONUtils::toJSON(mapOf({{"k", listOf({new kivo_TextBuffer()})}})),
                  lang_IllegalArgumentException);
}

// Compares trees through describeJson, which sorts map keys, so the parsed map may hold them in
// another order. Its type tags also require an Integer to come back as an Integer and the smallest
// long as a Long.
TEST(JsonUtilsTest, WrittenTextParsesBackToTheSameTree) {
  // Holds all 32 units below 0x20, starting with NUL, so the short escapes and the hex ones are
  // both read back.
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
    // If this gives null, describeJson yields "null", which matches neither tree, so the
    // comparison below fails without a separate check.
    lang_Object__ref back = kivo_net_JSONParser::parse(text.get(), nullptr);
    EXPECT_EQ(describeJson(back.get()), describeJson(tree.get()));
  }
  // Floats with a "." come back as the same float.
  for (float f : {1.5f, 1.1f, 0.1f, -3.25e-7f, 3.4028235e38f}) {
    lang_Object__ref back = kivo_net_JSONParser::parse(kivo_net_JSONUtils::toJSON(F(f)).get(), nullptr);
    auto* value = dynamic_cast<lang_Float*>(back.get());
    // Stops the test here on a null cast result, before the next line reads through the pointer.
    ASSERT_NE(value, nullptr) << f;
    EXPECT_EQ(value->value, f);
  }
}

// The writer as it was first built, over the text buffer's appends: the layout, the escapes and
// the floats' "%.10g" text with trailing zeros cut. The writer must give exactly this text, and
// its UTF-8 form exactly these units each encoded on its own.
void referenceValue(kivo_TextBuffer* b, lang_Object* value, int32_t level);

// Callers pass level + 1 before an entry and level before a closing bracket. At level 0 this is a
// bare line break.
void referenceNewline(kivo_TextBuffer* b, int32_t level) {
  b->appendChar(u'\n');
  for (int32_t i = 0; i < level; ++i) b->appendChar(u'\t');
}

void referenceQuote(kivo_TextBuffer* b, const lang_String* text) {
  if (!text || text->count == 0) {
    b->appendString(S("\"\"").get());
    return;
  }
  b->appendChar(u'"');
  // Starts at zero so that a slash at the very beginning is left alone. For "</" the first pass
  // stores '<' and the second then writes a backslash before the slash.
  uint16_t previous = 0;
  for (int32_t i = 0; i < text->count; ++i) {
    const uint16_t c = text->units()[i];
    switch (c) {
      case '"':
      case '\\': b->appendChar(u'\\')->appendChar(c); break;
      case '/':
        if (previous == '<') b->appendChar(u'\\');
        b->appendChar(c);
        break;
      case 0x08: b->appendString(S("\\b").get()); break;
      case 0x09: b->appendString(S("\\t").get()); break;
      case 0x0A: b->appendString(S("\\n").get()); break;
      case 0x0C: b->appendString(S("\\f").get()); break;
      case 0x0D: b->appendString(S("\\r").get()); break;
      default:
        if (c < 0x20) {
          b->appendString(S("\\u").get())->appendHexPadded(c, u'0', 4);
        } else {
          // Surrogates arrive here too and are copied one unit at a time, whether or not they form
          // a pair.
          b->appendChar(c);
        }
    }
    // Keeps the source unit, not the last one written, so in the text <\/ the slash follows a
    // backslash and gets no escape.
    previous = c;
  }
  b->appendChar(u'"');
}

// The level is the depth of the line that the value starts on: children go one deeper and the
// closing bracket returns to it. The caller has already written any indent before the value. An
// object of a class not listed here adds nothing, so the function is meant for trees of the listed
// classes.
void referenceValue(kivo_TextBuffer* b, lang_Object* value, int32_t level) {
  if (!value) {
    b->appendString(S("null").get());
  } else if (auto* s = dynamic_cast<lang_String*>(value)) {
    referenceQuote(b, s);
  } else if (auto* z = dynamic_cast<lang_Boolean*>(value)) {
    b->appendValue(z->value);
  } else if (auto* i = dynamic_cast<lang_Integer*>(value)) {
    b->appendInt(i->value);
  } else if (auto* l = dynamic_cast<lang_Long*>(value)) {
    b->appendString(lang_String::valueOf(l->value).get());
  } else if (auto* f = dynamic_cast<lang_Float*>(value)) {
    lang_String__ref text = lang_Float::toString(f->value);
    int32_t end = text->count;
    // Zeros are cut only behind a decimal point and without an exponent. Otherwise 100 would
    // shrink to 1, and 1e+10 to 1e+1. With a point, 1.500 becomes 1.5, and 2.0 loses its zero and
    // then the point.
    if (text->indexOf(u'.') >= 1 && text->indexOf(u'e') < 0 && text->indexOf(u'E') < 0) {
      while (end > 0 && text->units()[end - 1] == '0') --end;
      if (end > 0 && text->units()[end - 1] == '.') --end;
    }
    b->appendSubstring(text.get(), 0, end);
  } else if (auto* m = dynamic_cast<kivo_util_ObjectMap*>(value)) {
    if (m->size() == 0) {
      b->appendString(S("{}").get());
      return;
    }
    // Entries follow the order of keys() and are not sorted, so the comparison also requires the
    // tested writer to visit a map in this order.
    auto keys = m->keys();
    b->appendChar(u'{');
    for (int32_t k = 0; k < keys->length; ++k) {
      if (k > 0) b->appendChar(u',');
      referenceNewline(b, level + 1);
      // The key's text is what gets quoted, so Integer 5 is written as "5". The lookup below still
      // uses the key object itself, since the map holds it as an Integer.
      referenceQuote(b, lang_String::valueOf((*keys)[k].get()).get());
      b->appendChar(u':');
      referenceValue(b, m->get((*keys)[k].get()).get(), level + 1);
    }
    referenceNewline(b, level);
    b->appendChar(u'}');
  } else if (auto* list = dynamic_cast<kivo_util_ObjectList*>(value)) {
    if (list->size() == 0) {
      b->appendString(S("[]").get());
      return;
    }
    b->appendChar(u'[');
    for (int32_t k = 0; k < list->size(); ++k) {
      if (k > 0) b->appendChar(u',');
      referenceNewline(b, level + 1);
      referenceValue(b, list->get(k).get(), level + 1);
    }
    referenceNewline(b, level);
    b->appendChar(u']');
  }
}

std::u16string referenceJson(lang_Object* value) {
  kivo_TextBuffer__ref b = new kivo_TextBuffer();
  referenceValue(b.get(), value, 0);
  return std::u16string(b->toString()->view());
}

// Passes the length explicitly, so a zero byte would not cut the result short. The cast only views
// the signed bytes as characters.
std::string bytesOf(const ArrayRef<int8_t>& a) { return std::string(reinterpret_cast<const char*>(a->data), static_cast<size_t>(a->length)); }

// The modified UTF-8 of text: what the signed requests sent before the writer wrote bytes.
std::string utf8Of(const std::u16string& text) { return bytesOf(kivo_util_StringUtils::toUTF8(lang_String::fromUtf16(text).get())); }

// A random tree of every kind of value, strings of every kind of unit, maps of up to 40 keys
// (string keys and a few integer ones) and nesting up to depth.
class RandomTree {
 public:
  // Fills the pool of 80 key strings that maps draw from. They are random texts, so some may be
  // empty or equal. The constructor body runs after both members are built, which text() needs
  // because it draws from the generator.
  explicit RandomTree(uint32_t seed) : random(seed) {
    for (int i = 0; i < 80; ++i) keys.push_back(lang_String::fromUtf16(text()));
  }

  // Cases 8 and 9 build containers and can be picked only while depth is above zero. Each nested
  // call passes depth - 1, so at zero the range shrinks to the eight leaf cases and the recursion
  // ends.
  lang_Object__ref value(int32_t depth) {
    switch (pick(depth > 0 ? 10 : 8)) {
      case 0: return nullptr;
      case 1: return lang_Boolean::valueOf(pick(2) == 1);
      case 2: return lang_Integer::valueOf(static_cast<int32_t>(random()));
      // One draw supplies 32 bits, so two are joined. The shift binds tighter than the or, which
      // puts the second operand in the high half.
      case 3: return lang_Long::valueOf(static_cast<int64_t>(random() | static_cast<uint64_t>(random()) << 32));
      case 4:
      case 5: return lang_Float::valueOf(finiteFloat());
      case 6:
      case 7: return lang_String::fromUtf16(text());
      case 8: {
        kivo_util_ObjectMap__ref m = new kivo_util_ObjectMap();
        // The count runs from 0 to 39, so empty maps occur. Repeated keys can leave the map with
        // fewer entries than were put in.
        for (int32_t n = pick(40); n > 0; --n) {
          // Integer keys, fresh strings, and strings shared between maps, as a read tree's are.
          const int32_t kind = pick(8);
          // Out of eight kinds, 0 gives an Integer key from 0 to 99, 1 to 3 a fresh string and 4
          // to 7 one from the pool. The casts give the branches one common type.
          lang_Object__ref key = kind == 0   ? lang_Object__ref(lang_Integer::valueOf(pick(100)))
                                 : kind < 4 ? lang_Object__ref(lang_String::fromUtf16(text()))
                                            : lang_Object__ref(keys[static_cast<size_t>(pick(80))]);
          m->put(key.get(), value(depth - 1).get());
        }
        return m;
      }
      default: {
        kivo_util_ObjectList__ref l = new kivo_util_ObjectList();
        for (int32_t n = pick(12); n > 0; --n) l->add(value(depth - 1).get());
        return l;
      }
    }
  }

 private:
  // Gives 0 to n - 1. n must be positive, since the remainder by zero is undefined.
  int32_t pick(int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); }

  // The short decimals are whole numbers from -100000 to 99999 divided by a power of two up to
  // 2048, such as 3 / 8 = 0.375. A float holds these exactly.
  float finiteFloat() {
    for (;;) {
      // Mostly short decimals, as requests carry; the rest any bit pattern.
      if (pick(2) == 0) return static_cast<float>(pick(200000) - 100000) / static_cast<float>(1 << pick(12));
      // A bit pattern can also be a NaN or an infinity, which the writer refuses, so those are
      // dropped and the loop draws again. Copying the bytes reinterprets the bits without
      // converting the number.
      const uint32_t bits = static_cast<uint32_t>(random());
      float f;
      std::memcpy(&f, &bits, 4);
      if (std::isfinite(f)) return f;
    }
  }

  // Builds 0 to 29 units. About a quarter come from the special list, a quarter from the whole
  // 16-bit range, and half are printable ASCII from 0x20 to 0x7E.
  std::u16string text() {
    // Includes the units on both sides of the UTF-8 length steps: 0x7F takes one byte, 0x80 and
    // 0x7FF two, 0x800 three. The array also has the literal's closing zero, which the pick below
    // leaves out by subtracting one.
    static const char16_t SPECIAL[] = u"\"\\/<\b\t\n\f\r\u0001\u001f\u007f\u0080\u07ff\u0800\u00e9\u20ac\U0001F600\uffff";
    std::u16string t;
    for (int32_t n = pick(30); n > 0; --n) {
      switch (pick(4)) {
        // lone surrogates too: a pair's halves are picked on their own
        case 0: t += SPECIAL[pick(static_cast<int32_t>(std::size(SPECIAL)) - 1)]; break;
        case 1: t += static_cast<char16_t>(pick(0x10000)); break;
        default: t += static_cast<char16_t>(0x20 + pick(0x5F)); break;
      }
    }
    return t;
  }

  std::mt19937 random;
  std::vector<lang_String__ref> keys;
};

TEST(JsonUtilsTest, TextAndBytesAreTheFirstWritersOnRandomTrees) {
  // The fixed seed gives the generator the same number sequence on each run, and the index printed
  // on failure tells which tree differed.
  RandomTree trees(33);
  for (int i = 0; i < 300; ++i) {
    lang_Object__ref tree = trees.value(4);
    const std::u16string expected = referenceJson(tree.get());
    ASSERT_EQ(json(tree), expected) << i;
    ASSERT_EQ(bytesOf(kivo_net_JSONUtils::toJSONUtf8(tree)), utf8Of(expected)) << i;
    // Read back, every repeated key is one string.
    lang_Object__ref unread = new lang_Object();
    lang_Object__ref read = kivo_net_JSONParser::parse(lang_String::fromUtf16(expected).get(), unread);
    ASSERT_NE(read, unread) << i;
    // The expected text is built anew from the read tree, which may differ from the one written:
    // 2.0f went out as 2, and an Integer key went out as quoted text.
    ASSERT_EQ(bytesOf(kivo_net_JSONUtils::toJSONUtf8(read)), utf8Of(referenceJson(read.get()))) << i;
    ASSERT_EQ(json(read), referenceJson(read.get())) << i;
  }
}

// The bytes are modified UTF-8 without joining surrogates. U+1F600 is the pair D83D DE00, giving
// ED A0 BD and ED B8 80, where standard UTF-8 would use one four-byte sequence.
TEST(JsonUtilsTest, BytesAreEachUnitOfTheTextOnItsOwn) {
  struct Case {
    lang_Object__ref value;
    std::string expected;
  } cases[] = {
      {nullptr, "null"},
      {new kivo_util_ObjectMap(), "{}"},
      {mapOf({{"k", listOf({I(1), F(1.5f), lang_Boolean::TRUE})}}), "{\n\t\"k\":[\n\t\t1,\n\t\t1.5,\n\t\ttrue\n\t]\n}"},
      {Str(u"caf\u00e9 \u20ac"), "\"caf\xC3\xA9 \xE2\x82\xAC\""},
      // a surrogate pair is two units of three bytes each, as the signed requests always sent it
      {Str(u"\U0001F600"), "\"\xED\xA0\xBD\xED\xB8\x80\""},
      {Str(std::u16string(u"\0</", 3)), "\"\\u0000<\\/\""},
      {Str(u"\u007f\u0080\u07ff\u0800"), "\"\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bytesOf(kivo_net_JSONUtils::toJSONUtf8(c.value)), c.expected);
    // Ties the two output forms together: encoding the text form must give the same bytes as
    // writing bytes directly.
    EXPECT_EQ(bytesOf(kivo_net_JSONUtils::toJSONUtf8(c.value)), utf8Of(json(c.value)));
  }
  // A string longer than the writer's chunks, and a tree deeper than its block of tabs.
  std::u16string longText;
  // Mixes two-byte letters at multiples of 7, quotes that grow to two characters at other
  // multiples of 13, and plain letters, so output lengths vary along the string.
  for (int i = 0; i < 5000; ++i) longText += static_cast<char16_t>(i % 7 == 0 ? u'\u00e9' : i % 13 == 0 ? u'"' : u'a' + i % 26);
  lang_Object__ref deep = Str(longText);
  // Wraps the string in 100 containers, maps for even i and lists for odd i. The first pass gives
  // a map around the text, the second a list of that map and 1. The innermost line is therefore
  // indented by 100 tabs.
  for (int i = 0; i < 100; ++i) deep = i % 2 ? lang_Object__ref(listOf({deep, I(i)})) : lang_Object__ref(mapOf({{"d", deep}}));
  EXPECT_EQ(json(deep), referenceJson(deep.get()));
  EXPECT_EQ(bytesOf(kivo_net_JSONUtils::toJSONUtf8(deep)), utf8Of(referenceJson(deep.get())));
  // The byte form must refuse the same values as the text form.
  KV_EXPECT_THROW(kivo_net_JSONUtils::toJSONUtf8(listOf({I(1), F(std::numeric_limits<float>::infinity())})),
                  lang_IllegalArgumentException);
  KV_EXPECT_THROW(kivo_net_JSONUtils::toJSONUtf8(mapOf({{"k", new lang_Object()}})), lang_IllegalArgumentException);
}

TEST(JsonUtilsTest, WritingIntoATextBufferAppends) {
  kivo_TextBuffer__ref b = new kivo_TextBuffer(S("x=").get());
  // Starting at level 1 puts the key at two tabs and the closing brace at one. The opening brace
  // follows "x=" directly, because the value does not indent its own first line.
  kivo_net_JSONUtils::writeValue(b.get(), mapOf({{"k", listOf({I(1)})}}).get(), 1);
  kivo_net_JSONUtils::quote(b.get(), S("</a>").get());
  EXPECT_EQ(std::u16string(b->toString()->view()), u"x={\n\t\t\"k\":[\n\t\t\t1\n\t\t]\n\t}\"<\\/a>\"");
  // What was written before a refused value stays, as with the buffer's own appends.
  kivo_TextBuffer__ref partial = new kivo_TextBuffer();
  KV_EXPECT_THROW(kivo_net_JSONUtils::writeValue(partial.get(), listOf({I(7), new lang_Object()}).get(), 0),
                  lang_IllegalArgumentException);
  // The comma, line break and tab that precede the second element are already in the buffer when
  // that element is refused.
  EXPECT_EQ(std::u16string(partial->toString()->view()), u"[\n\t7,\n\t");
}

// Unquoted keys are accepted. The wrong container, text that breaks off, a string that merely
// contains {} and a null input all give null rather than an exception.
TEST(JsonUtilsTest, ParseMapAndListCheckTheShape) {
  EXPECT_EQ(describeJson(kivo_net_JSONUtils::parseMap(S("{a:1}").get()).get()), "{a=i1}");
  EXPECT_EQ(kivo_net_JSONUtils::parseMap(S("[1]").get()), nullptr);
  EXPECT_EQ(kivo_net_JSONUtils::parseMap(S("{a:").get()), nullptr);
  EXPECT_EQ(kivo_net_JSONUtils::parseMap(S("\"{}\"").get()), nullptr);
  EXPECT_EQ(kivo_net_JSONUtils::parseMap(nullptr), nullptr);
  EXPECT_EQ(describeJson(kivo_net_JSONUtils::parseList(S("[1]").get()).get()), "[i1]");
  // Compares raw pointers: an empty list must come back as the shared EMPTY_LIST object, not
  // merely as an equal one.
  EXPECT_EQ(kivo_net_JSONUtils::parseList(S("[]").get()).get(), kivo_net_JSONParser::EMPTY_LIST.get());
  EXPECT_EQ(kivo_net_JSONUtils::parseList(S("{}").get()), nullptr);
  EXPECT_EQ(kivo_net_JSONUtils::parseList(S("[1,").get()), nullptr);
  // From a reply's bytes.
  const std::string body = "{\"n\":\"Jos\xC3\xA9\"}[2]";
  // The body is 16 bytes: the map takes 13, with the accented letter counting as two, and the list
  // takes the last 3. The arguments are an offset and a length, so each document can be read in
  // place.
  ArrayRef<int8_t> bytes = Array<int8_t>::make(static_cast<int32_t>(body.size()));
  std::memcpy(bytes->data, body.data(), body.size());
  EXPECT_EQ(describeJson(kivo_net_JSONUtils::parseMap(bytes.get(), 0, 13).get()), "{n='Jos\xC3\xA9'}");
  EXPECT_EQ(describeJson(kivo_net_JSONUtils::parseList(bytes.get(), 13, 3).get()), "[i2]");
  EXPECT_EQ(kivo_net_JSONUtils::parseList(bytes.get(), 0, 13), nullptr);
  // The range 13 + 4 ends at 17, one past the array's 16 bytes, and null is expected.
  EXPECT_EQ(kivo_net_JSONUtils::parseMap(bytes.get(), 13, 4), nullptr);
}

// The test framework builds a new fixture object for each test, so the map is fresh every time.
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

// Numeric strings are converted, but floats are not, even a whole 3.0f, and neither are booleans.
// A Long passes through getInt only if it fits: 5 does, while 1099511627776 exceeds 2147483647 and
// gives the default.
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
  // The default 9 differs from the stored 7, so the result shows that a null map leads to the
  // default.
  EXPECT_EQ(kivo_net_JSONUtils::getInt(nullptr, S("int").get(), 9), 9);
  EXPECT_EQ(kivo_net_JSONUtils::getLong(nullptr, S("int").get(), 9), 9);
}

// Numbers and booleans are turned into text, while a missing key and a stored null both count as
// absent. getString then gives the caller's default and getStringOr gives null.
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
