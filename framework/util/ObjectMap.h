#pragma once
// Hash map from object keys to object values. Keys match when they are the same object or their
// equals slot says so (strings by content). A null key is not stored.

#include <cstring>

#include "framework/util/Hash.h"

KV_REF(kivo_util_ObjectMap);

class kivo_util_ObjectMap : public kivo_util_Hash {
  KV_CLASS(kivo_util_ObjectMap, kivo_util_Hash)

 public:
  explicit kivo_util_ObjectMap(int32_t capacity = DEFAULT_CAPACITY);
  // The same, its first storage made in the arena (which the map does not keep).
  kivo_util_ObjectMap(int32_t capacity, kv_Arena* arena);

  // Stores the value under an equal key, replacing it; returns the previous value or null.
  // Throws lang_IllegalArgumentException for a null key.
  lang_Object__ref put(lang_Object* key, lang_Object* value);
  // The same, taking over the caller's handles (no count changes for a new entry).
  lang_Object__ref put(lang_Object__ref&& key, lang_Object__ref&& value);
  // The value stored under the key, or null.
  lang_Object__ref get(lang_Object* key) const;
  bool containsKey(lang_Object* key) const;
  // Removes every entry; the table keeps its size.
  void clear();
  // A new array of the keys in slot order (hash order, not insertion order).
  ArrayRef<lang_Object__ref> keys() const;
  // f(key, value) for each entry, in the order of keys(), without a copy of the keys. f must not
  // change the map.
  template <class F>
  void forEachEntry(F&& f) const {
    // Locals: f's calls and writes must not make every step reload the table.
    const int32_t n = count;
    if (n == 0) return;
    lang_Object__ref* const s = slots->data;
    if (packed) {
      // The used slots as bits, eight slots to a step: a free slot's entry is -1, sign bit set.
      int8_t order[32];
      std::memcpy(order, slotEntry, MIN_SIZE);
      order[MIN_SIZE] = -1;
      uint32_t used = 0;
      for (int32_t w = 0; w < 4; ++w) {
        uint64_t eight;
        std::memcpy(&eight, order + 8 * w, 8);
        const uint64_t signs = ((eight & 0x8080808080808080u) >> 7) * 0x0102040810204080u;
        used |= static_cast<uint32_t>(~(signs >> 56) & 0xFF) << (8 * w);
      }
      for (; used; used &= used - 1) {
        const int32_t e = order[__builtin_ctz(used)];
        f(s[2 * e].get(), s[2 * e + 1].get());
      }
    } else {
      const int32_t size = tableSize;
      for (int32_t i = 0, seen = 0; i < size && seen < n; ++i) {
        if (!s[2 * i]) continue;
        ++seen;
        f(s[2 * i].get(), s[2 * i + 1].get());
      }
    }
  }

  // Keys at even indices, their values after them. A table of the smallest size keeps its
  // entries packed in order of insertion (allocated at the first put, room for the threshold),
  // with slotEntry saying which entry each slot holds, so that small maps cost little and still
  // probe and iterate exactly as the full table would. A larger table holds slot i at 2i and 2i + 1,
  // a null key marking a free slot.
  ArrayRef<lang_Object__ref> slots;

 protected:
  void rehash(int32_t oldSize) override;

 private:
  // The slot holding the key, or -(free slot) - 1.
  int32_t lookup(lang_Object* key) const;
  // Index in slots of the key in slot i, or -1 for a free slot.
  int32_t keyIndex(int32_t i) const noexcept {
    if (packed) return slotEntry[i] < 0 ? -1 : 2 * slotEntry[i];
    return (*slots)[2 * i] ? 2 * i : -1;
  }

  bool packed;
  int8_t slotEntry[MIN_SIZE];
};
