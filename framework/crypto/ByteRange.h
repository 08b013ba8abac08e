#pragma once
// Checks shared by the crypto classes for (array, offset, length) arguments: nothing reads or
// writes outside an array.

#include <cstdint>

#include "runtime/Array.h"

// Throws lang_IllegalArgumentException for a null array and lang_IndexOutOfBoundsException
// unless 0 <= offset, 0 <= length and offset + length <= the array's length.
void kv_check_byte_range(const Array<int8_t>* bytes, int32_t offset, int32_t length);

// Equal lengths and bytes, in a time that depends on the lengths only (for MACs). Null equals
// nothing.
bool kv_constant_time_equals(const Array<int8_t>* a, const Array<int8_t>* b) noexcept;
