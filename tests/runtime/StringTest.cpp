#include <gtest/gtest.h>

#include "support/Expect.h"

namespace {

TEST(StringTest, BuildingFromArrayCopiesAndChecksTheRange) {
  ArrayRef<uint16_t> units = Array<uint16_t>::of({'a', 'b', 'c', 'd'});
  lang_String__ref s = new lang_String(units.get(), 1, 2);
  units->at(1) = 'X';  // the string kept its own copy
  EXPECT_TRUE(s->equalsAscii("bc"));

  struct Range {
    int32_t offset, count;
  };
  for (Range r : {Range{-1, 1}, Range{0, 5}, Range{4, 1}, Range{2, -1}, Range{1, INT32_MAX}}) {
    SCOPED_TRACE(testing::Message() << r.offset << "," << r.count);
    KV_EXPECT_THROW(lang_String__ref(new lang_String(units.get(), r.offset, r.count)), lang_RuntimeException);
  }
  KV_EXPECT_THROW(lang_String__ref(new lang_String(nullptr, 0, 0)), lang_RuntimeException);
  EXPECT_EQ(lang_String__ref(new lang_String(units.get(), 4, 0))->length(), 0);
}

TEST(StringTest, EqualTextsHashEqualWhateverTheirStorage) {
  lang_String__ref whole = S("xhello");
  lang_String__ref sub = whole->substring(1);
  lang_String__ref lit = lang_String::literal(u"hello");
  EXPECT_EQ(sub->offset, 1);  // shares the units of its source
  EXPECT_TRUE(sub->equals(lit.get()));
  EXPECT_EQ(sub->hashCode(), lit->hashCode());
  EXPECT_EQ(lit->hashCode(), 99162322);  // 31-polynomial over the units
  EXPECT_EQ(S("")->hashCode(), 0);
  EXPECT_FALSE(lit->equals(S("hellO").get()));
  EXPECT_FALSE(lit->equals(lang_Integer::valueOf(1).get()));
  EXPECT_FALSE(lit->equals(nullptr));
}

// The edges of the surrogate range both ways: UTF-8 to units and back, and halves that pair
// with nothing (alone, reversed, cut off at the end) which have no UTF-8 form.
TEST(StringTest, SurrogateEdgesConvertBothWays) {
  struct Pair {
    const char* utf8;
    std::u16string units;
  } pairs[] = {
      {"\xEF\xBF\xBF", u"\uFFFF"},
      {"\xF0\x90\x80\x80", u"\xD800\xDC00"},
      {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
  };
  for (const Pair& p : pairs) {
    lang_String__ref s = S(p.utf8);
    EXPECT_EQ(std::u16string(s->view()), p.units) << p.utf8;
    EXPECT_EQ(lang_String::fromUtf16(p.units)->toUtf8(), p.utf8);
  }
  struct Lone {
    std::u16string units;
    const char* utf8;
  } lones[] = {
      {u"\xD800", "\xEF\xBF\xBD"},
      {u"\xDFFF", "\xEF\xBF\xBD"},
      {u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // reversed
      {u"a\xDBFF", "a\xEF\xBF\xBD"},                 // a high half cut off at the end
      {u"\xD800\xD800\xDC00", "\xEF\xBF\xBD\xF0\x90\x80\x80"},
  };
  for (const Lone& l : lones) EXPECT_EQ(lang_String::fromUtf16(l.units)->toUtf8(), l.utf8);
  // Encoded halves and code points past U+10FFFF are not UTF-8.
  for (const char* bad : {"\xED\xA0\x80", "\xED\xBF\xBF", "\xF4\x90\x80\x80"}) {
    EXPECT_EQ(std::u16string(S(bad)->view()), u"\uFFFD") << bad;
  }
}

TEST(StringTest, UnitsAboveAsciiAndSurrogatesAreKept) {
  // U+00E9, U+4E2D and U+1F600 (a surrogate pair).
  lang_String__ref s = S("\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
  ASSERT_EQ(s->length(), 4);
  EXPECT_EQ(s->charAt(0), 0xE9);
  EXPECT_EQ(s->charAt(1), 0x4E2D);
  EXPECT_EQ(s->charAt(2), 0xD83D);
  EXPECT_EQ(s->charAt(3), 0xDE00);
  EXPECT_EQ(s->toUtf8(), "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
  // A lone surrogate survives as a unit and becomes U+FFFD only in UTF-8.
  lang_String__ref lone = lang_String::fromUtf16(u"a\xD800z");
  EXPECT_EQ(lone->charAt(1), 0xD800);
  EXPECT_EQ(lone->toUtf8(), "a\xEF\xBF\xBDz");
  // Latin-1 bytes are one unit each.
  EXPECT_EQ(lang_String::fromLatin1("\xFF")->charAt(0), 0xFF);
}

TEST(StringTest, MalformedUtf8BecomesReplacementCharacters) {
  struct Case {
    const char* bytes;
    std::u16string units;
  };
  const Case cases[] = {
      {"a\x80z", u"a\uFFFDz"},           // stray continuation byte
      {"\xC3", u"\uFFFD"},               // cut sequence
      {"\xC0\xAF", u"\uFFFD"},           // overlong
      {"\xED\xA0\x80", u"\uFFFD"},       // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},   // above U+10FFFF
      {"\xFF!", u"\uFFFD!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(std::u16string(S(c.bytes)->view()), c.units);
  }
}

TEST(StringTest, SearchSliceAndCompare) {
  lang_String__ref s = S("a,b,,c");
  EXPECT_EQ(s->indexOf(','), 1);
  EXPECT_EQ(s->indexOf(',', 2), 3);
  EXPECT_EQ(s->indexOf('x'), -1);
  EXPECT_EQ(s->lastIndexOf(','), 4);
  EXPECT_EQ(s->indexOf(S(",,").get()), 3);
  EXPECT_EQ(s->indexOf(S("").get(), 6), 6);
  EXPECT_EQ(s->indexOf(S("c").get(), 7), -1);
  EXPECT_TRUE(s->startsWith(S("a,").get()));
  EXPECT_TRUE(s->endsWith(S(",c").get()));
  EXPECT_FALSE(s->endsWith(S("a,b,,c!").get()));
  EXPECT_TRUE(s->substring(2, 3)->equalsAscii("b"));
  EXPECT_TRUE(s->substring(6)->isEmpty());
  KV_EXPECT_THROW(s->substring(4, 3), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(s->substring(0, 7), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(s->charAt(6), lang_IndexOutOfBoundsException);
  EXPECT_TRUE(s->concat(S("!").get())->equalsAscii("a,b,,c!"));
  EXPECT_LT(S("ab")->compareTo(S("b").get()), 0);
  EXPECT_GT(S("ab")->compareTo(S("a").get()), 0);
  EXPECT_EQ(S("ab")->compareTo(S("ab").get()), 0);
  // Comparison is by unit value, so U+00E9 sorts after 'z'.
  EXPECT_GT(S("\xC3\xA9")->compareTo(S("z").get()), 0);
}

TEST(StringBuilderTest, AppendsEveryKind) {
  lang_StringBuilder__ref b = new lang_StringBuilder();
  lang_String* nullText = nullptr;
  b->append("n=")->append(int32_t{-7})->append(",")->append(int64_t{INT64_MIN})->append(",");
  b->append(0.1f)->append(",")->append(true)->append(",")->append(nullText)->append(",");
  b->append(lang_Integer::valueOf(5))->appendChar(0x263A);
  EXPECT_EQ(b->toString()->toUtf8(), "n=-7,-9223372036854775808,0.1000000015,true,null,5\xE2\x98\xBA");
  b->setLength(2);
  EXPECT_TRUE(b->toString()->equalsAscii("n="));
  b->setLength(3);
  EXPECT_EQ(b->charAt(2), 0);
  KV_EXPECT_THROW(b->setLength(-1), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(b->charAt(3), lang_IndexOutOfBoundsException);
}

}  // namespace
