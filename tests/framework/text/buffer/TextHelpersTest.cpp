/*
 * Checks the string helpers, the tokenizer and the gap buffer. The encoder and decoder are run
 * against byte tables, and whatever the encoder writes must decode to the same units, while
 * malformed input turns into replacement characters rather than an error. The gap buffer is driven
 * by a repeatable series of edits applied in parallel to a plain string, which serves as the
 * reference for its length, text and ranges. Null and empty input is tested throughout, as are
 * indexes just past the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/text/buffer/GapBuffer.h"
#include "framework/text/buffer/TextBuffer.h"
#include "framework/util/StringTokenizer.h"
#include "framework/util/StringUtils.h"
#include "support/Expect.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The bytes go in one by one as signed values, the element type the helpers work on; 0xC0 is
// stored as -64.
ArrayRef<int8_t> array(const Bytes& b) {
  ArrayRef<int8_t> a = Array<int8_t>::make(static_cast<int32_t>(b.size()));
  for (size_t i = 0; i < b.size(); ++i) (*a)[static_cast<int32_t>(i)] = static_cast<int8_t>(b[i]);
  return a;
}

Bytes bytes(const ArrayRef<int8_t>& a) { return Bytes(reinterpret_cast<uint8_t*>(a->data), reinterpret_cast<uint8_t*>(a->data) + a->length); }

lang_String__ref U(std::u16string_view s) { return lang_String::fromUtf16(s); }

// Surrogate halves are encoded singly, three bytes each, so a pair takes six bytes and even halves
// in the wrong order survive the round trip. The decoder must therefore accept three-byte forms of
// surrogates, which strict UTF-8 forbids.
TEST(StringUtilsTest, EncodesUnitByUnit) {
  struct Case {
    std::u16string text;
    Bytes utf8;
  };
  const Case cases[] = {
      {u"", {}},
      {u"aZ~", {'a', 'Z', '~'}},
      {std::u16string(1, u'\0'), {0xC0, 0x80}},
      {u"\u00E9\u07FF", {0xC3, 0xA9, 0xDF, 0xBF}},
      {u"\u0800\uFFFF", {0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF}},
      {u"\U0001F600", {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}},
      {u"\U00010000\U0010FFFF", {0xED, 0xA0, 0x80, 0xED, 0xB0, 0x80, 0xED, 0xAF, 0xBF, 0xED, 0xBF, 0xBF}},
      {u"\xDC00\xD800", {0xED, 0xB0, 0x80, 0xED, 0xA0, 0x80}},  // reversed halves, each kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.utf8));
    EXPECT_EQ(bytes(kivo_util_StringUtils::toUTF8(U(c.text).get())), c.utf8);
    // Our own encoding always decodes back to the same units.
    ArrayRef<int8_t> a = array(c.utf8);
    EXPECT_TRUE(kivo_util_StringUtils::decodeUTF8(a.get(), 0, a->length)->view() == c.text);
  }
  // toBytes keeps the low byte of each unit: U+0141 becomes 0x41, the same as "A", so this
  // conversion loses information. Null gives an empty array from both functions.
  EXPECT_EQ(bytes(kivo_util_StringUtils::toBytes(U(u"A\u0141\u00FF").get())), (Bytes{0x41, 0x41, 0xFF}));
  EXPECT_EQ(kivo_util_StringUtils::toUTF8(nullptr)->length, 0);
  EXPECT_EQ(kivo_util_StringUtils::toBytes(nullptr)->length, 0);
}

// The number of replacement characters depends on the fault. A sequence cut short at the end
// yields one for each byte left, E2 82 giving two, but a complete four-byte sequence above the
// limit yields a single one. After a bad continuation only the lead byte is consumed, so the 0x41
// following C3 still reads as "A".
TEST(StringUtilsTest, DecodesStandardAndMalformedUtf8) {
  struct Case {
    Bytes in;
    std::u16string text;
  };
  const Case cases[] = {
      {{0xF0, 0x9F, 0x98, 0x80}, u"\U0001F600"},      // four bytes: a surrogate pair
      {{0xF0, 0x90, 0x80, 0x80}, u"\U00010000"},      // the first and last code points of pairs
      {{0xF4, 0x8F, 0xBF, 0xBF}, u"\U0010FFFF"},
      {{0xEF, 0xBF, 0xBF}, u"\uFFFF"},
      {{0x80, 'a'}, u"\uFFFDa"},                      // lone continuation byte
      {{0xC3, 0x41}, u"\uFFFDA"},                     // bad continuation: the next byte is kept
      {{'x', 0xE2, 0x82}, u"x\uFFFD\uFFFD"},          // cut short at the end
      {{0xFF, 0xFE}, u"\uFFFD\uFFFD"},                // never valid
      {{0xF4, 0x90, 0x80, 0x80}, u"\uFFFD"},          // above U+10FFFF
      {{0xC0, 0x80}, std::u16string(1, u'\0')},       // the modified form of U+0000
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    ArrayRef<int8_t> a = array(c.in);
    EXPECT_TRUE(kivo_util_StringUtils::fromUTF8(a.get(), 0, a->length)->view() == c.text);
  }
  ArrayRef<int8_t> a = array({'a', 'b', 'c', 'd'});
  // The arguments are an offset and a count: 1 and 2 select "bc", while 3 and 2 would end at 5 in
  // an array of four.
  EXPECT_TRUE(kivo_util_StringUtils::decodeUTF8(a.get(), 1, 2)->equalsAscii("bc"));
  KV_EXPECT_THROW(kivo_util_StringUtils::decodeUTF8(a.get(), 3, 2), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(kivo_util_StringUtils::decodeUTF8(a.get(), -1, 1), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(kivo_util_StringUtils::decodeUTF8(nullptr, 0, 1), lang_IndexOutOfBoundsException);
}

TEST(StringUtilsTest, ReplaceAllAndIsBlank) {
  struct Case {
    const char *text, *target, *replacement, *out;
  };
  // Matches are taken from left to right without overlap, and inserted text is not searched again.
  // "aaa" with "aa" replaced by "aaa" gives "aaa" plus the remaining "a"; a rescan would go on
  // forever.
  const Case cases[] = {
      {"a|b||c", "|", "\n", "a\nb\n\nc"}, {"aaaa", "aa", "b", "bb"}, {"aaa", "aa", "aaa", "aaaa"},
      {"abc", "abc", "", ""},             {"xyz", "q", "r", "xyz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(kivo_util_StringUtils::replaceAll(S(c.text).get(), S(c.target).get(), S(c.replacement).get())->toUtf8(), c.out);
  }
  lang_String__ref t = S("keep");
  // With no match the given string comes back, and an empty target counts as no match instead of
  // matching between all characters. A null replacement deletes the target.
  EXPECT_EQ(kivo_util_StringUtils::replaceAll(t.get(), S("q").get(), S("r").get()), t);
  EXPECT_EQ(kivo_util_StringUtils::replaceAll(t.get(), S("").get(), S("r").get()), t);
  EXPECT_EQ(kivo_util_StringUtils::replaceAll(t.get(), S("e").get(), nullptr)->toUtf8(), "kp");

  // Control characters such as U+0001 count as blank along with tabs and line ends, but the
  // no-break space U+00A0 does not.
  EXPECT_TRUE(kivo_util_StringUtils::isBlank(nullptr));
  EXPECT_TRUE(kivo_util_StringUtils::isBlank(S("").get()));
  EXPECT_TRUE(kivo_util_StringUtils::isBlank(S(" \t\r\n\x01 ").get()));
  EXPECT_FALSE(kivo_util_StringUtils::isBlank(S("  !").get()));
  EXPECT_FALSE(kivo_util_StringUtils::isBlank(U(u"\u00A0").get()));
}

// Each character of the second string is a delimiter by itself. Runs of them, and those at either
// end, produce no empty tokens, so "..a..b." has just two. With no delimiters the whole text is
// one token.
TEST(StringTokenizerTest, SplitsOnRunsOfDelimiters) {
  struct Case {
    const char *text, *delimiters;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {"192.168.0.1", ".", {"192", "168", "0", "1"}},
      {"..a..b.", ".", {"a", "b"}},
      {"a b\tc", " \t", {"a", "b", "c"}},
      {"", ".", {}},
      {"...", ".", {}},
      {"whole", "", {"whole"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    kivo_util_StringTokenizer__ref t = new kivo_util_StringTokenizer(S(c.text).get(), S(c.delimiters).get());
    std::vector<std::string> got;
    while (t->hasMoreTokens()) got.push_back(t->nextToken()->toUtf8());
    EXPECT_EQ(got, c.tokens);
    EXPECT_FALSE(t->hasMoreTokens());
    // Reading past the end gives null and may be repeated; a tokenizer built from nulls behaves as
    // if it were already at its end.
    EXPECT_EQ(t->nextToken(), nullptr);
  }
  kivo_util_StringTokenizer__ref none = new kivo_util_StringTokenizer(nullptr, nullptr);
  EXPECT_EQ(none->nextToken(), nullptr);
}

TEST(GapBufferTest, EditsAnywhereMatchAPlainString) {
  // A scripted editing session against a std::u16string model, crossing the growth step.
  kivo_util_GapBuffer__ref g = new kivo_util_GapBuffer(4, 3);
  std::u16string model;
  uint32_t state = 1;
  for (int step = 0; step < 600; ++step) {
    // Unsigned arithmetic wraps by definition, so the sequence is the same on every platform and a
    // failure can be repeated by its step number.
    state = state * 1103515245u + 12345u;
    int32_t len = static_cast<int32_t>(model.size());
    // About two edits in three insert, so the text keeps growing. The length test comes first
    // because removal takes a remainder by len, which must not be zero.
    if (len == 0 || (state >> 16) % 3 != 0) {
      // The remainder by len + 1 lets an insertion fall at the very end as well.
      int32_t at = static_cast<int32_t>((state >> 8) % static_cast<uint32_t>(len + 1));
      char16_t c = static_cast<char16_t>(u'a' + step % 26);
      g->insert(at, c);
      model.insert(model.begin() + at, c);
    } else {
      int32_t at = static_cast<int32_t>((state >> 8) % static_cast<uint32_t>(len));
      g->remove(at);
      model.erase(model.begin() + at);
    }
    ASSERT_EQ(g->length(), static_cast<int32_t>(model.size()));
    // The length is checked after each edit, the full text and every index only now and then, to
    // keep the 600 steps quick.
    if (step % 37 == 0) {
      ASSERT_TRUE(g->toString()->view() == model) << step;
      for (int32_t i = 0; i < g->length(); ++i) ASSERT_EQ(g->charAt(i), model[static_cast<size_t>(i)]);
    }
  }
  EXPECT_TRUE(g->toString()->view() == model);
  std::u16string middle(5, u'\0');
  g->getChars(3, 5, reinterpret_cast<uint16_t*>(middle.data()));
  EXPECT_TRUE(middle == model.substr(3, 5));
  // Ranges before, across and after the gap, appended as the editor draws them.
  int32_t len = g->length();
  // An edit in the middle moves the gap there. The first range then ends just before the new
  // character, the second spans it and the third starts right behind it.
  g->insert(len / 2, u'#');
  model.insert(model.begin() + len / 2, u'#');
  for (auto [start, count] : {std::pair{0, len / 2}, std::pair{len / 4, len / 2}, std::pair{len / 2 + 1, len / 3}}) {
    kivo_TextBuffer__ref out = new kivo_TextBuffer();
    // The leading mark shows that appendRange adds to what the buffer holds instead of replacing
    // it.
    out->appendChar(u'>');
    g->appendRange(out.get(), start, count);
    EXPECT_TRUE(out->toString()->view() == u">" + model.substr(static_cast<size_t>(start), static_cast<size_t>(count)))
        << start << "+" << count;
  }
}

// Inserting at the length is allowed, so "!" goes in at 5; after ">" is put in front, index 1 is
// the "h" that gets removed. Null text empties the buffer, and from then on only an insertion at 0
// is valid.
TEST(GapBufferTest, SetTextAndIndexChecks) {
  kivo_util_GapBuffer__ref g = new kivo_util_GapBuffer(50, 100);
  g->setText(S("hello").get());
  g->insert(5, u'!');
  g->insert(0, u'>');
  g->remove(1);
  EXPECT_EQ(g->toString()->toUtf8(), ">ello!");
  g->setText(S(std::string(300, 'x').c_str()).get());  // longer than the buffer
  EXPECT_EQ(g->length(), 300);
  g->setText(nullptr);
  EXPECT_EQ(g->length(), 0);
  EXPECT_EQ(g->toString()->length(), 0);
  KV_EXPECT_THROW(g->remove(0), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(g->charAt(0), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(g->insert(1, u'a'), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(g->insert(-1, u'a'), lang_IndexOutOfBoundsException);
  g->insert(0, u'a');
  uint16_t out[2];
  // The range is checked against the length 1, not against the room in the storage, which is
  // larger.
  KV_EXPECT_THROW(g->getChars(0, 2, out), lang_IndexOutOfBoundsException);
}

}  // namespace
