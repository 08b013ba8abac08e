/*
 * Hands out power-of-two blocks by splitting larger free ones, and joins them again when they are
 * freed. allocate rounds the size up to an order, takes the smallest free block that is large
 * enough or a new page, and puts the unused halves on the free list. free walks the other way,
 * merging upwards for as long as the matching half is also free. Both depend on the free list
 * naming each free block once, with its exact order.
 */
#include "framework/util/BuddyAllocator.h"

#include <bit>
#include <cstring>

#include "runtime/IllegalArgumentException.h"
#include "runtime/IllegalStateException.h"
#include "runtime/String.h"

namespace {

int32_t makeHandle(int32_t order, int32_t offset) { return static_cast<int32_t>((static_cast<uint32_t>(order) << 24) | static_cast<uint32_t>(offset)); }

}  // namespace

kivo_util_BuddyAllocator::kivo_util_BuddyAllocator(int32_t minimumSize, int32_t pageSize)
    : minOrder(orderOf(minimumSize)), maxOrder(orderOf(pageSize)), freeBlocks(Array<int32_t>::make(32)) {
  // The orders are computed before this test, which works because orderOf accepts bad sizes and
  // returns 32 for them.
  if (minimumSize < 1 || pageSize < minimumSize || maxOrder > MAX_OFFSET_BITS) {
    kv_throw<lang_IllegalArgumentException>(std::string_view("buddy allocator sizes out of range"));
  }
}

int32_t kivo_util_BuddyAllocator::orderOf(int32_t size) noexcept {
  uint32_t v = static_cast<uint32_t>(size) - 1u;
  if (size <= 0) return 32;
  // Size 5 gives v = 4 with 29 leading zeros, so order 3, a block of 8. Size 1 gives v = 0 and
  // order 0.
  return 32 - std::countl_zero(v);
}

void kivo_util_BuddyAllocator::createPage(int32_t) {}

int32_t kivo_util_BuddyAllocator::allocate(int32_t size) {
  if (size < 1 || size > (1 << maxOrder)) {
    kv_throw<lang_IllegalArgumentException>(std::string_view("block size outside 1..page size"));
  }
  int32_t order = orderOf(size);
  if (order < minOrder) order = minOrder;
  int32_t h = takeFreeBlock(order);
  return orderOfHandle(h) == order ? h : splitBlock(h, order);
}

int32_t kivo_util_BuddyAllocator::takeFreeBlock(int32_t order) {
  // Going up from the wanted order finds the tightest fit, so large blocks are split only when no
  // smaller one will do.
  for (int32_t o = order; o <= maxOrder; ++o) {
    for (int32_t i = 0; i < freeCount; ++i) {
      int32_t h = (*freeBlocks)[i];
      if (orderOfHandle(h) == o) {
        removeAt(i);
        return h;
      }
    }
  }
  // Offsets have 24 bits: the new page must end within them.
  if ((static_cast<int64_t>(pageCount) + 1) << maxOrder > (int64_t{1} << MAX_OFFSET_BITS)) {
    kv_throw<lang_IllegalStateException>(std::string_view("buddy allocator is out of pages"));
  }
  // The count is raised only after createPage returns, so if a subclass throws there, the same
  // page index is tried next time.
  createPage(pageCount);
  int32_t h = makeHandle(maxOrder, pageCount << maxOrder);
  ++pageCount;
  return h;
}

int32_t kivo_util_BuddyAllocator::splitBlock(int32_t handle, int32_t order) {
  int32_t off = offsetOfHandle(handle);
  // Keeps the lower half at each step and frees the upper one. Splitting order 5 at offset 0 down
  // to order 3 frees order 4 at 16 and order 3 at 8, and returns order 3 at 0.
  for (int32_t j = orderOfHandle(handle) - 1; j >= order; --j) addFreeBlock(j, off + (1 << j));
  return makeHandle(order, off);
}

void kivo_util_BuddyAllocator::free(int32_t handle) {
  int32_t k = orderOfHandle(handle);
  int32_t off = offsetOfHandle(handle);
  while (k < maxOrder) {
    // Two buddies differ only in bit k of the offset: at order 3, offsets 8 and 0 pair up and
    // merge into order 4 at 0. Comparing whole handles also compares the order, so a buddy that is
    // partly in use does not match.
    int32_t buddy = makeHandle(k, off ^ (1 << k));
    int32_t i = 0;
    while (i < freeCount && (*freeBlocks)[i] != buddy) ++i;
    if (i == freeCount) break;
    removeAt(i);
    off &= ~(1 << k);
    ++k;
  }
  addFreeBlock(k, off);
}

void kivo_util_BuddyAllocator::addFreeBlock(int32_t order, int32_t offset) {
  if (freeCount == freeBlocks->length) {
    ArrayRef<int32_t> grown = Array<int32_t>::make(2 * freeCount);
    std::memcpy(grown->data, freeBlocks->data, sizeof(int32_t) * static_cast<size_t>(freeCount));
    freeBlocks = grown;
  }
  (*freeBlocks)[freeCount++] = makeHandle(order, offset);
}
