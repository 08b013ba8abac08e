#include "framework/gfx/TextureHandle.h"

#include "native/gl/Graphics.h"

int32_t kivo_TextureHandle::textureMemoryUsed = 0;

// A handle released without a dispose (no dispose queue in place) still frees its texture.
kivo_TextureHandle::~kivo_TextureHandle() { dispose(); }

void kivo_TextureHandle::dispose() {
  if (name == 0) return;
  native_gl_delete_texture(static_cast<int32_t>(name));
  name = 0;
  textureMemoryUsed -= size;
}
