/*
 * Holds one range taken from the manager, with its buffer and offset looked up once so that put
 * can turn block-relative offsets into buffer offsets.
 */
#include "framework/gfx/VertexBlock.h"

void kivo_util_VertexBlock::allocate(int32_t size) {
  handle = manager->allocate(size);
  buffer = manager->getBuffer(handle);
  offset = kivo_util_VertexBlockManager::getOffset(handle);
}

void kivo_util_VertexBlock::free() {
  if (handle == 0) return;
  manager->free(handle);
  handle = 0;
  buffer = nullptr;
}

void kivo_util_VertexBlock::put(int32_t byteOffset, Array<int32_t>* src, int32_t srcIndex, int32_t count) {
  // Taken in 64 bits: in 32 bits a large count could wrap to a small end and pass the check.
  const int64_t end = int64_t{byteOffset} + int64_t{count} * 4;
  if (!buffer || byteOffset < 0 || count < 0 || end > getSize()) {
    kv_throw<lang_IndexOutOfBoundsException>(std::string_view("write outside the vertex block"));
  }
  buffer->put(offset + byteOffset, src, srcIndex, count);
}
