// Feeds arbitrary bytes to the image decoding natives in a real off-screen GL context: a picture
// either becomes an image no larger than the texture limit, over a texture that holds it, or
// gives null, and nothing it allocates outlives it.

#include <GLES/gl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framework/core/Platform.h"
#include "framework/gfx/Graphics3D.h"
#include "framework/gfx/Image.h"
#include "framework/gfx/ImageNatives.h"
#include "framework/gfx/TextureHandle.h"
#include "native/gl/Graphics.h"
#include "tests/support/GLContext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 1 << 18) return 0;
  static kv_test::GLContext gl(16, 16);
  if (!gl.ok()) std::abort();
  if (!kivo_Graphics3D::instance) {
    kivo_Platform::screenWidth = 16;
    kivo_Platform::screenHeight = 16;
    kivo_Graphics3D::init();
  }
  const int32_t memoryBefore = kivo_TextureHandle::textureMemoryUsed;
  {
    // The first byte places the picture inside a larger array, as a table's embedded bytes are.
    const int32_t offset = data[0] % 8;
    ArrayRef<int8_t> bytes = Array<int8_t>::make(static_cast<int32_t>(size - 1) + offset);
    std::memcpy(bytes->data + offset, data + 1, size - 1);
    kivo_Image__ref image = native_image_decode_memory(bytes.get(), offset, static_cast<int32_t>(size - 1));
    if (image) {
      const int32_t w = image->getWidth(), h = image->getHeight();
      if (w < 1 || h < 1 || w > NATIVE_IMAGE_MAX_SIDE || h > NATIVE_IMAGE_MAX_SIDE) std::abort();
      kivo_Texture__ref t = image->getTexture();
      if (!t || t->getWidth() < w || t->getHeight() < h) std::abort();
      image->drawAt(0, 0, 0);
      kivo_Graphics3D::instance->bindTexture(nullptr);
    }
  }
  kivo_Platform::runPosted();
  kivo_Platform::flushDisposeQueue();
  // The driver frees a deleted texture once the draws that used it are done.
  glFinish();
  // The image was the texture's only owner: its memory is given back.
  if (kivo_TextureHandle::textureMemoryUsed != memoryBefore) std::abort();
  return 0;
}
