/*
 * Pins down the byte format and the bounds checks of a message, a cursor with a position and a
 * limit over a byte array. Writes are compared with literal bytes, reads are run over hand-made
 * arrays, and failing calls are checked for the position they leave behind. The last tests cover
 * sharing the array with its owner and copying within it.
 */
#include "framework/net/Message.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/Expect.h"

namespace {

using namespace std::literals;

kivo_net_Message__ref message(int32_t n) {
  kivo_net_Message__ref m(new kivo_net_Message());
  m->allocate(n);
  return m;
}

// Takes ints so that bytes above 0x7F can be listed plainly; the cast keeps their bit pattern.
kivo_net_Message__ref over(std::vector<int> bytes) {
  ArrayRef<int8_t> a = Array<int8_t>::make(static_cast<int32_t>(bytes.size()));
  for (size_t i = 0; i < bytes.size(); ++i) (*a)[static_cast<int32_t>(i)] = static_cast<int8_t>(bytes[i]);
  kivo_net_Message__ref m(new kivo_net_Message());
  m->wrap(a, 0, a->length);
  return m;
}

// The bytes written so far, as unsigned values.
std::vector<int> written(const kivo_net_Message__ref& m) {
  // Counts from index 0, not from where writing began, so bytes skipped by setPosition() are
  // included; the mask undoes the sign of int8_t.
  std::vector<int> v;
  for (int32_t i = 0; i < m->position; ++i) v.push_back((*m->data)[i] & 0xFF);
  return v;
}

// The one-byte string form keeps the low byte of each UTF-16 unit, so U+20AC becomes 0xAC. The UTF
// form has a two-byte length that counts encoded bytes, not characters. It writes U+0000 as C0 80
// and each surrogate as three bytes of its own, so U+1F600 (D83D DE00) takes six where standard
// UTF-8 takes four. The sv suffix keeps the NUL, which would otherwise end the literal.
TEST(Message, WritesAreBigEndianAndEncodeTexts) {
  struct Case {
    const char* what;
    std::function<void(kivo_net_Message*)> write;
    std::vector<int> bytes;
  } cases[] = {
      {"byte", [](kivo_net_Message* m) { m->writeByte(0x1FF); }, {0xFF}},
      {"short", [](kivo_net_Message* m) { m->writeShort(-2); }, {0xFF, 0xFE}},
      {"int", [](kivo_net_Message* m) { m->writeInt(0x01020304); }, {1, 2, 3, 4}},
      {"null string", [](kivo_net_Message* m) { m->writeString(nullptr); }, {0}},
      {"empty string", [](kivo_net_Message* m) { m->writeString(S("").get()); }, {0}},
      {"string8 narrows", [](kivo_net_Message* m) { m->writeString(lang_String::fromUtf16(u"A\u00E9\u20AC").get()); },
       {3, 'A', 0xE9, 0xAC}},
      {"UTF null", [](kivo_net_Message* m) { m->writeUTF(nullptr); }, {0, 0}},
      {"UTF U+0000", [](kivo_net_Message* m) { m->writeUTF(lang_String::fromUtf16(u"\0"sv).get()); }, {0, 2, 0xC0, 0x80}},
      {"UTF U+20AC", [](kivo_net_Message* m) { m->writeUTF(lang_String::fromUtf16(u"\u20AC").get()); },
       {0, 3, 0xE2, 0x82, 0xAC}},
      {"UTF mixed", [](kivo_net_Message* m) { m->writeUTF(lang_String::fromUtf16(u"a\u00E9").get()); },
       {0, 3, 'a', 0xC3, 0xA9}},
      {"UTF surrogates one by one", [](kivo_net_Message* m) { m->writeUTF(lang_String::fromUtf16(u"\U0001F600").get()); },
       {0, 6, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}},
  };
  for (const Case& c : cases) {
    kivo_net_Message__ref m = message(16);
    c.write(m.get());
    EXPECT_EQ(written(m), c.bytes) << c.what;
  }
}

TEST(Message, ReadsSignAndZeroExtend) {
  // Consumed as 1, 1, 2, 4, 3 and 1 bytes, twelve in all. In the string, 0xE9 must widen to U+00E9
  // and not sign-extend to U+FFE9.
  kivo_net_Message__ref m = over({0xFF, 0xFF, 0xFF, 0xFE, 0x80, 0, 0, 1, 2, 'h', 0xE9, 0});
  EXPECT_EQ(m->readByte(), -1);
  EXPECT_EQ(m->readUnsignedByte(), 255);
  EXPECT_EQ(m->readShort(), -2);
  EXPECT_EQ(m->readInt(), static_cast<int32_t>(0x80000001));
  lang_String__ref s = m->readString();
  EXPECT_EQ(s->view(), u"h\u00E9");
  lang_String__ref empty = m->readString();
  EXPECT_TRUE(empty->isEmpty());
  EXPECT_EQ(m->remaining(), 0);
}

// Each check throws before anything moves (readString keeps its length byte consumed).
TEST(Message, ChecksThrowAndLeaveThePosition) {
  // Length prefixes count towards the room needed: "abcd" takes 5 bytes, two U+00E9 in UTF form
  // take 6, and a null string still needs one. The bad-range cases have a roomy target, so it is
  // the source range that fails: 2 + 3 is past an array of 4. With 1 + INT32_MAX, a 32-bit sum
  // would wrap negative and slip past a plain comparison.
  struct Case {
    const char* what;
    int32_t size, start;
    std::function<void(kivo_net_Message*)> op;
    int32_t positionAfter;
  } cases[] = {
      {"second int", 4, 4, [](kivo_net_Message* m) { m->writeInt(1); }, 4},
      {"int short of one", 4, 1, [](kivo_net_Message* m) { m->writeInt(1); }, 1},
      {"short at the end", 4, 3, [](kivo_net_Message* m) { m->readShort(); }, 3},
      {"byte past limit", 4, 4, [](kivo_net_Message* m) { m->readByte(); }, 4},
      {"write byte past limit", 2, 2, [](kivo_net_Message* m) { m->writeByte(1); }, 2},
      {"string too long", 4, 0, [](kivo_net_Message* m) { m->writeString(S("abcd").get()); }, 0},
      {"null string at the end", 2, 2, [](kivo_net_Message* m) { m->writeString(nullptr); }, 2},
      {"UTF too long", 4, 0, [](kivo_net_Message* m) { m->writeUTF(S("\u00E9\u00E9").get()); }, 0},
      {"bytes too many", 4, 1, [](kivo_net_Message* m) { m->writeBytes(Array<int8_t>::make(4).get(), 0, 4); }, 1},
      {"bytes bad range", 8, 0, [](kivo_net_Message* m) { m->writeBytes(Array<int8_t>::make(4).get(), 2, 3); }, 0},
      {"bytes negative", 8, 0, [](kivo_net_Message* m) { m->writeBytes(Array<int8_t>::make(4).get(), -1, 2); }, 0},
      {"bytes overflowing", 8, 0,
       [](kivo_net_Message* m) { m->writeBytes(Array<int8_t>::make(4).get(), 1, INT32_MAX); }, 0},
  };
  for (const Case& c : cases) {
    kivo_net_Message__ref m = message(c.size);
    m->setPosition(c.start);
    KV_EXPECT_THROW(c.op(m.get()), lang_RuntimeException);
    EXPECT_EQ(m->position, c.positionAfter) << c.what;
  }
  // The length byte promises 5 characters and only 2 follow; the position stays at 1, just after
  // that byte.
  kivo_net_Message__ref m = over({5, 'a', 'b'});
  KV_EXPECT_THROW(m->readString(), lang_RuntimeException);
  EXPECT_EQ(m->position, 1);
}

TEST(Message, UTFLongerThan65535BytesThrows) {
  // Room for more than either string needs, so the throw can only come from the two-byte length
  // field: 21846 * 3 = 65538 is over 65535, while 21845 * 3 is exactly 65535.
  kivo_net_Message__ref m = message(70000);
  KV_EXPECT_THROW(m->writeUTF(lang_String::fromUtf16(std::u16string(21846, u'\u20AC')).get()), lang_RuntimeException);
  EXPECT_EQ(m->position, 0);
  KV_EXPECT_NO_THROW(m->writeUTF(lang_String::fromUtf16(std::u16string(21845, u'\u20AC')).get()));
  EXPECT_EQ(m->position, 2 + 65535);
}

TEST(Message, WrapAliasesAndSetUpKeepsItInsideTheArray) {
  ArrayRef<int8_t> a = Array<int8_t>::make(8);
  kivo_net_Message__ref m(new kivo_net_Message());
  m->wrap(a, 2, 4);
  EXPECT_EQ(m->position, 2);
  EXPECT_EQ(m->limit, 6);
  (*a)[2] = 42;
  EXPECT_EQ(m->readByte(), 42);
  m->writeByte(7);
  EXPECT_EQ((*a)[3], 7);
  // Flipping makes the position the new limit and goes back to index 0 of the array, not to the
  // offset 2 given to wrap().
  m->flip();
  EXPECT_EQ(m->limit, 4);
  EXPECT_EQ(m->position, 0);
  // The limit becomes the whole array's length, not the end of the wrapped range, which was 6.
  m->clear();
  EXPECT_EQ(m->limit, 8);

  // Offset 5 plus length 4 ends at 9, one past the array.
  KV_EXPECT_THROW(m->wrap(a, 5, 4), lang_RuntimeException);
  KV_EXPECT_THROW(m->wrap(a, -1, 2), lang_RuntimeException);
  KV_EXPECT_THROW(m->setPosition(9), lang_RuntimeException);
  KV_EXPECT_THROW(m->setPosition(-1), lang_RuntimeException);
  // Without an array, a read must still end in a catchable exception.
  kivo_net_Message__ref none(new kivo_net_Message());
  KV_EXPECT_THROW(none->readByte(), lang_RuntimeException);
}

TEST(Message, WriteBytesMovesWithinOneArray) {
  kivo_net_Message__ref m = over({1, 2, 3, 4, 5, 6});
  m->setPosition(1);
  // Source 0..3 and target 1..4 overlap. A plain forward byte loop would reread what it had just
  // written and give 1, 1, 1, 1, 1.
  m->writeBytes(m->data.get(), 0, 4);
  EXPECT_EQ(written(m), (std::vector<int>{1, 1, 2, 3, 4}));
}

}  // namespace
