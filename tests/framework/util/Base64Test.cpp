/*
 * Checks base64 encoding and decoding against known vectors, seeded random data and malformed
 * text. The two helpers turn a string into a byte array and back, so results compare as strings.
 * Encoding writes the unpadded URL-safe form, while decoding accepts more than encoding produces,
 * which is why the two directions have separate cases.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "framework/util/Base64.h"
#include "support/Expect.h"

namespace {

ArrayRef<int8_t> bytes(const std::string& s) {
  ArrayRef<int8_t> a = Array<int8_t>::make(static_cast<int32_t>(s.size()));
  for (size_t i = 0; i < s.size(); ++i) (*a)[static_cast<int32_t>(i)] = static_cast<int8_t>(s[i]);
  return a;
}

std::string text(const ArrayRef<int8_t>& a) { return std::string(reinterpret_cast<const char*>(a->data), static_cast<size_t>(a->length)); }

TEST(Base64Test, Rfc4648VectorsBothWays) {
  // RFC 4648 section 10, written base64url without padding; decoding takes the padded forms too.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"},
  };
  for (auto [plain, encoded] : cases) {
    SCOPED_TRACE(plain);
    ArrayRef<int8_t> data = bytes(plain);
    EXPECT_EQ(kivo_util_Base64::encodeString(data.get(), 0, data->length)->toUtf8(), encoded);
    // The number of padding signs is not matched to the length, so "Zg" decodes the same with
    // none, one, two or three.
    for (const char* pad : {"", "=", "==", "==="}) {
      EXPECT_EQ(text(kivo_util_Base64::decode(S((std::string(encoded) + pad).c_str()).get())), plain) << pad;
    }
  }
  EXPECT_EQ(kivo_util_Base64::ALPHABET->length(), 64);
  // The public alphabet has the standard '+' at 62, although encodeString writes '-' for that
  // digit.
  EXPECT_EQ(kivo_util_Base64::ALPHABET->charAt(62), u'+');
}

TEST(Base64Test, UrlSafeOutputAndBothAlphabetsIn) {
  ArrayRef<int8_t> data = Array<int8_t>::of({-5, -1, -65});  // FB FF BF: digits 62, 63, 62, 63
  EXPECT_EQ(kivo_util_Base64::encodeString(data.get(), 0, 3)->toUtf8(), "-_-_");
  // The two alphabets may be mixed within one text, and spaces, tabs and line ends are skipped.
  for (const char* t : {"-_-_", "+/+/", "-/+_", "-_ -_\r\n", "\t+/+/"}) {
    SCOPED_TRACE(t);
    ArrayRef<int8_t> back = kivo_util_Base64::decode(S(t).get());
    ASSERT_EQ(back->length, 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back->data), 3), std::string(reinterpret_cast<char*>(data->data), 3));
  }
  // A sub-range of the array; a lone trailing digit carries no byte.
  EXPECT_EQ(kivo_util_Base64::encodeString(bytes("xfoox").get(), 1, 3)->toUtf8(), "Zm9v");
  EXPECT_EQ(text(kivo_util_Base64::decode(S("Zm9vY").get())), "foo");
  EXPECT_EQ(kivo_util_Base64::decode(S("====").get())->length, 0);
  // Bits past the last whole byte are dropped whatever they hold.
  EXPECT_EQ(text(kivo_util_Base64::decode(S("Zh").get())), "f");
}

TEST(Base64Test, RoundTripsEveryLength) {
  // The fixed seed makes a failing length fail again with the same bytes.
  std::mt19937 rng(7);
  for (int32_t n = 0; n <= 40; ++n) {
    ArrayRef<int8_t> data = Array<int8_t>::make(n);
    for (int8_t& b : *data) b = static_cast<int8_t>(rng());
    lang_String__ref enc = kivo_util_Base64::encodeString(data.get(), 0, n);
    // Each whole group of 3 bytes gives 4 digits, and a rest of 1 or 2 bytes gives 2 or 3. For n =
    // 5 that is 4 * 1 + 2 + 1 = 7.
    EXPECT_EQ(enc->length(), 4 * (n / 3) + (n % 3 == 0 ? 0 : n % 3 + 1));
    EXPECT_EQ(enc->indexOf(u'='), -1);
    ArrayRef<int8_t> back = kivo_util_Base64::decode(enc.get());
    ASSERT_EQ(back->length, n);
    EXPECT_EQ(text(back), text(data)) << n;
  }
}

TEST(Base64Test, RejectsWhatNoEncoderWrites) {
  // Padding may only end the text. U+0141 has the low byte 0x41, the letter A, so a decoder that
  // narrowed characters to 8 bits before the lookup would accept it. The explicit length 5 keeps
  // the trailing NUL in the last text.
  const std::u16string bad[] = {u"Zm9v!", u"Zm=9v", u"Zm9v=Zg", u"\u0141A==", u"Zm\u00C09v", std::u16string(u"Zm9v\0", 5)};
  for (const std::u16string& t : bad) {
    SCOPED_TRACE(lang_String::fromUtf16(t)->toUtf8());
    KV_EXPECT_THROW(kivo_util_Base64::decode(lang_String::fromUtf16(t).get()), lang_IllegalArgumentException);
  }
  KV_EXPECT_THROW(kivo_util_Base64::decode(nullptr), lang_IllegalArgumentException);
  ArrayRef<int8_t> data = bytes("abc");
  // The range needs 1 + 3 = 4 bytes and the array has 3.
  KV_EXPECT_THROW(kivo_util_Base64::encodeString(data.get(), 1, 3), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(kivo_util_Base64::encodeString(data.get(), -1, 1), lang_IndexOutOfBoundsException);
  KV_EXPECT_THROW(kivo_util_Base64::encodeString(nullptr, 0, 1), lang_IndexOutOfBoundsException);
  // A null array is accepted as long as no byte is asked of it.
  EXPECT_EQ(kivo_util_Base64::encodeString(nullptr, 0, 0)->length(), 0);
}

}  // namespace
