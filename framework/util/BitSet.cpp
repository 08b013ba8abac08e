/*
 * Reads one bit out of an int array, after testing the index against the array's bit count.
 */
#include "framework/util/BitSet.h"

#include "runtime/IndexOutOfBoundsException.h"
#include "runtime/String.h"

lang_Class* kivo_util_BitSet::classObject() {
  static lang_Class c("kivo_util_BitSet", lang_Object::classObject());
  return &c;
}

int32_t kivo_util_BitSet::get(const Array<int32_t>* bits, int32_t i) {
  int64_t size = bits ? int64_t{bits->length} * 32 : 0;
  if (i < 0 || i >= size) kv_throw_index_out_of_bounds(i, static_cast<int32_t>(size > INT32_MAX ? INT32_MAX : size));
  // Index 37 reads bit 5 of int 1. The unsigned cast makes the shift bring in zeros.
  return static_cast<int32_t>((static_cast<uint32_t>((*bits)[i >> 5]) >> (i & 31)) & 1u);
}
