/*
 * Argument checks that the crypto classes run before they touch array bytes, and a comparison that
 * reads every byte pair whatever it finds.
 */
#include "framework/crypto/ByteRange.h"

#include "runtime/IllegalArgumentException.h"
#include "runtime/IndexOutOfBoundsException.h"
#include "runtime/String.h"

void kv_check_byte_range(const Array<int8_t>* bytes, int32_t offset, int32_t length) {
  if (!bytes) kv_throw<lang_IllegalArgumentException>(std::string_view("null byte array"));
  // The sum is taken in 64 bits: offset 2147483647 plus length 1 would overflow int32_t. An empty
  // range at the very end passes.
  if (offset < 0 || length < 0 || static_cast<int64_t>(offset) + length > bytes->length) {
    kv_throw<lang_IndexOutOfBoundsException>(std::string_view("byte range outside the array"));
  }
}

bool kv_constant_time_equals(const Array<int8_t>* a, const Array<int8_t>* b) noexcept {
  if (!a || !b || a->length != b->length) return false;
  uint32_t diff = 0;
  for (int32_t i = 0; i < a->length; ++i) diff |= static_cast<uint8_t>(a->data[i] ^ b->data[i]);
  return diff == 0;
}
