/*
 * Keeps vertex or index data in a GL buffer object and remembers which name is bound to each
 * target. Writes bind the buffer themselves, while the pointer and draw calls work on whatever is
 * bound, so the caller must call bind before them. The remembered names match GL only as long as
 * bindings go through this class.
 */
#include "framework/gfx/BufferVBO.h"

#include "native/gl/Graphics.h"

namespace {
uint32_t boundArray = 0;
uint32_t boundElements = 0;

uint32_t* cache_for(int32_t target) noexcept {
  if (target == kivo_Buffer::ARRAY_BUFFER) return &boundArray;
  if (target == kivo_Buffer::ELEMENT_ARRAY_BUFFER) return &boundElements;
  return nullptr;
}
}  // namespace

kivo_BufferVBO::kivo_BufferVBO() : handle(new kivo_BufferHandle()) {}

// The handle deletes the GL name and clears it from the bind cache; with the handle gone, getName
// returns 0 until allocate makes a new one.
void kivo_BufferVBO::dispose() {
  if (handle) handle->dispose();
  handle = nullptr;
}

// The hash is the GL name, so it changes with allocate and dispose.
int32_t kivo_BufferVBO::hashCode() { return static_cast<int32_t>(getName()); }

void kivo_BufferVBO::put(int32_t byteOffset, Array<int32_t>* src, int32_t srcIndex, int32_t count) {
  checkWrite(byteOffset, 4, srcIndex, count, src ? src->length : 0);
  bind();
  // GL writes into the bound buffer, hence the bind above, which stays in force. The offset is
  // passed in elements: byte 12 is element 3, and checkWrite has made sure the division is exact.
  native_gl_buffer_sub_data_2(target, byteOffset / 4, count, src, srcIndex);
}

void kivo_BufferVBO::put16(int32_t byteOffset, Array<int16_t>* src, int32_t srcIndex, int32_t count) {
  checkWrite(byteOffset, 2, srcIndex, count, src ? src->length : 0);
  bind();
  native_gl_buffer_sub_data(target, byteOffset / 2, count, src, srcIndex);
}

void kivo_BufferVBO::allocate(int32_t t, int32_t s, int32_t u) {
  if (!handle) handle = new kivo_BufferHandle();
  const int32_t name = native_gl_gen_buffer();
  native_gl_bind_buffer(t, name);
  native_gl_buffer_data(t, s, u);
  handle->name = static_cast<uint32_t>(name);
  uint32_t* cached = cache_for(t);
  // Puts back the binding that the cache records, so allocating does not disturb the buffer in use
  // and the cache needs no update.
  native_gl_bind_buffer(t, cached ? static_cast<int32_t>(*cached) : 0);
  target = t;
  size = s;
  usage = u;
}

void kivo_BufferVBO::bind() {
  const uint32_t name = getName();
  // Issues the GL call even when the cache already holds this name; only unbind uses the cache to
  // skip work.
  native_gl_bind_buffer(target, static_cast<int32_t>(name));
  if (uint32_t* cached = cache_for(target)) *cached = name;
}

void kivo_BufferVBO::vertexPointer(int32_t s, int32_t type, int32_t stride, int32_t offset) {
  native_gl_vertex_pointer_offset(s, type, stride, offset);
}

void kivo_BufferVBO::colorPointer(int32_t s, int32_t type, int32_t stride, int32_t offset) {
  native_gl_color_pointer_offset(s, type, stride, offset);
}

void kivo_BufferVBO::texCoordPointer(int32_t s, int32_t type, int32_t stride, int32_t offset) {
  native_gl_tex_coord_pointer_offset(s, type, stride, offset);
}

void kivo_BufferVBO::drawElements(int32_t mode, int32_t count, int32_t type, int32_t byteOffset) {
  native_gl_draw_elements_offset(mode, count, type, byteOffset);
}

uint32_t kivo_BufferVBO::boundName(int32_t target) noexcept {
  uint32_t* cached = cache_for(target);
  return cached ? *cached : 0;
}

void kivo_BufferVBO::unbind(int32_t target) {
  uint32_t* cached = cache_for(target);
  if (!cached || *cached == 0) return;
  native_gl_bind_buffer(target, 0);
  *cached = 0;
}

void kivo_BufferVBO::forgetName(uint32_t name) noexcept {
  if (boundArray == name) boundArray = 0;
  if (boundElements == name) boundElements = 0;
}

// Makes no GL calls: the old names mean nothing in a new context, where nothing is bound yet.
void kivo_BufferVBO::resetBindCache() noexcept {
  boundArray = 0;
  boundElements = 0;
}
