#include "framework/util/ObjectMap.h"

kivo_util_ObjectMap::kivo_util_ObjectMap(int32_t capacity)
    : kivo_util_Hash(capacity),
      keyTable(Array<lang_Object__ref>::make(tableSize)),
      valueTable(Array<lang_Object__ref>::make(tableSize)) {}

int32_t kivo_util_ObjectMap::lookup(lang_Object* key) const {
  int32_t i = slotOf(key->hashCode());
  // The table never fills (the threshold keeps free slots), so this ends at a free slot.
  for (;;) {
    lang_Object* k = (*keyTable)[i].get();
    if (!k) return -i - 1;
    if (k == key || k->equals(key)) return i;
    i = nextSlot(i);
  }
}

lang_Object__ref kivo_util_ObjectMap::put(lang_Object* key, lang_Object* value) {
  if (!key) kv_throw<lang_IllegalArgumentException>(std::string_view("null key"));
  ensureCapacity(count + 1);
  int32_t i = lookup(key);
  if (i >= 0) {
    lang_Object__ref old = std::move((*valueTable)[i]);
    (*valueTable)[i] = value;
    return old;
  }
  i = -i - 1;
  (*keyTable)[i] = key;
  (*valueTable)[i] = value;
  ++count;
  return nullptr;
}

lang_Object__ref kivo_util_ObjectMap::get(lang_Object* key) const {
  if (!key) return nullptr;
  int32_t i = lookup(key);
  return i >= 0 ? (*valueTable)[i] : nullptr;
}

bool kivo_util_ObjectMap::containsKey(lang_Object* key) const { return key && lookup(key) >= 0; }

void kivo_util_ObjectMap::clear() {
  // Fresh arrays first: releasing the old entries may run destructors that reach this map.
  ArrayRef<lang_Object__ref> oldKeys = std::exchange(keyTable, Array<lang_Object__ref>::make(tableSize));
  ArrayRef<lang_Object__ref> oldValues = std::exchange(valueTable, Array<lang_Object__ref>::make(tableSize));
  count = 0;
}

ArrayRef<lang_Object__ref> kivo_util_ObjectMap::keys() const {
  ArrayRef<lang_Object__ref> out = Array<lang_Object__ref>::make(count);
  int32_t j = 0;
  for (int32_t i = 0; i < keyTable->length && j < count; ++i) {
    if ((*keyTable)[i]) (*out)[j++] = (*keyTable)[i];
  }
  return out;
}

void kivo_util_ObjectMap::rehash(int32_t oldSize) {
  ArrayRef<lang_Object__ref> oldKeys = std::exchange(keyTable, Array<lang_Object__ref>::make(tableSize));
  ArrayRef<lang_Object__ref> oldValues = std::exchange(valueTable, Array<lang_Object__ref>::make(tableSize));
  for (int32_t i = 0; i < oldSize; ++i) {
    if (!(*oldKeys)[i]) continue;
    int32_t j = slotOf((*oldKeys)[i]->hashCode());
    while ((*keyTable)[j]) j = nextSlot(j);
    (*keyTable)[j] = std::move((*oldKeys)[i]);
    (*valueTable)[j] = std::move((*oldValues)[i]);
  }
}
