/*
 * Keeps object handles in an array of which the first count are in use; add grows it through
 * ensureCapacity, and get checks against count, not the array's length.
 */
#include "framework/util/ObjectList.h"

#include <algorithm>

kivo_util_ObjectList::kivo_util_ObjectList() : elements(Array<lang_Object__ref>::make(INITIAL_CAPACITY)) {}

kivo_util_ObjectList::kivo_util_ObjectList(int32_t capacity) : elements(Array<lang_Object__ref>::make(capacity)) {}

kivo_util_ObjectList::kivo_util_ObjectList(int32_t capacity, kv_Arena* arena)
    : elements(Array<lang_Object__ref>::make(capacity, arena)) {}

lang_Object__ref kivo_util_ObjectList::get(int32_t index) const {
  if (index < 0 || index >= count) kv_throw_index_out_of_bounds(index, count);
  return (*elements)[index];
}

void kivo_util_ObjectList::ensureCapacity(int32_t n) {
  if (elements->length > n) return;
  // When the sixteenth element is added to a list of length 16, n is 16 and count is 15, so the
  // new length is max(16, 34) = 34.
  ArrayRef<lang_Object__ref> bigger = Array<lang_Object__ref>::make(std::max(n, (count + 2) * 2));
  for (int32_t i = 0; i < count; ++i) (*bigger)[i] = std::move((*elements)[i]);
  elements = std::move(bigger);
}

void kivo_util_ObjectList::add(lang_Object* object) {
  // Must come before the write, since it may replace elements.
  ensureCapacity(count + 1);
  (*elements)[count] = object;
  ++count;
}

void kivo_util_ObjectList::clear() {
  // Detach first: a released element's destructor may reach this list again.
  const int32_t n = count;
  count = 0;
  for (int32_t i = 0; i < n; ++i) (*elements)[i] = nullptr;
}
