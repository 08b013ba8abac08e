/*
 * Backs the buddy allocator's pages with vertex buffers: createPage fills one slot per page, and
 * getBuffer finds the slot again from a handle's page bits.
 */
#include "framework/gfx/VertexBlockManager.h"

#include "framework/gfx/Graphics3D.h"
#include "framework/gfx/VertexBlock.h"
#include "native/Services.h"

kivo_util_VertexBlockManager::kivo_util_VertexBlockManager(kivo_VertexFormat* f)
    : kivo_util_BuddyAllocator(MIN_BLOCK, PAGE_SIZE), format(f), buffers(Array<kivo_Buffer__ref>::make(4)) {}

kivo_util_VertexBlock__ref kivo_util_VertexBlockManager::createBlock(lang_Object* owner) {
  kivo_util_VertexBlock__ref block = new kivo_util_VertexBlock(this);
  if (owner) native_set_peer(owner, block.get());
  return block;
}

kivo_Buffer__ref kivo_util_VertexBlockManager::getBuffer(int32_t handle) const {
  return (*buffers)[(handle >> 16) & 255];
}

void kivo_util_VertexBlockManager::createPage(int32_t pageIndex) {
  if (pageIndex < 0 || pageIndex >= MAX_PAGES) {
    kv_throw<lang_IllegalStateException>(std::string_view("vertex block pages exhausted"));
  }
  // A full array doubles (4, 8, 16, up to 256). This relies on pages being created in ascending
  // order: an index past the length would miss this test.
  if (buffers->length == pageIndex) {
    ArrayRef<kivo_Buffer__ref> grown = Array<kivo_Buffer__ref>::make(2 * pageIndex);
    for (int32_t i = 0; i < pageIndex; ++i) (*grown)[i] = (*buffers)[i];
    buffers = grown;
  }
  (*buffers)[pageIndex] = kivo_Graphics3D::instance->createVertexBuffer(format.get(), PAGE_SIZE, true);
}

int32_t kivo_util_VertexBlockManager::getPageCount() const noexcept {
  // Counts up to the first empty slot, so it too relies on pages filled from 0 without gaps.
  int32_t n = 0;
  while (n < buffers->length && (*buffers)[n]) ++n;
  return n;
}
