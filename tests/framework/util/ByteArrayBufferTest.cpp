/*
 * Checks a byte buffer that reads and writes big-endian values at a moving position, bounded by a
 * limit. Tests either wrap given bytes and read them, or write into a sized buffer and compare the
 * bytes up to the position. Writing and reading share that one position, so a buffer has to be
 * rewound with reset or setData before its contents are read back. A recurring rule is that a
 * failed operation throws and leaves position and data as they were.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/util/ByteArrayBuffer.h"
#include "framework/util/CRC32.h"
#include "support/Expect.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes into a new array and wraps it with the position at 0 and the limit at the
// array's end.
kivo_util_ByteArrayBuffer__ref over(const Bytes& b) {
  ArrayRef<int8_t> a = Array<int8_t>::make(static_cast<int32_t>(b.size()));
  for (size_t i = 0; i < b.size(); ++i) (*a)[static_cast<int32_t>(i)] = static_cast<int8_t>(b[i]);
  kivo_util_ByteArrayBuffer__ref buf = new kivo_util_ByteArrayBuffer();
  buf->setData(a.get(), 0, a->length);
  return buf;
}

// Takes only the bytes before the position, so it must be called before reset, which would make
// the result empty.
Bytes written(const kivo_util_ByteArrayBuffer__ref& buf) {
  ArrayRef<int8_t> a = buf->getArray();
  return Bytes(reinterpret_cast<uint8_t*>(a->data), reinterpret_cast<uint8_t*>(a->data) + buf->getPosition());
}

TEST(ByteArrayBufferTest, ReadsAreBigEndianAndSigned) {
  struct Case {
    Bytes in;
    std::function<int64_t(kivo_util_ByteArrayBuffer*)> read;
    int64_t value;
  };
  // The same two bytes FF FE read as -2 through readShort and as 65534 through readChar, because
  // only the short is signed.
  const Case cases[] = {
      {{0xFF}, [](auto* b) { return b->readByte(); }, -1},
      {{0x7F}, [](auto* b) { return b->readByte(); }, 127},
      {{0xFF, 0xFE}, [](auto* b) { return b->readShort(); }, -2},
      {{0xFF, 0xFE}, [](auto* b) { return b->readChar(); }, 65534},
      {{0x80, 0x00, 0x00, 0x01}, [](auto* b) { return b->readInt(); }, INT32_MIN + 1},
      {{0, 0, 0, 1, 0, 0, 0, 2}, [](auto* b) { return b->readLong(); }, 4294967298LL},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}, [](auto* b) { return b->readLong(); }, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    kivo_util_ByteArrayBuffer__ref buf = over(c.in);
    EXPECT_EQ(c.read(buf.get()), c.value);
    // The position must land on the end of the input, which shows that the read consumed its full
    // width and no more.
    EXPECT_EQ(buf->getPosition(), static_cast<int32_t>(c.in.size()));
  }
}

TEST(ByteArrayBufferTest, WritesRoundTripEveryType) {
  kivo_util_ByteArrayBuffer__ref buf = new kivo_util_ByteArrayBuffer(64);
  buf->writeByte(0x1FF);  // low 8 bits only
  buf->writeShort(-2);
  buf->writeInt(1);
  buf->writeInt(-2);
  buf->writeLong(0x0102030405060708LL);
  buf->writeShortArray(Array<int16_t>::of({-1, 2}).get());
  buf->writeIntArray(Array<int32_t>::of({INT32_MIN}).get());
  // A null array is written as a count of 0, the final two zero bytes of the expected output.
  buf->writeShortArray(nullptr);
  EXPECT_EQ(written(buf), (Bytes{0xFF, 0xFF, 0xFE, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE, 1, 2, 3, 4, 5, 6, 7, 8,
                                 0, 2, 0xFF, 0xFF, 0, 2, 0, 1, 0x80, 0, 0, 0, 0, 0}));
  // Rewinds without clearing the bytes. Nothing in the data marks the types, so the reads below
  // must follow the order of the writes.
  buf->reset();
  EXPECT_EQ(buf->readByte(), -1);
  EXPECT_EQ(buf->readShort(), -2);
  EXPECT_EQ(buf->readInt(), 1);
  EXPECT_EQ(buf->readInt(), -2);
  EXPECT_EQ(buf->readLong(), 0x0102030405060708LL);
  ArrayRef<int16_t> shorts = Array<int16_t>::make(3);
  // The array writers put a 16-bit count first, but readShorts and readInts do not read it. The
  // caller takes the count and passes it on.
  ASSERT_EQ(buf->readShort(), 2);
  buf->readShorts(shorts.get(), 1, 2);
  EXPECT_EQ((*shorts)[0], 0);
  EXPECT_EQ((*shorts)[1], -1);
  EXPECT_EQ((*shorts)[2], 2);
  ArrayRef<int32_t> ints = Array<int32_t>::make(1);
  ASSERT_EQ(buf->readShort(), 1);
  buf->readInts(ints.get(), 0, 1);
  EXPECT_EQ((*ints)[0], INT32_MIN);
  int32_t before = buf->getPosition();
  buf->readShorts(shorts.get(), 0, 0);
  // A count of zero or less reads nothing and does not throw.
  buf->readInts(ints.get(), 0, -3);
  EXPECT_EQ(buf->getPosition(), before);
}

TEST(ByteArrayBufferTest, AnythingThatDoesNotFitThrowsAndChangesNothing) {
  // Every operation tried where exactly one byte too few remain before the limit.
  struct Case {
    const char* name;
    // The full number of bytes the operation needs, count prefix included: two shorts take 2 + 2 *
    // 2 = 6, and the text of a two-byte and a one-byte character takes 2 + 2 + 1 = 5.
    int32_t width;
    std::function<void(kivo_util_ByteArrayBuffer*)> op;
  };
  ArrayRef<int16_t> shorts = Array<int16_t>::make(4);
  ArrayRef<int32_t> ints = Array<int32_t>::make(4);
  const Case cases[] = {
      {"readShort", 2, [](auto* b) { b->readShort(); }},
      {"readChar", 2, [](auto* b) { b->readChar(); }},
      {"readInt", 4, [](auto* b) { b->readInt(); }},
      {"readLong", 8, [](auto* b) { b->readLong(); }},
      {"readShorts", 6, [&](auto* b) { b->readShorts(shorts.get(), 0, 3); }},
      {"readInts", 8, [&](auto* b) { b->readInts(ints.get(), 1, 2); }},
      {"writeShort", 2, [](auto* b) { b->writeShort(-1); }},
      {"writeInt", 4, [](auto* b) { b->writeInt(-1); }},
      {"writeLong", 8, [](auto* b) { b->writeLong(-1); }},
      {"writeShortArray", 6, [](auto* b) { b->writeShortArray(Array<int16_t>::of({-1, -1}).get()); }},
      {"writeIntArray", 6, [](auto* b) { b->writeIntArray(Array<int32_t>::of({-1}).get()); }},
      {"writeString", 5, [](auto* b) { b->writeString(S("\xC3\xA9-").get()); }},
      {"skip", 3, [](auto* b) { b->skip(3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int16_t& v : *shorts) v = 0;
    for (int32_t& v : *ints) v = 0;
    // Limit 10 inside an array of 12: the bytes past the limit are off limits too.
    Bytes data(12, 0x5A);
    kivo_util_ByteArrayBuffer__ref buf = over(data);
    // Wraps the same array again, which puts the position back to 0 and lowers the limit from 12
    // to 10.
    buf->setData(buf->getArray().get(), 0, 10);
    // Leaves width - 1 bytes before the limit. For readInt the position becomes 7, so 3 of the 4
    // needed bytes remain.
    buf->skip(10 - c.width + 1);
    int32_t pos = buf->getPosition();
    KV_EXPECT_THROW(c.op(buf.get()), lang_RuntimeException);
    EXPECT_EQ(buf->getPosition(), pos);
    ArrayRef<int8_t> a = buf->getArray();
    // The writers mostly write -1, so a stray byte would show up as FF among the 5A bytes. In the
    // array writers the count alone would still fit, so the whole size has to be checked before
    // the first byte goes out.
    EXPECT_EQ(Bytes(reinterpret_cast<uint8_t*>(a->data), reinterpret_cast<uint8_t*>(a->data) + 12), data);
    // The bulk reads must not leave a partly filled destination behind either.
    for (int16_t v : *shorts) EXPECT_EQ(v, 0);
    for (int32_t v : *ints) EXPECT_EQ(v, 0);
    // One byte fewer fits.
    buf->setData(a.get(), 0, 10);
    buf->skip(10 - c.width);
    KV_EXPECT_NO_THROW(c.op(buf.get()));
    EXPECT_EQ(buf->getPosition(), 10);
  }
}

TEST(ByteArrayBufferTest, CountsFromOutsideAreChecked) {
  // Saves can be edited: a count read from one must not reach outside either array.
  kivo_util_ByteArrayBuffer__ref buf = over(Bytes(16, 1));
  ArrayRef<int16_t> small = Array<int16_t>::make(2);
  // The buffer has enough bytes here; it is the destination that is too small, since 1 + 2 passes
  // its length of 2.
  KV_EXPECT_THROW(buf->readShorts(small.get(), 1, 2), lang_RuntimeException);
  KV_EXPECT_THROW(buf->readShorts(small.get(), -1, 1), lang_RuntimeException);
  KV_EXPECT_THROW(buf->readShorts(nullptr, 0, 1), lang_RuntimeException);
  // This count times 4 is 2^32 + 4, which wraps to 4 in 32 bits and would seem to fit the 16
  // bytes. The size check must not rely on that product.
  KV_EXPECT_THROW(buf->readInts(Array<int32_t>::make(1).get(), 0, 0x40000001), lang_RuntimeException);
  KV_EXPECT_THROW(buf->skip(-1), lang_RuntimeException);
  KV_EXPECT_THROW(buf->skip(INT32_MAX), lang_RuntimeException);
  EXPECT_EQ(buf->getPosition(), 0);
  EXPECT_EQ((*small)[0], 0);
  ArrayRef<int8_t> a = buf->getArray();
  // 10 + 7 = 17 is one more than the array's 16 bytes.
  KV_EXPECT_THROW(buf->setData(a.get(), 10, 7), lang_RuntimeException);
  KV_EXPECT_THROW(buf->setData(a.get(), -1, 2), lang_RuntimeException);
  KV_EXPECT_THROW(buf->setData(nullptr, 0, 0), lang_RuntimeException);
  KV_EXPECT_THROW(buf->allocate(-1), lang_RuntimeException);
  // The refused setData and allocate calls leave the earlier array in place.
  EXPECT_EQ(buf->getArray(), a);
  // A count that would not read back as the same 16-bit signed value is refused.
  kivo_util_ByteArrayBuffer__ref big = new kivo_util_ByteArrayBuffer(70000);
  // 32768 would read back as -32768. The buffer has room for all 65538 bytes, so the refusal comes
  // from the count and not from the space.
  KV_EXPECT_THROW(big->writeShortArray(Array<int16_t>::make(32768).get()), lang_RuntimeException);
  EXPECT_EQ(big->getPosition(), 0);
  big->writeShortArray(Array<int16_t>::make(32767).get());
  big->reset();
  EXPECT_EQ(big->readShort(), 32767);
  // No array at all.
  kivo_util_ByteArrayBuffer__ref none = new kivo_util_ByteArrayBuffer();
  KV_EXPECT_THROW(none->readByte(), lang_RuntimeException);
}

TEST(ByteArrayBufferTest, TextsInModifiedUtf8) {
  struct Case {
    std::u16string text;
    Bytes encoded;
  };
  // The leading count is in bytes, not characters: U+07FF and U+0800 take 2 + 3 = 5. The cases sit
  // on both sides of each change in length, and U+0000 takes two bytes, so no zero byte appears
  // inside a text.
  const Case cases[] = {
      {u"abc", {0, 3, 'a', 'b', 'c'}},
      {std::u16string(1, u'\0'), {0, 2, 0xC0, 0x80}},
      {u"\u007F\u0080", {0, 3, 0x7F, 0xC2, 0x80}},
      {u"\u07FF\u0800", {0, 5, 0xDF, 0xBF, 0xE0, 0xA0, 0x80}},
      {u"\U0001F600", {0, 6, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}},  // each surrogate on its own
      {u"\uFFFF", {0, 3, 0xEF, 0xBF, 0xBF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.encoded));
    kivo_util_ByteArrayBuffer__ref buf = new kivo_util_ByteArrayBuffer(16);
    buf->writeString(lang_String::fromUtf16(c.text).get());
    EXPECT_EQ(written(buf), c.encoded);
    kivo_util_ByteArrayBuffer__ref in = over(c.encoded);
    EXPECT_TRUE(in->readString()->view() == c.text);
    EXPECT_EQ(in->getPosition(), static_cast<int32_t>(c.encoded.size()));
  }
  // Null and empty both write a count of 0; a count of 0 reads as the one shared empty text.
  kivo_util_ByteArrayBuffer__ref buf = new kivo_util_ByteArrayBuffer(4);
  buf->writeString(nullptr);
  buf->writeString(S("").get());
  EXPECT_EQ(written(buf), (Bytes{0, 0, 0, 0}));
  buf->reset();
  lang_String__ref first = buf->readString();
  EXPECT_EQ(first->length(), 0);
  EXPECT_EQ(buf->readString(), first);
  EXPECT_EQ(buf->getPosition(), 4);
  // An overlong three-byte form of U+0000 is read as U+0000.
  EXPECT_EQ(over({0, 3, 0xE0, 0x80, 0x80})->readString()->charAt(0), 0);
}

TEST(ByteArrayBufferTest, TextLimitsAndMalformedInput) {
  // 65535 bytes fit the count; one more throws before anything is written.
  kivo_util_ByteArrayBuffer__ref buf = new kivo_util_ByteArrayBuffer(70000);
  // Each of these characters takes three bytes, so 21845 * 3 = 65535, the largest 16-bit count.
  // With the count itself the position ends at 65537.
  buf->writeString(lang_String::fromUtf16(std::u16string(21845, u'\u4E00')).get());
  EXPECT_EQ(buf->getPosition(), 65537);
  kivo_util_ByteArrayBuffer__ref fresh = new kivo_util_ByteArrayBuffer(70000);
  // One more letter makes 65536 bytes, which still fit the buffer but no longer fit the count.
  KV_EXPECT_THROW(fresh->writeString(lang_String::fromUtf16(std::u16string(21845, u'\u4E00') + u"a").get()),
                  lang_RuntimeException);
  EXPECT_EQ(fresh->getPosition(), 0);
  EXPECT_EQ(fresh->getArray()->data[1], 0);

  const Bytes bad[] = {
      {0, 1, 0x80},              // a lone continuation byte
      {0, 2, 0xC3, 0x41},        // a bad continuation byte
      {0, 2, 0xE2, 0x82},        // cut short by the count
      {0, 2, 0x61, 0xC3, 0xA9},  // the count ends inside a sequence
      // The count ends inside a sequence whose next byte, just past the text, would complete it.
      {0, 2, 0xE2, 0x82, 0xAC},
      {0, 3, 'a', 0xE2, 0x82, 0xAC, 'b'},
      {0, 1, 0xE2, 0x82, 0xAC},
      {0, 4, 0xF0, 0x9F, 0x98, 0x80},  // four-byte forms are not modified UTF-8
      {0, 5, 'a', 'b'},          // the count passes the limit
      {0},                       // no room for the count
  };
  for (const Bytes& b : bad) {
    SCOPED_TRACE(testing::PrintToString(b));
    kivo_util_ByteArrayBuffer__ref in = over(b);
    KV_EXPECT_THROW(in->readString(), lang_RuntimeException);
    // A failed read also gives back the two count bytes, so the position is 0 again even when the
    // count itself was readable.
    EXPECT_EQ(in->getPosition(), 0);
  }
}

TEST(ByteArrayBufferTest, SaveHeaderAfterTheBody) {
  // The save layout: magic, total length and CRC-32 of the body, written once the body is in.
  kivo_util_ByteArrayBuffer__ref buf = new kivo_util_ByteArrayBuffer(32);
  // Reserves the header of 2 + 2 + 4 bytes, because the length and checksum are known only after
  // the body is written.
  buf->skip(8);
  buf->writeString(S("slot").get());
  buf->writeInt(42);
  int32_t total = buf->getPosition();
  // The header's 8 bytes, the text's 2 + 4 and the int's 4 add up to 18.
  EXPECT_EQ(total, 18);
  // The checksum covers the 10 bytes from 8 to 17 and leaves out the header, which could not
  // contain its own checksum.
  int32_t crc = kivo_util_CRC32::update(0, buf->getArray().get(), 8, total - 8);
  // Going back to the start lets the header fill the reserved bytes while the body stays. The
  // total had to be taken before this, as it comes from the position.
  buf->reset();
  buf->writeShort(0xFACE);
  buf->writeShort(total);
  buf->writeInt(crc);
  // Rewinds again and cuts the limit from 32 to 18, so the final readByte finds nothing left and
  // throws.
  buf->setData(buf->getArray().get(), 0, total);
  // The magic is above 32767, so it is read as an unsigned char; readShort would give 64206 -
  // 65536 = -1330.
  EXPECT_EQ(buf->readChar(), 0xFACE);
  EXPECT_EQ(buf->readShort(), 18);
  EXPECT_EQ(buf->readInt(), crc);
  EXPECT_TRUE(buf->readString()->equalsAscii("slot"));
  EXPECT_EQ(buf->readInt(), 42);
  KV_EXPECT_THROW(buf->readByte(), lang_RuntimeException);
}

}  // namespace
