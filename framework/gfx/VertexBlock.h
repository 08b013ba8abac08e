#pragma once
// One owner's range of a vertex block manager's buffers: the buffer and the byte offset in it.

#include "framework/gfx/VertexBlockManager.h"

class kivo_util_VertexBlock : public lang_Object {
  KV_CLASS(kivo_util_VertexBlock, lang_Object)

 public:
  explicit kivo_util_VertexBlock(kivo_util_VertexBlockManager* manager) : manager(manager) {}
  // A block that dies holding a range gives it back: nothing else could.
  ~kivo_util_VertexBlock() override { free(); }

  // Reserves a range of at least size bytes (1 to 65536). A range already held is not given
  // back first: call free before.
  void allocate(int32_t size);
  // Gives the range back, once.
  void free();
  void dispose() override { free(); }

  int32_t getOffset() const noexcept { return offset; }
  kivo_Buffer__ref getBuffer() const { return buffer; }
  int32_t getHandle() const noexcept { return handle; }
  // Bytes of the range held (0 when none).
  int32_t getSize() const noexcept { return handle ? 1 << ((handle >> 24) & 31) : 0; }
  // Writes count 32-bit values of src at byteOffset inside the range. Throws
  // lang_IndexOutOfBoundsException for a write that leaves the range, or without a range.
  void put(int32_t byteOffset, Array<int32_t>* src, int32_t srcIndex, int32_t count);

 private:
  kivo_util_VertexBlockManager__ref manager;
  int32_t handle = 0;
  int32_t offset = 0;
  kivo_Buffer__ref buffer;
};
