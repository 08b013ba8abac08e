/*
 * Copies written values into one client array and passes that array to GL with every pointer and
 * draw call. allocate has to run first, because it makes the array and sets the size that writes
 * are checked against.
 */
#include "framework/gfx/BufferNIO.h"

#include <cstring>

#include "native/gl/Graphics.h"

void kivo_BufferNIO::put(int32_t byteOffset, Array<int32_t>* src, int32_t srcIndex, int32_t count) {
  checkWrite(byteOffset, 4, srcIndex, count, src ? src->length : 0);
  // An empty write may come with a null src, which must not be dereferenced.
  if (count > 0) {
    std::memcpy(reinterpret_cast<char*>(storage->data) + byteOffset, src->data + srcIndex,
                static_cast<size_t>(count) * 4);
  }
}

void kivo_BufferNIO::put16(int32_t byteOffset, Array<int16_t>* src, int32_t srcIndex, int32_t count) {
  checkWrite(byteOffset, 2, srcIndex, count, src ? src->length : 0);
  if (count > 0) {
    // byteOffset counts bytes, hence the char pointer; the bits are copied unchanged, so two
    // 16-bit values share one float cell.
    std::memcpy(reinterpret_cast<char*>(storage->data) + byteOffset, src->data + srcIndex,
                static_cast<size_t>(count) * 2);
  }
}

// A repeated call replaces the array and its contents; pointers given to GL earlier were given the
// old array, so set them again.
void kivo_BufferNIO::allocate(int32_t t, int32_t s, int32_t u) {
  storage = Array<float>::make(s);
  target = t;
  size = s;
  usage = u;
}

// Here s is the number of components per vertex, not the buffer's size.
void kivo_BufferNIO::vertexPointer(int32_t s, int32_t type, int32_t stride, int32_t offset) {
  native_gl_vertex_pointer_array(s, type, stride, storage.get(), offset);
}

void kivo_BufferNIO::colorPointer(int32_t s, int32_t type, int32_t stride, int32_t offset) {
  native_gl_color_pointer_array(s, type, stride, storage.get(), offset);
}

void kivo_BufferNIO::texCoordPointer(int32_t s, int32_t type, int32_t stride, int32_t offset) {
  native_gl_tex_coord_pointer_array(s, type, stride, storage.get(), offset);
}

void kivo_BufferNIO::drawElements(int32_t mode, int32_t count, int32_t type, int32_t byteOffset) {
  native_gl_draw_elements_array(mode, count, type, storage.get(), byteOffset);
}
