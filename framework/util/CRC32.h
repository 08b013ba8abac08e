#pragma once
// The standard CRC-32 (ISO-HDLC / IEEE 802.3 / zlib): reflected polynomial 0xEDB88320, initial
// value and final XOR 0xFFFFFFFF.

#include "runtime/Array.h"

KV_REF(kivo_util_CRC32);

class kivo_util_CRC32 : public lang_Object {
  KV_CLASS(kivo_util_CRC32, lang_Object)

 public:
  // CRC-32 of array[offset .. offset + length); 0 for length <= 0. Throws
  // lang_IndexOutOfBoundsException when the range is not inside the array.
  int32_t update(const Array<int8_t>* array, int32_t offset, int32_t length) const {
    return update(0, array, offset, length);
  }
  // Continues a CRC computed over the bytes before the range, so a message may be checked in
  // pieces: update(update(0, a, 0, k), a, k, n - k) == update(0, a, 0, n).
  static int32_t update(int32_t crc, const Array<int8_t>* array, int32_t offset, int32_t length);
  static int32_t updateBytes(int32_t crc, const uint8_t* bytes, size_t length) noexcept;
};
