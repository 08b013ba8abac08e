#pragma once
// Shared by the boxed numbers: integer parsing and the number-format error.

#include <cstdint>

#include "runtime/String.h"

[[noreturn]] void kv_throw_number_format(const lang_String* text);
// Optional sign, then digits of the radix (2..36), within [min, max].
int64_t kv_parse_integer(const lang_String* text, int32_t radix, int64_t min, int64_t max);
