/*
 * Checks the conversions between UTF-16 strings and byte strings. Two of them narrow each unit to
 * its low byte without complaint, one widens bytes back, and native_string_to_plain_text refuses
 * text that narrowing would alter, along with control characters.
 */
#include "native/TextConversion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "support/Expect.h"

namespace {

using namespace std::literals;

TEST(TextConversion, NarrowsEachUnitToItsLowByte) {
  struct Case {
    // U+20AC keeps 0xAC, and U+0141 keeps 0x41, which turns it into 'A'.
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"", ""}, {u"abc", "abc"}, {u"\u00E9", "\xE9"}, {u"\u20AC", "\xAC"}, {u"a\u0141b", "aAb"},
  };
  for (const Case& c : cases) {
    lang_String__ref s = lang_String::fromUtf16(c.text);
    // The copy belongs to the caller and is released with free, not delete.
    std::unique_ptr<char, decltype(&std::free)> copy(native_string_to_cstring(s.get()), &std::free);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copy.get()), c.bytes);
    char buf[8];
    // The size counts the terminator: "abc" needs 4.
    ASSERT_TRUE(native_string_to_cbuffer(s.get(), buf, c.bytes.size() + 1));
    EXPECT_EQ(std::string(buf), c.bytes);
  }
}

TEST(TextConversion, BufferMustHoldTheTerminator) {
  lang_String__ref s = S("abcd");
  // Filled with 'x' so that the refused call can be seen to write nothing at the start of the
  // buffer.
  char buf[5] = {'x', 'x', 'x', 'x', 'x'};
  EXPECT_FALSE(native_string_to_cbuffer(s.get(), buf, 4));
  EXPECT_EQ(buf[0], 'x');
  EXPECT_TRUE(native_string_to_cbuffer(s.get(), buf, 5));
  EXPECT_EQ(buf[4], '\0');
  EXPECT_FALSE(native_string_to_cbuffer(nullptr, buf, 5));
  EXPECT_EQ(native_string_to_cstring(nullptr), nullptr);
}

TEST(TextConversion, BytesComeBackUnsigned) {
  // Where char is signed, 0xE9 is negative, and widening it directly would give 0xFFE9.
  lang_String__ref s = native_cstring_to_string("a\xE9\xFF");
  ASSERT_EQ(s->length(), 3);
  EXPECT_EQ(s->charAt(0), u'a');
  EXPECT_EQ(s->charAt(1), 0x00E9);
  EXPECT_EQ(s->charAt(2), 0x00FF);
  EXPECT_EQ(native_cstring_to_string(nullptr), nullptr);
}

TEST(TextConversion, PlainTextRefusesWhatNarrowingWouldBend) {
  struct Case {
    // The case with \0 needs the s suffix; a plain literal would end at "a" and be accepted.
    std::u16string text;
    bool ok;
  } cases[] = {
      {u"https://example.org/a?b=c", true}, {u"", true},         {u"a\u012Fb", false},
      {u"a\0b"s, false}   ,                 {u"a\nb", false},      {u"\u00E9", false},
      {u"a\u007Fb", false},                 {u"a\u0100b", false},  {u"tab\there", false},
  };
  for (const Case& c : cases) {
    std::string out = "stale";
    EXPECT_EQ(native_string_to_plain_text(lang_String::fromUtf16(c.text).get(), out), c.ok);
    if (c.ok) EXPECT_EQ(lang_String::fromLatin1(out)->view(), c.text);
    else EXPECT_TRUE(out.empty());
  }
  std::string out;
  EXPECT_FALSE(native_string_to_plain_text(nullptr, out));
}

}  // namespace
