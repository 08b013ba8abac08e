/*
 * Parses boxed 64-bit integers over their full range and hashes and compares them by value.
 */
#include "runtime/Long.h"

#include <limits>

#include "runtime/ParseNumber.h"

int64_t lang_Long::parseLong(const lang_String* text, int32_t radix) {
  return kv_parse_integer(text, radix, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

int32_t lang_Long::hashCode() {
  uint64_t v = static_cast<uint64_t>(value);
  // Folds the high half into the low: 4294967296 hashes to 1, -1 to 0.
  return static_cast<int32_t>(v ^ (v >> 32));
}

bool lang_Long::equals(lang_Object* other) {
  auto* o = dynamic_cast<lang_Long*>(other);
  return o && o->value == value;
}
