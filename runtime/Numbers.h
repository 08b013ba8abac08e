#pragma once
// Number <-> text natives of the boxed numbers. Always in the C locale, whatever the environment.

#include <cstdint>

#include "runtime/String.h"

// "%.10g" / "%.19g".
lang_String__ref native_float_to_string(float v);
lang_String__ref native_double_to_string(double v);
// The whole text as a number, by strtod (leading blanks skipped). Throws lang_RuntimeException
// for a text longer than 63 units, a unit above 0x7F or U+0000, nothing parsed, trailing
// characters or a value out of range.
double native_parse_double(const lang_String* text);
// The same over count UTF-16 units or bytes (uint16_t or uint8_t), of any length.
template <class Unit>
double native_parse_double_units(const Unit* units, int32_t count);
float native_parse_float(const lang_String* text);
// w * 10^q (w > 0) correctly rounded to the nearest double, ties to even, as strtod gives it.
// False, *out untouched, when that double would be subnormal or out of range: the cases where
// strtod reports a range error.
bool kv_decimal_to_double(uint64_t w, int32_t q, double* out);
int32_t native_float_to_int_bits(float v);
int64_t native_double_to_long_bits(double v);
