/*
 * Finds entries by open addressing, with the slot arithmetic and the growth check taken from the
 * base class. put, get and containsKey go through lookup, which probes slot by slot and leaves it
 * to keyIndex to tell the packed layout from the full one. Growth ends in rehash, which turns a
 * packed map into a full one for good. packed, slots and slotEntry describe one layout and have to
 * change together.
 */
#include "framework/util/ObjectMap.h"

#include <cstring>

kivo_util_ObjectMap::kivo_util_ObjectMap(int32_t capacity) : kivo_util_Hash(capacity), packed(tableSize == MIN_SIZE) {
  std::memset(slotEntry, -1, sizeof slotEntry);
  if (!packed) slots = Array<lang_Object__ref>::make(2 * tableSize);
}

kivo_util_ObjectMap::kivo_util_ObjectMap(int32_t capacity, kv_Arena* arena)
    : kivo_util_Hash(capacity), packed(tableSize == MIN_SIZE) {
  std::memset(slotEntry, -1, sizeof slotEntry);
  // A packed map gets its storage here rather than at the first put, so that it comes from the
  // arena.
  slots = Array<lang_Object__ref>::make(2 * (packed ? threshold : tableSize), arena);
}

int32_t kivo_util_ObjectMap::lookup(lang_Object* key) const {
  int32_t i = slotOf(key->hashCode());
  // The table never fills (the threshold keeps free slots), so this ends at a free slot.
  for (;;) {
    const int32_t k = keyIndex(i);
    // Free slot i comes back as -i - 1, so that a free slot 0 (-1) differs from a match in slot 0;
    // slot 5 gives -6, and put turns it back with the same formula.
    if (k < 0) return -i - 1;
    lang_Object* stored = (*slots)[k].get();
    if (stored == key || stored->equals(key)) return i;
    i = nextSlot(i);
  }
}

lang_Object__ref kivo_util_ObjectMap::put(lang_Object* key, lang_Object* value) {
  return put(lang_Object__ref(key), lang_Object__ref(value));
}

lang_Object__ref kivo_util_ObjectMap::put(lang_Object__ref&& key, lang_Object__ref&& value) {
  if (!key) kv_throw<lang_IllegalArgumentException>(std::string_view("null key"));
  // Grows before the lookup, since rehash moves entries and would make a found slot stale. This
  // runs even when the key turns out to be present.
  ensureCapacity(count + 1);
  int32_t i = lookup(key.get());
  if (i >= 0) {
    lang_Object__ref& stored = (*slots)[keyIndex(i) + 1];
    lang_Object__ref old = std::move(stored);
    stored = std::move(value);
    return old;
  }
  i = -i - 1;
  int32_t k = 2 * i;
  if (packed) {
    if (!slots) slots = Array<lang_Object__ref>::make(2 * threshold);
    // With two entries stored, a new key landing in slot 5 sets slotEntry[5] to 2 and goes to
    // index 4, its value to index 5.
    slotEntry[i] = static_cast<int8_t>(count);
    k = 2 * count;
  }
  (*slots)[k] = std::move(key);
  (*slots)[k + 1] = std::move(value);
  ++count;
  return nullptr;
}

lang_Object__ref kivo_util_ObjectMap::get(lang_Object* key) const {
  if (!key || count == 0) return nullptr;
  int32_t i = lookup(key);
  return i >= 0 ? (*slots)[keyIndex(i) + 1] : nullptr;
}

bool kivo_util_ObjectMap::containsKey(lang_Object* key) const { return key && count > 0 && lookup(key) >= 0; }

void kivo_util_ObjectMap::clear() {
  // Fresh storage first: releasing the old entries may run destructors that reach this map.
  ArrayRef<lang_Object__ref> old = std::exchange(slots, packed ? nullptr : Array<lang_Object__ref>::make(2 * tableSize));
  std::memset(slotEntry, -1, sizeof slotEntry);
  count = 0;
}

ArrayRef<lang_Object__ref> kivo_util_ObjectMap::keys() const {
  ArrayRef<lang_Object__ref> out = Array<lang_Object__ref>::make(count);
  int32_t j = 0;
  for (int32_t i = 0; i < tableSize && j < count; ++i) {
    const int32_t k = keyIndex(i);
    if (k >= 0) (*out)[j++] = (*slots)[k];
  }
  return out;
}

void kivo_util_ObjectMap::rehash(int32_t oldSize) {
  // Slot by slot from the old table, packed or not, into a full table of the new size.
  int8_t oldEntry[MIN_SIZE];
  std::memcpy(oldEntry, slotEntry, sizeof oldEntry);
  const bool wasPacked = packed;
  ArrayRef<lang_Object__ref> old = std::exchange(slots, Array<lang_Object__ref>::make(2 * tableSize));
  packed = false;
  std::memset(slotEntry, -1, sizeof slotEntry);
  for (int32_t i = 0; i < oldSize; ++i) {
    const int32_t k = wasPacked ? (oldEntry[i] < 0 ? -1 : 2 * oldEntry[i]) : ((*old)[2 * i] ? 2 * i : -1);
    if (k < 0) continue;
    // Keys in the old table already differ from each other, so the first free slot will do and
    // equals is not called.
    int32_t j = slotOf((*old)[k]->hashCode());
    while ((*slots)[2 * j]) j = nextSlot(j);
    (*slots)[2 * j] = std::move((*old)[k]);
    (*slots)[2 * j + 1] = std::move((*old)[k + 1]);
  }
}
