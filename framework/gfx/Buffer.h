#pragma once
// Vertex or index data for kivo_Graphics3D: in a GL buffer object (kivo_BufferVBO) or in client
// memory (kivo_BufferNIO), chosen for the whole program by USE_VBO. `size` counts 4-byte
// elements; every write is checked against that store.

#include "framework/core/Base.h"
#include "framework/gfx/VertexFormat.h"

KV_REF(kivo_Buffer);

class kivo_Buffer : public kivo_Base {
  KV_CLASS(kivo_Buffer, kivo_Base)

 public:
  static constexpr int32_t STATIC_DRAW = 0x88E4;
  static constexpr int32_t DYNAMIC_DRAW = 0x88E8;
  static constexpr int32_t ARRAY_BUFFER = 0x8892;
  static constexpr int32_t ELEMENT_ARRAY_BUFFER = 0x8893;

  // True: the factory makes GL buffer objects; false: client arrays.
  static bool USE_VBO;
  // A new buffer of `size` 4-byte elements for `target`, dynamic or static.
  static kivo_Buffer__ref create(int32_t target, int32_t size, bool dynamic);

  // Writes count 32-bit values of src from srcIndex at byteOffset (a multiple of 4).
  // Throws lang_IndexOutOfBoundsException for a range outside src or the store.
  virtual void put(int32_t byteOffset, Array<int32_t>* src, int32_t srcIndex, int32_t count);
  // The same with 16-bit values (byteOffset a multiple of 2).
  virtual void put16(int32_t byteOffset, Array<int16_t>* src, int32_t srcIndex, int32_t count);
  virtual void allocate(int32_t target, int32_t size, int32_t usage) = 0;
  virtual void bind() = 0;
  virtual void vertexPointer(int32_t size, int32_t type, int32_t stride, int32_t offset) = 0;
  virtual void colorPointer(int32_t size, int32_t type, int32_t stride, int32_t offset) = 0;
  virtual void texCoordPointer(int32_t size, int32_t type, int32_t stride, int32_t offset) = 0;
  virtual void drawElements(int32_t mode, int32_t count, int32_t type, int32_t byteOffset) = 0;

  int32_t getSize() const noexcept { return size; }
  int32_t getUsage() const noexcept { return usage; }
  int32_t getTarget() const noexcept { return target; }
  kivo_VertexFormat* getFormat() const noexcept { return format.get(); }
  void setFormat(kivo_VertexFormat* f) { format = f; }

 protected:
  // Throws unless `bytes` bytes at byteOffset, aligned to `unit`, lie within the store and
  // [srcIndex, srcIndex + count) within an array of srcLength.
  void checkWrite(int32_t byteOffset, int32_t unit, int32_t srcIndex, int32_t count, int32_t srcLength) const;

  int32_t size = 0;
  int32_t usage = 0;
  int32_t target = 0;
  kivo_VertexFormat__ref format;
};
