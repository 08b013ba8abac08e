/*
 * An immutable boxed 32-bit integer: the value is fixed at construction, serves as its own hash
 * and is what text conversion formats.
 */
#pragma once

#include "runtime/String.h"

KV_REF(lang_Integer);

class lang_Integer : public lang_Object {
  KV_CLASS(lang_Integer, lang_Object)

 public:
  explicit lang_Integer(int32_t v) noexcept : value(v) {}
  // Allocates on each call, so two boxes of 5 are different objects; compare them with equals, not
  // by pointer.
  static lang_Integer__ref valueOf(int32_t v) { return kv_first_handle(new lang_Integer(v)); }
  // Optional sign, then digits of the radix (2..36); throws lang_NumberFormatException for
  // anything else, including overflow.
  static int32_t parseInt(const lang_String* text, int32_t radix = 10);
  static lang_String__ref toString(int32_t v) { return lang_String::valueOf(v); }

  int32_t intValue() const noexcept { return value; }
  int32_t hashCode() override { return value; }
  bool equals(lang_Object* other) override;
  lang_String__ref toString() override { return toString(value); }

  const int32_t value;
};
