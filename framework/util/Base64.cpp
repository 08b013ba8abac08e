/*
 * Turns byte ranges into Base64 text and back. Encoding tests the range, then writes each three
 * bytes as four 6-bit digits and finishes with a shorter tail. Decoding runs in two passes: the
 * first maps text units through a compile-time table and collects digit values, the second packs
 * each four digits into three bytes. The two directions share only constant data, so calls need no
 * order.
 */
#include "framework/util/Base64.h"

#include <array>
#include <vector>

#include "runtime/IllegalArgumentException.h"
#include "runtime/String.h"
#include "runtime/IndexOutOfBoundsException.h"

namespace {

constexpr char STANDARD[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char URL_SAFE[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr int8_t NOT_A_DIGIT = -1;
constexpr int8_t WHITESPACE = -2;

// Built at compile time: no first-use race between threads.
constexpr std::array<int8_t, 256> makeDecodeTable() {
  std::array<int8_t, 256> t{};
  for (int8_t& e : t) e = NOT_A_DIGIT;
  for (int i = 0; i < 64; ++i) {
    t[static_cast<unsigned char>(STANDARD[i])] = static_cast<int8_t>(i);
    // The alphabets agree on digits 0 to 61, so this write adds only "-" beside "+" as 62 and "_"
    // beside "/" as 63.
    t[static_cast<unsigned char>(URL_SAFE[i])] = static_cast<int8_t>(i);
  }
  for (char c : {' ', '\n', '\r', '\t'}) t[static_cast<unsigned char>(c)] = WHITESPACE;
  return t;
}
constexpr std::array<int8_t, 256> DECODE = makeDecodeTable();

[[noreturn]] void badText(const char* why) { kv_throw<lang_IllegalArgumentException>(std::string_view(why)); }

}  // namespace

const lang_String__ref kivo_util_Base64::ALPHABET = lang_String::fromLatin1(STANDARD);

lang_Class* kivo_util_Base64::classObject() {
  static lang_Class c("kivo_util_Base64", lang_Object::classObject());
  return &c;
}

lang_String__ref kivo_util_Base64::encodeString(const Array<int8_t>* data, int32_t offset, int32_t length) {
  int32_t size = data ? data->length : 0;
  // Subtracting avoids the overflow that offset + length could have. A null array counts as size
  // 0, so it passes only with offset 0 and length 0, and p is then never read.
  if (offset < 0 || length < 0 || offset > size - length) kv_throw_index_out_of_bounds(offset, size);
  std::u16string out;
  out.reserve(static_cast<size_t>(length) / 3 * 4 + 4);
  const auto* p = reinterpret_cast<const unsigned char*>(length > 0 ? data->data + offset : nullptr);
  int32_t i = 0;
  for (; i + 3 <= length; i += 3) {
    unsigned b0 = p[i], b1 = p[i + 1], b2 = p[i + 2];
    out += URL_SAFE[b0 >> 2];
    out += URL_SAFE[((b0 & 3) << 4) | (b1 >> 4)];
    out += URL_SAFE[((b1 & 15) << 2) | (b2 >> 6)];
    out += URL_SAFE[b2 & 63];
  }
  // One leftover byte gives two digits and two give three, with the unused low bits of the last
  // digit zero. The single byte 0xFF becomes digits 63 and 48, written "_w".
  if (length - i == 1) {
    unsigned b0 = p[i];
    out += URL_SAFE[b0 >> 2];
    out += URL_SAFE[(b0 & 3) << 4];
  } else if (length - i == 2) {
    unsigned b0 = p[i], b1 = p[i + 1];
    out += URL_SAFE[b0 >> 2];
    out += URL_SAFE[((b0 & 3) << 4) | (b1 >> 4)];
    out += URL_SAFE[(b1 & 15) << 2];
  }
  return lang_String::fromUtf16(out);
}

ArrayRef<int8_t> kivo_util_Base64::decode(const lang_String* text) {
  if (!text) badText("no Base64 text");
  const uint16_t* u = text->units();
  int32_t n = text->length();
  // Gather the digits first; nothing is allocated for a text that turns out bad.
  std::vector<uint8_t> digits;
  digits.reserve(static_cast<size_t>(n));
  bool padding = false;
  for (int32_t i = 0; i < n; ++i) {
    uint16_t c = u[i];
    if (c == '=') {
      padding = true;
      continue;
    }
    // The table has 256 entries, so a larger unit must be turned away before it is used as an
    // index.
    int8_t d = c < 256 ? DECODE[c] : NOT_A_DIGIT;
    if (d == WHITESPACE) continue;
    if (d == NOT_A_DIGIT) badText("not a Base64 digit");
    if (padding) badText("Base64 digit after padding");
    digits.push_back(static_cast<uint8_t>(d));
  }
  int32_t count = static_cast<int32_t>(digits.size());
  // Whole bytes carried by 0, 1, 2 or 3 leftover digits. Seven digits give 3 * 1 + 2 = 5 bytes.
  static constexpr int32_t TAIL_BYTES[] = {0, 0, 1, 2};
  ArrayRef<int8_t> out = Array<int8_t>::make(3 * (count / 4) + TAIL_BYTES[count % 4]);
  int32_t o = 0, i = 0;
  for (; i + 4 <= count; i += 4) {
    unsigned d0 = digits[i], d1 = digits[i + 1], d2 = digits[i + 2], d3 = digits[i + 3];
    (*out)[o++] = static_cast<int8_t>((d0 << 2) | (d1 >> 4));
    (*out)[o++] = static_cast<int8_t>(((d1 & 15) << 4) | (d2 >> 2));
    (*out)[o++] = static_cast<int8_t>(((d2 & 3) << 6) | d3);
  }
  // The tail must fill exactly the bytes that TAIL_BYTES reserved: one for two digits, two for
  // three. Spare low bits of the last digit are dropped without a test.
  if (count - i >= 2) (*out)[o++] = static_cast<int8_t>((digits[i] << 2) | (digits[i + 1] >> 4));
  if (count - i == 3) (*out)[o++] = static_cast<int8_t>(((digits[i + 1] & 15) << 4) | (digits[i + 2] >> 2));
  return out;
}
