/*
 * An immutable boxed 64-bit integer, read whole or narrowed, whose text form covers the full
 * value.
 */
#pragma once

#include "runtime/String.h"

KV_REF(lang_Long);

class lang_Long : public lang_Object {
  KV_CLASS(lang_Long, lang_Object)

 public:
  explicit lang_Long(int64_t v) noexcept : value(v) {}
  // Makes a new object on each call; nothing is cached.
  static lang_Long__ref valueOf(int64_t v) { return kv_first_handle(new lang_Long(v)); }
  // As lang_Integer::parseInt, over 64 bits.
  static int64_t parseLong(const lang_String* text, int32_t radix = 10);
  static lang_String__ref toString(int64_t v) { return lang_String::valueOf(v); }

  int64_t longValue() const noexcept { return value; }
  // Keeps the low 32 bits with no range check: 4294967297 gives 1.
  int32_t intValue() const noexcept { return static_cast<int32_t>(value); }
  int32_t hashCode() override;
  bool equals(lang_Object* other) override;
  lang_String__ref toString() override { return toString(value); }

  const int64_t value;
};
