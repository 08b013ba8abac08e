/*
 * Parses boxed 32-bit integers through the shared parser, whose limits keep the narrowing cast
 * lossless, and compares them by value.
 */
#include "runtime/Integer.h"

#include <limits>

#include "runtime/ParseNumber.h"

int32_t lang_Integer::parseInt(const lang_String* text, int32_t radix) {
  return static_cast<int32_t>(kv_parse_integer(text, radix, std::numeric_limits<int32_t>::min(),
                                          std::numeric_limits<int32_t>::max()));
}

bool lang_Integer::equals(lang_Object* other) {
  auto* o = dynamic_cast<lang_Integer*>(other);
  return o && o->value == value;
}
