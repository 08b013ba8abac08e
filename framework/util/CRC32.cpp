/*
 * Computes a CRC-32 one byte at a time through a table built at compile time; the array overload
 * tests its range, then runs the raw byte loop.
 */
#include "framework/util/CRC32.h"

#include <array>

#include "runtime/IndexOutOfBoundsException.h"
#include "runtime/String.h"

namespace {

constexpr std::array<uint32_t, 256> makeTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t v = n;
    // Each entry is its index after eight single-bit steps. For 128, seven shifts leave 1 and the
    // eighth gives the polynomial itself.
    for (int k = 0; k < 8; ++k) v = (v & 1) ? (v >> 1) ^ 0xEDB88320u : v >> 1;
    t[n] = v;
  }
  return t;
}
constexpr std::array<uint32_t, 256> TABLE = makeTable();

}  // namespace

int32_t kivo_util_CRC32::updateBytes(int32_t crc, const uint8_t* bytes, size_t length) noexcept {
  // Undoes the final inversion of the previous piece, so that pieces chain; a crc of 0 starts from
  // all ones.
  uint32_t c = ~static_cast<uint32_t>(crc);
  for (size_t i = 0; i < length; ++i) c = TABLE[(bytes[i] ^ c) & 0xFF] ^ (c >> 8);
  return static_cast<int32_t>(~c);
}

int32_t kivo_util_CRC32::update(int32_t crc, const Array<int8_t>* array, int32_t offset, int32_t length) {
  if (length <= 0) return crc;
  int32_t size = array ? array->length : 0;
  // length is positive here, so a null array, with size 0, always throws before it is read.
  if (offset < 0 || offset > size - length) kv_throw_index_out_of_bounds(offset, size);
  return updateBytes(crc, reinterpret_cast<const uint8_t*>(array->data + offset), static_cast<size_t>(length));
}
