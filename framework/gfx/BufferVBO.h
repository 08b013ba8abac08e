#pragma once
// A buffer whose data lives in a GL buffer object.

#include "framework/gfx/Buffer.h"
#include "framework/gfx/BufferHandle.h"

KV_REF(kivo_BufferVBO);

class kivo_BufferVBO : public kivo_Buffer {
  KV_CLASS(kivo_BufferVBO, kivo_Buffer)

 public:
  kivo_BufferVBO();
  void dispose() override;
  int32_t hashCode() override;

  void put(int32_t byteOffset, Array<int32_t>* src, int32_t srcIndex, int32_t count) override;
  void put16(int32_t byteOffset, Array<int16_t>* src, int32_t srcIndex, int32_t count) override;
  void allocate(int32_t target, int32_t size, int32_t usage) override;
  void bind() override;
  void vertexPointer(int32_t size, int32_t type, int32_t stride, int32_t offset) override;
  void colorPointer(int32_t size, int32_t type, int32_t stride, int32_t offset) override;
  void texCoordPointer(int32_t size, int32_t type, int32_t stride, int32_t offset) override;
  void drawElements(int32_t mode, int32_t count, int32_t type, int32_t byteOffset) override;

  uint32_t getName() const noexcept { return handle ? handle->name : 0; }

  // The name last bound to a target (0 for an unknown target).
  static uint32_t boundName(int32_t target) noexcept;
  // Binds nothing to the target when the cache says a buffer is bound.
  static void unbind(int32_t target);
  // Drops a deleted name from the bind cache.
  static void forgetName(uint32_t name) noexcept;
  // Forgets every binding, for a fresh GL context.
  static void resetBindCache() noexcept;

 private:
  kivo_BufferHandle__ref handle;
};
