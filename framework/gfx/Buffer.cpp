/*
 * Picks the kind of buffer at creation, so a later change of USE_VBO affects new buffers only, and
 * holds the range check that both kinds run before a write.
 */
#include "framework/gfx/Buffer.h"

#include "framework/gfx/BufferNIO.h"
#include "framework/gfx/BufferVBO.h"

bool kivo_Buffer::USE_VBO = true;

kivo_Buffer__ref kivo_Buffer::create(int32_t target, int32_t size, bool dynamic) {
  kivo_Buffer__ref b;
  if (USE_VBO) {
    b = new kivo_BufferVBO();
  } else {
    b = new kivo_BufferNIO();
  }
  b->allocate(target, size, dynamic ? DYNAMIC_DRAW : STATIC_DRAW);
  return b;
}

void kivo_Buffer::put(int32_t, Array<int32_t>*, int32_t, int32_t) {
  kv_throw<lang_IllegalStateException>(std::string_view("buffer cannot be written"));
}

void kivo_Buffer::put16(int32_t, Array<int16_t>*, int32_t, int32_t) {
  kv_throw<lang_IllegalStateException>(std::string_view("buffer cannot be written"));
}

void kivo_Buffer::checkWrite(int32_t byteOffset, int32_t unit, int32_t srcIndex, int32_t count,
                             int32_t srcLength) const {
  // Comparing count with the difference avoids overflow in srcIndex + count. A null source arrives
  // as length 0, so only an empty write at index 0 passes.
  if (srcIndex < 0 || count < 0 || srcIndex > srcLength || count > srcLength - srcIndex) {
    kv_throw_index_out_of_bounds(srcIndex < 0 ? srcIndex : srcIndex + count, srcLength);
  }
  // Worked out in 64 bits. A size of 3 gives 12 bytes: two 16-bit values at byte 8 end at 12 and
  // fit, three end at 14 and throw.
  const int64_t storeBytes = int64_t{size} * 4;
  const int64_t end = int64_t{byteOffset} + int64_t{count} * unit;
  if (byteOffset < 0 || byteOffset % unit != 0 || end > storeBytes) {
    kv_throw<lang_IndexOutOfBoundsException>(std::string_view("write outside the buffer's store"));
  }
}
