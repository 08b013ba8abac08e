/*
 * Compares byte arrays and supplies this helper's class object, created on first use.
 */
#include "framework/util/ArrayUtils.h"

#include <cstring>

lang_Class* kivo_util_ArrayUtils::classObject() {
  static lang_Class c("kivo_util_ArrayUtils", lang_Object::classObject());
  return &c;
}

bool kivo_util_ArrayUtils::equals(const Array<int8_t>* a, const Array<int8_t>* b) noexcept {
  if (a == b) return true;
  if (!a || !b || a->length != b->length) return false;
  // Length 0 is settled without calling memcmp on the data.
  return a->length == 0 || std::memcmp(a->data, b->data, static_cast<size_t>(a->length)) == 0;
}
