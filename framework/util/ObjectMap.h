#pragma once
// Hash map from object keys to object values. Keys match when they are the same object or their
// equals slot says so (strings by content). A null key is not stored.

#include "framework/util/Hash.h"

KV_REF(kivo_util_ObjectMap);

class kivo_util_ObjectMap : public kivo_util_Hash {
  KV_CLASS(kivo_util_ObjectMap, kivo_util_Hash)

 public:
  explicit kivo_util_ObjectMap(int32_t capacity = DEFAULT_CAPACITY);

  // Stores the value under an equal key, replacing it; returns the previous value or null.
  // Throws lang_IllegalArgumentException for a null key.
  lang_Object__ref put(lang_Object* key, lang_Object* value);
  // The value stored under the key, or null.
  lang_Object__ref get(lang_Object* key) const;
  bool containsKey(lang_Object* key) const;
  // Removes every entry; the table keeps its size.
  void clear();
  // A new array of the keys in slot order (hash order, not insertion order).
  ArrayRef<lang_Object__ref> keys() const;

  // Parallel slot arrays; a null key marks a free slot.
  ArrayRef<lang_Object__ref> keyTable;
  ArrayRef<lang_Object__ref> valueTable;

 protected:
  void rehash(int32_t oldSize) override;

 private:
  // The slot holding the key, or -(free slot) - 1.
  int32_t lookup(lang_Object* key) const;
};
