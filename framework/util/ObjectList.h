#pragma once
// Growable list of object handles.

#include "runtime/Runtime.h"

KV_REF(kivo_util_ObjectList);

class kivo_util_ObjectList : public lang_Object {
  KV_CLASS(kivo_util_ObjectList, lang_Object)

 public:
  static constexpr int32_t INITIAL_CAPACITY = 16;

  kivo_util_ObjectList();
  // Storage for exactly `capacity` elements (none for 0); it grows as elements are added.
  explicit kivo_util_ObjectList(int32_t capacity);
  // The same, that storage made in the arena (which the list does not keep).
  kivo_util_ObjectList(int32_t capacity, kv_Arena* arena);

  int32_t size() const noexcept { return count; }
  // Throws lang_IndexOutOfBoundsException outside 0..size-1.
  lang_Object__ref get(int32_t index) const;
  void add(lang_Object* object);
  // Releases every element; the storage keeps its length.
  void clear();
  // Makes room for n elements: storage of max(n, (count + 2) * 2) when its length is <= n.
  void ensureCapacity(int32_t n);

  int32_t count = 0;
  ArrayRef<lang_Object__ref> elements;
};
