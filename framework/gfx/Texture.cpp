/*
 * Ties GL texture state to an object: the GL name sits in a handle registered as the texture's
 * native peer, and a filter change is made inside a bind and unbind pair on unit 1.
 */
#include "framework/gfx/Texture.h"

#include "native/Services.h"
#include "native/gl/Graphics.h"

kivo_Texture::kivo_Texture() : handle(new kivo_TextureHandle()) {
  // The last release of the texture hands the handle to the dispose callback.
  native_set_peer(this, handle.get());
}

void kivo_Texture::dispose() { handle->dispose(); }

int32_t kivo_Texture::hashCode() { return static_cast<int32_t>(handle->name); }

void kivo_Texture::bindForUpdate() {
  native_gl_active_texture(TEXTURE1);
  native_gl_bind_texture(TEXTURE_2D, static_cast<int32_t>(handle->name));
}

void kivo_Texture::unbindAfterUpdate() {
  // Clears unit 1 while it is still active; after the switch this would unbind unit 0's texture.
  native_gl_bind_texture(TEXTURE_2D, 0);
  native_gl_active_texture(TEXTURE0);
}

void kivo_Texture::setFilter(int32_t f) {
  if (f == filter) return;
  filter = f;
  bindForUpdate();
  native_gl_tex_parameter_i(TEXTURE_2D, MIN_FILTER, f);
  native_gl_tex_parameter_i(TEXTURE_2D, MAG_FILTER, f);
  unbindAfterUpdate();
}
