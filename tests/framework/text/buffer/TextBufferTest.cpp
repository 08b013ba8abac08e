/*
 * Checks how a text buffer grows, appends, pads, cuts and encodes its UTF-16 units. Most tests
 * build a buffer, change it and compare its whole text through one helper, while the capacity
 * tests also pin the exact storage sizes. Bad ranges are expected to throw before anything is
 * written, so some tests look at the buffer again after the failures. The encoding tests compare
 * raw bytes and cover both the whole buffer and a range of a bare array.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/text/buffer/TextBuffer.h"
#include "support/Expect.h"

namespace {

// The units are copied out because the view belongs to a string that dies with this expression.
std::u16string text(kivo_TextBuffer* b) { return std::u16string(b->toString()->view()); }

// Signed bytes are turned to unsigned so that they compare equal to literals such as 0xC0.
std::vector<uint8_t> bytes(const ArrayRef<int8_t>& a) {
  std::vector<uint8_t> out;
  for (int8_t c : *a) out.push_back(static_cast<uint8_t>(c));
  return out;
}

// Growth gives (capacity + 1) * 2: 16 becomes 34, and 0 becomes 2, which the plus one makes
// possible. A request for 100 exceeds 34 and is taken as it is; a request below the capacity
// changes nothing.
TEST(TextBufferTest, CapacityGrowsByDoublingPlusOneOrToTheRequest) {
  kivo_TextBuffer__ref b = new kivo_TextBuffer();
  EXPECT_EQ(b->capacity(), 16);
  for (int i = 0; i < 16; ++i) b->appendChar(u'a');
  EXPECT_EQ(b->capacity(), 16);
  b->appendChar(u'b');
  EXPECT_EQ(b->capacity(), 34);
  EXPECT_EQ(text(b.get()), std::u16string(16, u'a') + u"b");

  kivo_TextBuffer__ref c = new kivo_TextBuffer();
  c->ensureCapacity(10);
  EXPECT_EQ(c->capacity(), 16);
  c->ensureCapacity(100);
  EXPECT_EQ(c->capacity(), 100);

  kivo_TextBuffer__ref z = new kivo_TextBuffer(0);
  EXPECT_EQ(z->capacity(), 0);
  z->appendChar(u'x');
  EXPECT_EQ(z->capacity(), 2);
  EXPECT_EQ(text(z.get()), u"x");
}

TEST(TextBufferTest, InitWithStringCopiesWithSixteenSpare) {
  kivo_TextBuffer__ref b = kivo_TextBuffer::initWithString(S("hello").get());
  EXPECT_EQ(b->length(), 5);
  EXPECT_EQ(b->capacity(), 21);
  EXPECT_EQ(text(b.get()), u"hello");
  kivo_TextBuffer__ref e = kivo_TextBuffer::initWithString(S("").get());
  EXPECT_EQ(e->length(), 0);
  EXPECT_EQ(e->capacity(), 16);
  KV_EXPECT_THROW(kivo_TextBuffer::initWithString(nullptr), lang_IllegalArgumentException);
}

// The same array must serve after clear. Shortening does not wipe units either: going from 5 to 2
// and back to 5 brings "cde" back. A negative length throws and leaves the length at 5.
TEST(TextBufferTest, ClearAndSetLengthKeepStorage) {
  kivo_TextBuffer__ref b = new kivo_TextBuffer();
  for (int i = 0; i < 40; ++i) b->appendChar(u'x');
  Array<uint16_t>* storage = b->chars();
  b->clear();
  b->appendString(S("abcde").get());
  EXPECT_EQ(b->chars(), storage);
  b->setLength(2);
  EXPECT_EQ(text(b.get()), u"ab");
  b->setLength(5);
  EXPECT_EQ(text(b.get()), u"abcde");
  KV_EXPECT_THROW(b->setLength(-1), lang_IndexOutOfBoundsException);
  EXPECT_EQ(b->length(), 5);
}

// Each append returns the buffer itself, which is what makes the chain work. appendCharCode keeps
// the low 16 bits, so 0x10041 becomes 0x0041, "A". A null object is written as "null".
TEST(TextBufferTest, AppendsChainAndConvertObjects) {
  kivo_TextBuffer__ref b = new kivo_TextBuffer();
  lang_Integer__ref seven = lang_Integer::valueOf(7);
  kivo_TextBuffer* same = b->appendObject(S("s="))
                              ->appendObject(seven)
                              ->appendChar(u' ')
                              ->appendCharCode(0x10041)
                              ->appendValue(true)
                              ->appendValue(false)
                              ->appendObject(static_cast<lang_Object*>(nullptr))
                              ->appendInt(-12)
                              ->appendHex(255);
  EXPECT_EQ(same, b.get());
  EXPECT_EQ(text(b.get()), u"s=7 Atruefalsenull-12ff");
}

TEST(TextBufferTest, RangeAppendsCheckBeforeChanging) {
  kivo_TextBuffer__ref b = kivo_TextBuffer::initWithString(S("abc").get());
  // appendSubstring takes a begin and an exclusive end, giving "234", whereas appendChars takes an
  // offset and a count.
  b->appendSubstring(S("0123456").get(), 2, 5);
  b->appendChars(b->chars(), 0, 2);  // from its own storage
  EXPECT_EQ(text(b.get()), u"abc234ab");
  kivo_TextBuffer__ref full = new kivo_TextBuffer();
  for (char16_t c = u'a'; c < u'a' + 16; ++c) full->appendChar(c);
  full->appendChars(full->chars(), 0, 16);  // grows while reading its old storage
  EXPECT_EQ(text(full.get()), u"abcdefghijklmnopabcdefghijklmnop");
  struct Bad {
    int32_t begin, end;
  };
  // The string has 7 units, so even the empty range 8..8 is refused because it begins past the
  // end.
  for (Bad r : {Bad{-1, 2}, Bad{3, 2}, Bad{0, 8}, Bad{8, 8}}) {
    KV_EXPECT_THROW(b->appendSubstring(S("0123456").get(), r.begin, r.end), lang_IndexOutOfBoundsException);
  }
  ArrayRef<uint16_t> units = Array<uint16_t>::make(4);
  struct BadChars {
    int32_t offset, count;
  };
  // INT32_MAX plus 2 overflows 32 bits, so a check that simply adds offset and count could be
  // passed by a wrapped sum.
  for (BadChars r : {BadChars{-1, 1}, BadChars{0, 5}, BadChars{3, 2}, BadChars{1, -1}, BadChars{INT32_MAX, 2}}) {
    KV_EXPECT_THROW(b->appendChars(units.get(), r.offset, r.count), lang_IndexOutOfBoundsException);
    KV_EXPECT_THROW(kivo_TextBuffer::encodeUTF8(units.get(), r.offset, r.count), lang_IndexOutOfBoundsException);
  }
  EXPECT_EQ(text(b.get()), u"abc234ab");
}

// The width counts the sign: "-1" has two units and gets two zeros for width 4. Longer text, like
// the five digits of 74565, is not cut, and a width of zero or less adds nothing. The leading "x"
// shows that only the new number is measured, not the whole buffer.
TEST(TextBufferTest, HexPaddingGoesInFrontOfTheSign) {
  struct Case {
    int32_t value;
    int32_t width;
    std::u16string expected;
  } cases[] = {
      {255, 4, u"00ff"},    {74565, 4, u"12345"}, {-1, 4, u"00-1"},
      {0, 4, u"0000"},      {0x1f, 2, u"1f"},     {INT32_MIN, 4, u"-80000000"},
      {10, 0, u"a"},        {10, -3, u"a"},
  };
  for (const Case& c : cases) {
    kivo_TextBuffer__ref b = kivo_TextBuffer::initWithString(S("x").get());
    b->appendHexPadded(c.value, u'0', c.width);
    EXPECT_EQ(text(b.get()), u"x" + c.expected) << c.value;
  }
}

// The first argument is the length of the tail to pad and the last is the width it should reach. A
// tail of 2 and a width of 30 put 28 units before the last two. A tail of 3 already exceeds width
// 2, so nothing happens. A tail longer than the buffer, or negative, throws.
TEST(TextBufferTest, InsertRepeatedPadsTheTail) {
  kivo_TextBuffer__ref b = kivo_TextBuffer::initWithString(S("abc").get());
  b->insertRepeated(3, u'.', 2);
  EXPECT_EQ(text(b.get()), u"abc");
  b->insertRepeated(0, u'.', 3);
  EXPECT_EQ(text(b.get()), u"abc...");
  b->insertRepeated(2, u'-', 30);  // grows past the capacity
  EXPECT_EQ(text(b.get()), u"abc." + std::u16string(28, u'-') + u"..");
  KV_EXPECT_THROW(b->insertRepeated(-1, u'.', 3), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(b->insertRepeated(b->length() + 1, u'.', 100), lang_IndexOutOfBoundsException);
}

// Surrogates are not joined: U+1F600 is the units D83D and DE00, and each takes three bytes, six
// in all instead of the standard four. A zero unit becomes C0 80, so no zero byte appears in the
// output.
TEST(TextBufferTest, ModifiedUtf8EncodesEachUnitAlone) {
  struct Case {
    std::u16string units;
    std::vector<uint8_t> expected;
  } cases[] = {
      {u"", {}},
      {std::u16string(u"A\0\u00e9\u20ac", 4), {0x41, 0xC0, 0x80, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}},
      {u"\u007f\u0080", {0x7F, 0xC2, 0x80}},
      {u"\u07ff\u0800", {0xDF, 0xBF, 0xE0, 0xA0, 0x80}},
      {u"\U0001F600", {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}},
      {u"\uffff", {0xEF, 0xBF, 0xBF}},
  };
  for (const Case& c : cases) {
    kivo_TextBuffer__ref b = new kivo_TextBuffer();
    for (char16_t u : c.units) b->appendChar(u);
    EXPECT_EQ(bytes(b->toUTF8()), c.expected);
  }
  ArrayRef<uint16_t> units = Array<uint16_t>::of({'a', 'b', 0xE9, 'c'});
  EXPECT_EQ(bytes(kivo_TextBuffer::encodeUTF8(units.get(), 1, 2)), (std::vector<uint8_t>{0x62, 0xC3, 0xA9}));
}

// The string must not share the buffer's storage, which is overwritten in place here.
TEST(TextBufferTest, ToStringCopiesTheUnits) {
  kivo_TextBuffer__ref b = kivo_TextBuffer::initWithString(S("abc").get());
  lang_String__ref s = b->toString();
  b->setLength(0);
  b->appendString(S("xyz").get());
  EXPECT_EQ(std::u16string(s->view()), u"abc");
  EXPECT_EQ(text(b.get()), u"xyz");
}

}  // namespace
