#pragma once
// Cuts vertex buffers of one format into power-of-two byte ranges (256 bytes to a 65536-byte
// page) so that many small pieces of geometry share a few buffers. A block handle names its
// page in bits 23..16 and its byte offset in the page in bits 15..0: at most 256 pages.

#include "framework/gfx/Buffer.h"
#include "framework/util/BuddyAllocator.h"

KV_REF(kivo_util_VertexBlockManager);
KV_REF(kivo_util_VertexBlock);

class kivo_util_VertexBlockManager : public kivo_util_BuddyAllocator {
  KV_CLASS(kivo_util_VertexBlockManager, kivo_util_BuddyAllocator)

 public:
  static constexpr int32_t MIN_BLOCK = 256;
  static constexpr int32_t PAGE_SIZE = 65536;
  static constexpr int32_t MAX_PAGES = 256;

  explicit kivo_util_VertexBlockManager(kivo_VertexFormat* format);

  // A new empty block for owner; the owner's native-peer word keeps it, so the block's range
  // goes back (through the dispose queue) when the owner is released.
  kivo_util_VertexBlock__ref createBlock(lang_Object* owner);
  kivo_Buffer__ref getBuffer(int32_t handle) const;
  static int32_t getOffset(int32_t handle) noexcept { return handle & 0xFFFF; }
  // Creates the buffer of a new page. Throws lang_IllegalStateException for a page beyond the
  // last one a handle can name, rather than let two ranges share one buffer.
  void createPage(int32_t pageIndex) override;

  int32_t getPageCount() const noexcept;
  kivo_VertexFormat* getFormat() const noexcept { return format.get(); }

 private:
  kivo_VertexFormat__ref format;
  ArrayRef<kivo_Buffer__ref> buffers;
};
