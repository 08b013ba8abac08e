/*
 * Feeds hand-written byte sequences to the binary reader and checks the decoded values, the final
 * position and the kind of exception on bad input. Most tests build a reader with readerOver and
 * then call its read methods in the order the bytes were laid out, since the data carries no type
 * marks. Out-of-range reads must raise lang_IndexOutOfBoundsException, while a read in the wrong
 * state must raise lang_IllegalStateException. One test gets its bytes from
 * contentc::StreamWriter, so writer and reader are held to the same layout, and the last one goes
 * through asset files.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "framework/core/Datum.h"
#include "framework/core/Resource.h"
#include "framework/core/AssetDir.h"
#include "support/Expect.h"
#include "tools/compiler/StreamWriter.h"

namespace {

TEST(ResourceTest, PrimitivesDecodeBigEndian) {
  struct Case {
    std::vector<uint8_t> bytes;
    // A pointer to member lets one loop drive all the readers; it works because each of them
    // returns int32_t, even the byte and short ones.
    int32_t (kivo_Resource::*read)();
    int32_t expected;
  };
  // The signed and unsigned readers get the same bytes on purpose: 0xFF 0xFE is 65534 unsigned,
  // and 65534 - 65536 = -2 signed. The extremes 0x8000 and 0x7FFF show where the sign bit takes
  // effect.
  const Case cases[] = {
      {{0xFF, 0xFE}, &kivo_Resource::readShort, -2},
      {{0xFF, 0xFE}, &kivo_Resource::readUnsignedShort, 65534},
      {{0x80, 0x00}, &kivo_Resource::readShort, -32768},
      {{0x7F, 0xFF}, &kivo_Resource::readShort, 32767},
      {{0x80, 0x00, 0x00, 0x01}, &kivo_Resource::readInt, -2147483647},
      {{0x12, 0x34, 0x56, 0x78}, &kivo_Resource::readInt, 0x12345678},
      {{0xFF, 0xFF, 0xFF, 0xFF}, &kivo_Resource::readInt, -1},
      {{0x80}, &kivo_Resource::readByte, -128},
      {{0x80}, &kivo_Resource::readUnsignedByte, 128},
      {{0x7F}, &kivo_Resource::readByte, 127},
  };
  for (const Case& c : cases) {
    kivo_Resource__ref r = readerOver(c.bytes);
    EXPECT_EQ(((*r).*c.read)(), c.expected);
    // The value alone would not reveal a reader that consumes too much or too little, which would
    // shift every later field.
    EXPECT_EQ(r->position, static_cast<int32_t>(c.bytes.size()));
  }
  kivo_Resource__ref r = readerOver({0x00, 0x02, 0xFF});
  EXPECT_FALSE(r->readBooleanByte());
  EXPECT_TRUE(r->readBooleanByte());
  EXPECT_TRUE(r->readBooleanByte());  // any non-zero byte
}

TEST(ResourceTest, StringsDecodeModifiedUtf8ByOneRule) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::u16string expected;
  };
  // Each entry starts with a two-byte length that counts encoded bytes, not characters. A two-byte
  // form keeps five bits of the lead and six of the next byte: 0xC3 0xA9 gives (3 << 6) | 0x29 =
  // 0xE9. Since the top bits of the second byte are ignored, 0xC3 0x29 gives 0xE9 as well. A bad
  // lead costs one byte and yields one U+FFFD, so the 0x41 after 0xF0 is still read as A. A form
  // cut by the end yields a single U+FFFD, however many of its bytes are present.
  const Case cases[] = {
      {"ascii and two- and three-byte forms", {0x00, 0x06, 0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}, u"A\u00E9\u20AC"},
      {"U+0000 as two bytes", {0x00, 0x02, 0xC0, 0x80}, std::u16string(1, u'\0')},
      {"a surrogate pair as two three-byte forms", {0x00, 0x06, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}, u"\U0001F600"},
      {"continuation bits are not checked", {0x00, 0x02, 0xC3, 0x29}, u"\u00E9"},
      {"stray continuation byte", {0x00, 0x03, 0x41, 0x80, 0x42}, u"A\uFFFDB"},
      {"four-byte lead", {0x00, 0x02, 0xF0, 0x41}, u"\uFFFDA"},
      {"two-byte form cut by the end", {0x00, 0x02, 0x41, 0xC3}, u"A\uFFFD"},
      {"three-byte form cut by the end", {0x00, 0x03, 0x41, 0xE2, 0x82}, u"A\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = c.bytes;
    // For the cut forms this byte sits just where the missing continuation byte would be, so a
    // decoder that stopped at the end of the data instead of the end of the string would swallow
    // it.
    bytes.push_back(0x5A);  // the next value must stay unread
    kivo_Resource__ref r = readerOver(bytes);
    lang_String__ref s = r->readUTF();
    EXPECT_EQ(s->view(), std::u16string_view(c.expected));
    EXPECT_EQ(r->readByte(), 0x5A);
  }
}

TEST(ResourceTest, EmptyValuesAreTheSharedInstances) {
  // Six values are read, each a two-byte zero count, which makes 12 bytes.
  kivo_Resource__ref r = readerOver({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  lang_String__ref first = r->readUTF();
  EXPECT_EQ(first->length(), 0);
  // The comparison is between references, not contents: a second empty string must be the same
  // object as the first.
  EXPECT_EQ(r->readUTF(), first);
  EXPECT_EQ(r->readByteArray(), kivo_Resource::EMPTY_BYTES);
  EXPECT_EQ(r->readShortArray(), kivo_Resource::EMPTY_SHORTS);
  EXPECT_EQ(r->readIntArray(), kivo_Resource::EMPTY_INTS);
  EXPECT_EQ(r->readStringArray(), kivo_Resource::EMPTY_STRINGS);
  EXPECT_EQ(r->position, 12);
}

TEST(ResourceTest, ArraysReadTheirCount) {
  // Each row is one array: a two-byte count, then the items at their own width. The strings in the
  // last row each carry a further two-byte length, so the final 0x00 0x00 is an empty string.
  kivo_Resource__ref r = readerOver({0x00, 0x03, 0, 0, 0, 1, 0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xFD,  //
                               0x00, 0x02, 0x80, 0x01,                                     //
                               0x00, 0x02, 0x12, 0x34, 0xFF, 0xFF,                         //
                               0x00, 0x02, 0x00, 0x01, 0x61, 0x00, 0x00});
  ArrayRef<int32_t> ints = r->readIntArray();
  // Two count bytes plus three ints of four bytes each: 2 + 3 * 4 = 14.
  EXPECT_EQ(r->position, 14);
  EXPECT_EQ(std::vector<int32_t>(ints->begin(), ints->end()), (std::vector<int32_t>{1, 2, -3}));
  ArrayRef<int8_t> bytes = r->readByteArray();
  EXPECT_EQ(std::vector<int8_t>(bytes->begin(), bytes->end()), (std::vector<int8_t>{-128, 1}));
  ArrayRef<int16_t> shorts = r->readShortArray();
  EXPECT_EQ(std::vector<int16_t>(shorts->begin(), shorts->end()), (std::vector<int16_t>{0x1234, -1}));
  ArrayRef<lang_String__ref> strings = r->readStringArray();
  // Fatal on purpose, because the next two lines index the array.
  ASSERT_EQ(strings->length, 2);
  EXPECT_TRUE((*strings)[0]->equalsAscii("a"));
  EXPECT_TRUE((*strings)[1]->isEmpty());
  EXPECT_EQ(r->remaining(), 0);
}

TEST(ResourceTest, BadCountsAndRangesThrowWithoutMoving) {
  using Read = std::function<void(kivo_Resource&)>;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    Read read;
  };
  // The copy cases write into these two arrays through lambdas that capture by reference, so they
  // must outlive the loop below.
  ArrayRef<int8_t> bytes4 = Array<int8_t>::make(4);
  ArrayRef<int16_t> shorts4 = Array<int16_t>::make(4);
  // Array counts are signed, so 0xFFFF is -1 and is refused as negative. 0x7FFF is a valid count
  // of 32767, but it needs 65534 bytes where two remain. For the copies both sides are checked:
  // two shorts need four source bytes, and offset 3 plus 2 items is 5, past a destination of 4.
  const Case cases[] = {
      {"negative byte count", {0xFF, 0xFF, 1}, [](kivo_Resource& r) { r.readByteArray(); }},
      {"negative int count", {0x80, 0x00}, [](kivo_Resource& r) { r.readIntArray(); }},
      {"negative string count", {0xFF, 0xFE}, [](kivo_Resource& r) { r.readStringArray(); }},
      {"count beyond the data", {0x7F, 0xFF, 0, 0}, [](kivo_Resource& r) { r.readShortArray(); }},
      {"string beyond the data", {0x00, 0x05, 0x41}, [](kivo_Resource& r) { r.readUTF(); }},
      {"negative skip", {0, 0}, [](kivo_Resource& r) { r.skipBytes(-1); }},
      {"skip past the end", {0, 0}, [](kivo_Resource& r) { r.skipBytes(3); }},
      {"copy past the destination", {1, 2, 3}, [&](kivo_Resource& r) { r.readFully(bytes4.get(), 2, 3); }},
      {"copy at a negative offset", {1, 2, 3}, [&](kivo_Resource& r) { r.readFully(bytes4.get(), -1, 1); }},
      {"shorts past the data", {1, 2, 3}, [&](kivo_Resource& r) { r.readShorts(shorts4.get(), 0, 2); }},
      {"shorts past the destination", {1, 2, 3, 4}, [&](kivo_Resource& r) { r.readShorts(shorts4.get(), 3, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kivo_Resource__ref r = readerOver(c.bytes);
    KV_EXPECT_THROW(c.read(*r), lang_IndexOutOfBoundsException);
    // This allows the count bytes to have been consumed before the refusal; what must hold is that
    // the position never passes the limit.
    EXPECT_LE(r->position, r->limit);
  }
  // The refused copy at offset 3 had enough source bytes, so checking item by item would have
  // stored 0x0102 here before failing on the second short.
  EXPECT_EQ((*shorts4)[3], 0);  // nothing written by a refused copy
}

TEST(ResourceTest, InitReadsTheGivenRange) {
  ArrayRef<int8_t> a = Array<int8_t>::of({1, 2, 3, 4, 5});
  kivo_Resource__ref r = new kivo_Resource();
  r->init(a.get(), 2, 2);
  // The limit is an index into the array, not a length: offset 2 + length 2 = 4. The fifth byte
  // exists in the array but lies outside the range, so the readByte below must throw.
  EXPECT_EQ(r->limit, 4);
  EXPECT_EQ(r->readShort(), 0x0304);
  KV_EXPECT_THROW(r->readByte(), lang_IndexOutOfBoundsException);
  struct Range {
    int32_t offset, length;
  };
  // The last range guards against overflow: 2 + INT32_MAX wraps to a negative number in 32 bits
  // and would pass a plain comparison of the sum with the array length.
  for (Range bad : {Range{-1, 1}, Range{0, 6}, Range{4, 2}, Range{1, -1}, Range{2, INT32_MAX}}) {
    KV_EXPECT_THROW(r->init(a.get(), bad.offset, bad.length), lang_IndexOutOfBoundsException);
  }
  // An offset equal to the array length is accepted when the length is 0, and the same reader can
  // be initialised again after refusals.
  r->init(a.get(), 5, 0);
  EXPECT_EQ(r->remaining(), 0);
}

TEST(ResourceTest, TableReadsOutsideATableAndReadsAfterCloseAreRefused) {
  kivo_Resource__ref r = readerOver({0, 0, 0, 0});
  KV_EXPECT_THROW(r->readBoolean(), lang_IllegalStateException);
  KV_EXPECT_THROW(r->readReference(), lang_IllegalStateException);
  // There are bytes left to read, so the refusals come from the missing table, and they must not
  // consume anything.
  EXPECT_EQ(r->position, 0);
  r->close();
  EXPECT_EQ(r->data, nullptr);
  // A closed reader reports a state error, not an index error, so callers can tell it from the end
  // of the data.
  KV_EXPECT_THROW(r->readByte(), lang_IllegalStateException);
  KV_EXPECT_THROW(r->readUTF(), lang_IllegalStateException);
}

// A file holding one of every kind of value, cut at every byte: each cut throws, none reads past.
TEST(ResourceTest, EveryCutOfAFileThrows) {
  contentc::StreamWriter w;
  w.writeByte(-5);
  w.writeUnsignedByte(200);
  w.writeShort(-300);
  w.writeUnsignedShort(60000);
  w.writeInt(-70000);
  w.writeBooleanByte(true);
  w.writeUTF("h\xC3\xA9llo \xE2\x82\xAC");
  w.writeByteArray({1, -2, 3});
  w.writeShortArray({-1000, 1000});
  w.writeIntArray({1 << 20, -(1 << 20)});
  w.writeStringArray({"a", "", "\xF0\x9F\x98\x80"});
  // The raw forms store no count, so the reader has to ask for exactly two items of each, as
  // readAll does.
  w.writeRawShorts({7, 8});
  w.writeRawBytes({9, 10});
  // The calls must stay in the same order and number as the writes above; adding a kind of value
  // means changing both lists.
  auto readAll = [](kivo_Resource& r) {
    r.readByte();
    r.readUnsignedByte();
    r.readShort();
    r.readUnsignedShort();
    r.readInt();
    r.readBooleanByte();
    r.readUTF();
    r.readByteArray();
    r.readShortArray();
    r.readIntArray();
    r.readStringArray();
    ArrayRef<int16_t> s = Array<int16_t>::make(2);
    r.readShorts(s.get(), 0, 2);
    ArrayRef<int8_t> b = Array<int8_t>::make(2);
    r.readFully(b.get(), 0, 2);
  };
  const std::vector<uint8_t>& file = w.bytes();
  // The cuts run from an empty file, which fails at the first readByte, to one that lacks just the
  // final byte, which fails in the last readFully. The full length is left for the check after the
  // loop.
  for (size_t cut = 0; cut < file.size(); ++cut) {
    SCOPED_TRACE(cut);
    kivo_Resource__ref r = readerOver(std::vector<uint8_t>(file.begin(), file.begin() + static_cast<long>(cut)));
    KV_EXPECT_THROW(readAll(*r), lang_IndexOutOfBoundsException);
    EXPECT_LE(r->position, r->limit);
  }
  kivo_Resource__ref whole = readerOver(file);
  KV_EXPECT_NO_THROW(readAll(*whole));
  // Nothing left over shows that reader and writer agree on the size of the whole sequence.
  EXPECT_EQ(whole->remaining(), 0);
}

using ResourceLoadTest = AssetDirTest;

TEST_F(ResourceLoadTest, LoadReadsTheWholeAssetOrGivesNull) {
  putAsset("table", {0x00, 0x01, 0x41});
  putAsset("empty", {});
  kivo_Resource__ref r = kivo_Resource::load(S("table").get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->limit, 3);
  EXPECT_TRUE(r->readUTF()->equalsAscii("A"));
  // An asset without bytes is still an asset: it gives a reader with limit 0, whereas a missing
  // one gives null.
  kivo_Resource__ref empty = kivo_Resource::load(S("empty").get());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->limit, 0);
  KV_EXPECT_THROW(empty->readByte(), lang_IndexOutOfBoundsException);
  // An asset called table does exist, so the null for "/table" shows that a leading slash is not
  // simply dropped.
  for (const char* missing : {"absent", "../table", "", "/table"}) {
    EXPECT_EQ(kivo_Resource::load(S(missing).get()), nullptr) << missing;
  }
  EXPECT_EQ(kivo_Resource::load(nullptr), nullptr);
}

}  // namespace
