#pragma once
// Small array helpers.

#include "runtime/Array.h"
#include "runtime/IndexOutOfBoundsException.h"
#include "runtime/Object.h"
#include "runtime/String.h"

class kivo_util_ArrayUtils {
 public:
  static lang_Class* classObject();

  // Same array, or both non-null with the same length and bytes (two empty arrays are equal).
  static bool equals(const Array<int8_t>* a, const Array<int8_t>* b) noexcept;

  // The first index in offset .. offset + count - 1 whose element is the same object as o or
  // equal to it (o->equals); -1 when none, when count <= 0 or for a null array. A range
  // outside a non-null array throws lang_IndexOutOfBoundsException.
  template <class T>
  static int32_t indexOf(lang_Object* o, Array<Ref<T>>* array, int32_t offset, int32_t count) {
    if (count <= 0 || !array) return -1;
    if (offset < 0 || offset > array->length - count) kv_throw_index_out_of_bounds(offset, array->length);
    for (int32_t i = offset; i < offset + count; ++i) {
      lang_Object* e = (*array)[i].get();
      if (o == e || (o && o->equals(e))) return i;
    }
    return -1;
  }

  // True when the array is not null and 0 <= i < its length.
  template <class T>
  static bool isValidIndex(const Array<T>* array, int32_t i) noexcept {
    return array && i >= 0 && i < array->length;
  }
  template <class T>
  static bool isValidIndex(const Ref<Array<T>>& array, int32_t i) noexcept {
    return isValidIndex(array.get(), i);
  }
};
