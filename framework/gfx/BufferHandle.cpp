#include "framework/gfx/BufferHandle.h"

#include "framework/gfx/BufferVBO.h"
#include "native/gl/Graphics.h"

kivo_BufferHandle::~kivo_BufferHandle() { dispose(); }

void kivo_BufferHandle::dispose() {
  if (name == 0) return;
  native_gl_delete_buffer(static_cast<int32_t>(name));
  // GL would bring a deleted name back to life, empty, if it were bound again from the cache.
  kivo_BufferVBO::forgetName(name);
  name = 0;
}
