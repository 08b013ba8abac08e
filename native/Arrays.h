#pragma once
// Array copies of the object model. No range checks: callers keep both ranges inside their
// arrays. Overlapping ranges of one array copy correctly.

#include <cstdint>

#include "runtime/Array.h"

void native_array_copy_bytes(Array<int8_t>* src, int32_t srcIndex, Array<int8_t>* dst, int32_t dstIndex, int32_t count);
void native_array_copy_shorts(Array<int16_t>* src, int32_t srcIndex, Array<int16_t>* dst, int32_t dstIndex,
                              int32_t count);
void native_array_copy_chars(Array<uint16_t>* src, int32_t srcIndex, Array<uint16_t>* dst, int32_t dstIndex,
                             int32_t count);
void native_array_copy_ints(Array<int32_t>* src, int32_t srcIndex, Array<int32_t>* dst, int32_t dstIndex,
                            int32_t count);

// Element by element, so every copied handle gains a reference and every overwritten one is
// released. Copying towards higher indices runs backwards, so a shift within one array does
// not read slots it has already overwritten.
template <class T>
void native_array_copy_refs(Array<Ref<T>>* src, int32_t srcIndex, Array<Ref<T>>* dst, int32_t dstIndex,
                            int32_t count) {
  if (count <= 0) return;
  if (dstIndex >= srcIndex) {
    for (int32_t i = count - 1; i >= 0; --i) (*dst)[dstIndex + i] = (*src)[srcIndex + i];
  } else {
    for (int32_t i = 0; i < count; ++i) (*dst)[dstIndex + i] = (*src)[srcIndex + i];
  }
}
