#pragma once
// Owns the GL name of a texture and books its memory in textureMemoryUsed.

#include "runtime/Runtime.h"

KV_REF(kivo_TextureHandle);

class kivo_TextureHandle : public lang_Object {
  KV_CLASS(kivo_TextureHandle, lang_Object)

 public:
  ~kivo_TextureHandle() override;
  // Deletes the GL texture and gives its bytes back, once; later calls do nothing.
  void dispose() override;

  uint32_t name = 0;
  int32_t size = 0;

  // Bytes of all live textures.
  static int32_t textureMemoryUsed;
};
