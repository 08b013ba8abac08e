/*
 * Implements the buffer interface over a single array that allocate creates and the write, pointer
 * and draw methods share.
 */
#pragma once
// A buffer whose data lives in client memory; GL reads it through array pointers at draw time.

#include "framework/gfx/Buffer.h"

KV_REF(kivo_BufferNIO);

class kivo_BufferNIO : public kivo_Buffer {
  KV_CLASS(kivo_BufferNIO, kivo_Buffer)

 public:
  void put(int32_t byteOffset, Array<int32_t>* src, int32_t srcIndex, int32_t count) override;
  void put16(int32_t byteOffset, Array<int16_t>* src, int32_t srcIndex, int32_t count) override;
  void allocate(int32_t target, int32_t size, int32_t usage) override;
  // There is no GL object to bind; the array travels with each pointer or draw call instead.
  void bind() override {}
  void vertexPointer(int32_t size, int32_t type, int32_t stride, int32_t offset) override;
  void colorPointer(int32_t size, int32_t type, int32_t stride, int32_t offset) override;
  void texCoordPointer(int32_t size, int32_t type, int32_t stride, int32_t offset) override;
  void drawElements(int32_t mode, int32_t count, int32_t type, int32_t byteOffset) override;

  Array<float>* getStorage() const noexcept { return storage.get(); }

 private:
  // Null until allocate. Float serves only as a 4-byte cell: the bits are those of the ints or
  // shorts written.
  ArrayRef<float> storage;
};
