#pragma once
// Base of the open-addressing hash tables: an odd table size and a probe step of (size - 1) / 2,
// which is coprime with the size, so a probe sequence visits every slot.

#include "runtime/Runtime.h"

KV_REF(kivo_util_Hash);

class kivo_util_Hash : public lang_Object {
  KV_CLASS(kivo_util_Hash, lang_Object)

 public:
  static constexpr int32_t DEFAULT_CAPACITY = 16;
  static constexpr int32_t MIN_SIZE = 31;

  // Table size for a requested capacity: max(capacity * 30 / 100, 31), made odd.
  explicit kivo_util_Hash(int32_t capacity);

  int32_t size() const noexcept { return count; }

  int32_t count = 0;
  int32_t threshold = 0;  // count above which the table grows: 30 % of the size
  int32_t step = 0;       // tableSize / 2
  int32_t tableSize = 0;

 protected:
  // Grows before an insertion that needs n entries; calls rehash with the new size.
  void ensureCapacity(int32_t n) {
    if (threshold < n) grow(n);
  }
  // Slot of a hash code in the current table.
  // The smallest size, which most tables keep, divides by a constant: a multiplication.
  int32_t slotOf(int32_t hash) const noexcept {
    const int32_t h = hash & 0x7FFFFFFF;
    return tableSize == MIN_SIZE ? h % MIN_SIZE : h % tableSize;
  }
  int32_t nextSlot(int32_t slot) const noexcept {
    int32_t s = slot + step;
    return s >= tableSize ? s - tableSize : s;
  }
  // Moves every entry into fresh storage of newSize slots (tableSize is already newSize).
  virtual void rehash(int32_t oldSize) = 0;

 private:
  void grow(int32_t n);
  void setSize(int32_t s) noexcept;
};
