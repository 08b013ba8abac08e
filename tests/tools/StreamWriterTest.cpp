/*
 * Pins down the bytes that StreamWriter and DatumTableWriter produce. One table of cases compares
 * single writes with literal bytes, a second feeds values that must raise WriteError, and a round
 * trip hands the written bytes to the engine's own reader through readerOver. The last test covers
 * the frame a datum table puts around its ids, booleans and fields. Cases share no writer, so a
 * failure belongs to the case named in the trace.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/Resource.h"
#include "framework/core/AssetDir.h"
#include "support/Expect.h"
#include "tools/compiler/StreamWriter.h"

namespace {

using contentc::StreamWriter;
using contentc::WriteError;
using Bytes = std::vector<uint8_t>;

TEST(StreamWriterTest, PrimitivesHaveTheReadersBytes) {
  struct Case {
    const char* what;
    std::function<void(StreamWriter&)> write;
    Bytes expected;
  };
  // Numbers are big-endian two's complement, so -2 and 65534 give the same FF FE and only the
  // reader's choice of call tells them apart. Strings carry a 16-bit count of encoded bytes, not
  // of characters: U+1F600 is stored as two surrogates of three bytes each, hence the count 6. Raw
  // shorts have no count, and a name list counts strings, so one pair gives 2.
  const Case cases[] = {
      {"short -2", [](StreamWriter& w) { w.writeShort(-2); }, {0xFF, 0xFE}},
      {"unsigned short", [](StreamWriter& w) { w.writeUnsignedShort(65534); }, {0xFF, 0xFE}},
      {"int", [](StreamWriter& w) { w.writeInt(-2147483647); }, {0x80, 0x00, 0x00, 0x01}},
      {"byte", [](StreamWriter& w) { w.writeByte(-128); }, {0x80}},
      {"unsigned byte", [](StreamWriter& w) { w.writeUnsignedByte(255); }, {0xFF}},
      {"booleans", [](StreamWriter& w) { w.writeBooleanByte(true), w.writeBooleanByte(false); }, {1, 0}},
      {"string", [](StreamWriter& w) { w.writeUTF("A\xC3\xA9\xE2\x82\xAC"); }, {0, 6, 0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC}},
      {"U+0000", [](StreamWriter& w) { w.writeUTF(std::string(1, '\0')); }, {0, 2, 0xC0, 0x80}},
      {"above U+FFFF", [](StreamWriter& w) { w.writeUTF("\xF0\x9F\x98\x80"); }, {0, 6, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}},
      {"empty string", [](StreamWriter& w) { w.writeUTF(""); }, {0, 0}},
      {"int array", [](StreamWriter& w) { w.writeIntArray({1, 2, 3}); }, {0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3}},
      {"empty array", [](StreamWriter& w) { w.writeShortArray({}); }, {0, 0}},
      {"byte array", [](StreamWriter& w) { w.writeByteArray({-1, 2}); }, {0, 2, 0xFF, 2}},
      {"string array", [](StreamWriter& w) { w.writeStringArray({"a", ""}); }, {0, 2, 0, 1, 0x61, 0, 0}},
      {"raw shorts", [](StreamWriter& w) { w.writeRawShorts({1, -1}); }, {0, 1, 0xFF, 0xFF}},
      {"name list", [](StreamWriter& w) { w.writeNameList({{"a.ogg", "k"}}); }, {0, 2, 0, 5, 'a', '.', 'o', 'g', 'g', 0, 1, 'k'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StreamWriter w;
    c.write(w);
    EXPECT_EQ(w.bytes(), c.expected);
  }
}

TEST(StreamWriterTest, RefusesWhatTheReaderCannotReadBack) {
  struct Case {
    const char* what;
    std::function<void(StreamWriter&)> write;
  };
  // The two length limits differ: a string may take 65535 bytes, an array 32767 elements. The
  // string limit applies after encoding, so 32768 U+0000 characters at two bytes each make 65536
  // and are one byte too long. C0 80 is refused as input even though the writer itself emits it
  // for U+0000.
  const Case cases[] = {
      {"byte above 127", [](StreamWriter& w) { w.writeByte(128); }},
      {"negative unsigned byte", [](StreamWriter& w) { w.writeUnsignedByte(-1); }},
      {"short below -32768", [](StreamWriter& w) { w.writeShort(-32769); }},
      {"unsigned short above 65535", [](StreamWriter& w) { w.writeUnsignedShort(65536); }},
      {"int above 2^31-1", [](StreamWriter& w) { w.writeInt(int64_t{1} << 31); }},
      {"string of 65536 bytes", [](StreamWriter& w) { w.writeUTF(std::string(65536, 'x')); }},
      {"string whose U+0000 grow it past the limit", [](StreamWriter& w) { w.writeUTF(std::string(32768, '\0')); }},
      {"malformed UTF-8", [](StreamWriter& w) { w.writeUTF("a\x80"); }},
      {"cut UTF-8", [](StreamWriter& w) { w.writeUTF("a\xE2\x82"); }},
      {"encoded surrogate", [](StreamWriter& w) { w.writeUTF("\xED\xA0\xBD"); }},
      {"overlong form", [](StreamWriter& w) { w.writeUTF("\xC0\x80"); }},
      {"array of 32768", [](StreamWriter& w) { w.writeByteArray(std::vector<int64_t>(32768, 0)); }},
      {"array element out of range", [](StreamWriter& w) { w.writeShortArray({1, 40000}); }},
      {"asset name beyond ASCII", [](StreamWriter& w) { w.writeNameList({{"a.ogg", "k"}, {"\xC3\xA9.ogg", "k"}}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StreamWriter w;
    // The byte written first must be all that is left after the throw. It matters for the array
    // {1, 40000} and the second name pair, where a good element comes before the bad one and would
    // stay behind if elements were appended as they were checked.
    w.writeByte(7);
    EXPECT_THROW(c.write(w), WriteError);
    EXPECT_EQ(w.bytes(), Bytes{7});  // nothing of the refused value was written
  }
  // The greatest lengths that still fit, each one below a length refused above.
  StreamWriter limit;
  EXPECT_NO_THROW(limit.writeUTF(std::string(65535, 'x')));
  EXPECT_NO_THROW(limit.writeIntArray(std::vector<int64_t>(32767, -1)));
}

TEST(StreamWriterTest, TheReaderReadsBackWhatWasWritten) {
  // The explicit length 6 keeps the embedded zero; without it the string would end after "nul".
  const std::vector<std::string> texts = {"", "plain", std::string("nul\0in", 6), "\xC3\xA9t\xC3\xA9",
                                          "\xE2\x82\xAC\xF0\x9F\x98\x80", std::string(65535, 'y')};
  StreamWriter w;
  for (const std::string& t : texts) w.writeUTF(t);
  w.writeIntArray({INT32_MIN, -1, 0, INT32_MAX});
  // One reader takes the values in the order they were written, so a wrong length in one string
  // shifts everything after it and cannot go unnoticed.
  kivo_Resource__ref r = readerOver(w.bytes());
  for (const std::string& t : texts) EXPECT_EQ(r->readUTF()->toUtf8(), t);
  ArrayRef<int32_t> ints = r->readIntArray();
  EXPECT_EQ(std::vector<int32_t>(ints->begin(), ints->end()), (std::vector<int32_t>{INT32_MIN, -1, 0, INT32_MAX}));
  EXPECT_EQ(r->remaining(), 0);
}

TEST(StreamWriterTest, DatumTableFramesIdsBooleansAndFields) {
  contentc::DatumTableWriter none({3, 300});
  none.fields().writeByte(9);
  none.writeReference(1);
  // Read from the left: two ids, 3 and 300 (0x012C), then zero boolean words, the field byte 9 and
  // the reference 1 as a short.
  EXPECT_EQ(none.finish().bytes(), (Bytes{0, 2, 0, 3, 0x01, 0x2C, 0, 0, 9, 0, 1}));
  // A reference is an index into the table's ids, so with two ids only 0 and 1 are accepted.
  EXPECT_THROW(none.writeReference(2), WriteError);
  EXPECT_THROW(none.writeReference(-1), WriteError);

  // 40 booleans: two words, boolean 31 the sign bit of word 0, boolean 32 bit 0 of word 1.
  contentc::DatumTableWriter packed({3});
  for (int k = 0; k < 40; ++k) packed.writeBoolean(k == 0 || k == 31 || k == 32 || k == 39);
  // After the id come the word count 2 and the words: bits 0 and 31 make 0x80000001, bits 32 and
  // 39 make 1 + 128 = 0x81.
  EXPECT_EQ(packed.finish().bytes(), (Bytes{0, 1, 0, 3, 0, 2, 0x80, 0, 0, 1, 0, 0, 0, 0x81}));
  EXPECT_THROW(contentc::DatumTableWriter(std::vector<int32_t>(32768, 3)), WriteError);
}

}  // namespace
