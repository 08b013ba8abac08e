/*
 * Picks an odd size for a hash table and enlarges it on demand, leaving the moving of entries to
 * rehash.
 */
#include "framework/util/Hash.h"

#include <algorithm>

kivo_util_Hash::kivo_util_Hash(int32_t capacity) {
  int32_t m = std::max(capacity * 30 / 100, MIN_SIZE);
  if ((m & 1) == 0) ++m;
  setSize(m);
}

void kivo_util_Hash::setSize(int32_t s) noexcept {
  tableSize = s;
  step = s / 2;
  threshold = static_cast<int32_t>(static_cast<int64_t>(s) * 30 / 100);
}

void kivo_util_Hash::grow(int32_t n) {
  const int32_t old = tableSize;
  int32_t s = tableSize;
  // Size 31 has threshold 9, so a need for 10 entries gives 63, with threshold 18. Doubling plus
  // one keeps the size odd.
  while (static_cast<int64_t>(s) * 30 / 100 < n) {
    if (s > (INT32_MAX - 1) / 2) kv_throw<lang_IllegalStateException>(std::string_view("hash table too large"));
    s = 2 * s + 1;
  }
  // Must come before rehash, so that slotOf and nextSlot already work with the new size.
  setSize(s);
  rehash(old);
}
