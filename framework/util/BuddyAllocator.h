#pragma once
// Buddy allocation of power-of-two blocks of units from equal pages that appear on demand. Only
// the bookkeeping lives here: a block is an int handle (order in bits 31..24, offset from the
// start of page 0 in bits 23..0) and a subclass creates the storage of each page in createPage.
// The free list is one flat array searched linearly; removal moves the last entry into the gap.

#include "runtime/Array.h"

KV_REF(kivo_util_BuddyAllocator);

class kivo_util_BuddyAllocator : public lang_Object {
  KV_CLASS(kivo_util_BuddyAllocator, lang_Object)

 public:
  // Throws lang_IllegalArgumentException unless 1 <= minimumSize <= pageSize <= 2^24.
  kivo_util_BuddyAllocator(int32_t minimumSize, int32_t pageSize);

  // A block of 2^max(orderOf(size), minOrder) units. Throws lang_IllegalArgumentException for a
  // size outside 1..page size, and lang_IllegalStateException when a new page would not fit in
  // the 24 offset bits of a handle.
  int32_t allocate(int32_t size);
  // Gives the block back, merging it with its free buddies up to page order. Each handle from
  // allocate must be freed once only.
  void free(int32_t handle);
  // Called with the index of a new page (0, 1, 2, ...) before any block of it is handed out.
  virtual void createPage(int32_t pageIndex);

  // The exponent of the smallest power of two not below size (32 for size <= 0).
  static int32_t orderOf(int32_t size) noexcept;
  static int32_t orderOfHandle(int32_t handle) noexcept { return handle >> 24; }
  static int32_t offsetOfHandle(int32_t handle) noexcept { return handle & 0xFFFFFF; }

  static constexpr int32_t MAX_OFFSET_BITS = 24;

  int32_t minOrder;
  int32_t maxOrder;
  int32_t pageCount = 0;
  ArrayRef<int32_t> freeBlocks;
  int32_t freeCount = 0;

 private:
  int32_t takeFreeBlock(int32_t order);
  int32_t splitBlock(int32_t handle, int32_t order);
  void addFreeBlock(int32_t order, int32_t offset);
  void removeAt(int32_t index) noexcept { (*freeBlocks)[index] = (*freeBlocks)[--freeCount]; }
};
