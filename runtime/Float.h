#pragma once

#include "runtime/String.h"

KV_REF(lang_Float);

class lang_Float : public lang_Object {
  KV_CLASS(lang_Float, lang_Object)

 public:
  explicit lang_Float(float v) noexcept : value(v) {}
  static lang_Float__ref valueOf(float v) { return kv_first_handle(new lang_Float(v)); }
  // Throws lang_NumberFormatException for text that is not a number.
  static float parseFloat(const lang_String* text);
  // "%.10g" in the C locale.
  static lang_String__ref toString(float v);
  static int32_t floatToIntBits(float v);

  float floatValue() const noexcept { return value; }
  // Bit patterns: equal values hash equal, and NaN equals NaN.
  int32_t hashCode() override { return floatToIntBits(value); }
  bool equals(lang_Object* other) override;
  lang_String__ref toString() override { return toString(value); }

  const float value;
};
