/*
 * Parses, prints and compares boxed floats through the number natives, turning their parse
 * failures into number-format errors.
 */
#include "runtime/Float.h"

#include "runtime/Numbers.h"
#include "runtime/ParseNumber.h"
#include "runtime/RuntimeException.h"

float lang_Float::parseFloat(const lang_String* text) {
  try {
    return native_parse_float(text);
  } catch (lang_RuntimeException* e) {
    // Holds the caught object until the throw below unwinds this block.
    lang_RuntimeException__ref guard(e);
    kv_throw_number_format(text);
  }
}

lang_String__ref lang_Float::toString(float v) { return native_float_to_string(v); }

int32_t lang_Float::floatToIntBits(float v) {
  if (v != v) return 0x7fc00000;  // one canonical NaN
  return native_float_to_int_bits(v);
}

bool lang_Float::equals(lang_Object* other) {
  auto* o = dynamic_cast<lang_Float*>(other);
  // Bits tell 0.0 from -0.0, which == would not.
  return o && floatToIntBits(o->value) == floatToIntBits(value);
}
