#pragma once
// Text <-> byte conversions and small text helpers.

#include "runtime/Array.h"
#include "runtime/String.h"

class kivo_util_StringUtils {
 public:
  static lang_Class* classObject();

  // One byte per unit: its low 8 bits. Null gives an empty array.
  static ArrayRef<int8_t> toBytes(const lang_String* text);
  // Modified UTF-8, unit by unit: 1..127 one byte, 0 and 128..2047 two, the rest (surrogates
  // included, each on its own) three. Null gives an empty array.
  static ArrayRef<int8_t> toUTF8(const lang_String* text);
  // Bytes the modified UTF-8 form of count units takes (64-bit: it never wraps).
  static int64_t utf8Length(const uint16_t* units, int32_t count) noexcept;
  // Writes that form to out, which holds utf8Length bytes.
  static void encodeUTF8(const uint16_t* units, int32_t count, uint8_t* out) noexcept;

  // Decodes UTF-8 from bytes[offset .. offset + length). One- to three-byte sequences become one
  // unit each (so modified UTF-8 and encoded surrogates come back as they were written); a
  // four-byte sequence becomes a surrogate pair. A malformed sequence (bad lead byte, missing or
  // bad continuation byte) becomes U+FFFD and decoding resumes at the next byte. Throws
  // lang_IndexOutOfBoundsException when the range is not inside the array.
  static lang_String__ref decodeUTF8(const Array<int8_t>* bytes, int32_t offset, int32_t length);
  static lang_String__ref fromUTF8(const Array<int8_t>* bytes, int32_t offset, int32_t length) {
    return decodeUTF8(bytes, offset, length);
  }

  // Every occurrence of target, found left to right, replaced. The text itself (the same
  // object) when target does not occur or is empty; a null replacement counts as empty.
  static lang_String__ref replaceAll(lang_String* text, const lang_String* target, const lang_String* replacement);
  // True for null, for the empty text and when every unit is at most 32.
  static bool isBlank(const lang_String* text) noexcept;
};
