#pragma once
// The off-screen GL context with kivo_Graphics2D on a 64 x 64 canvas, and solid images.

#include <cstdlib>
#include <cstring>

#include "framework/gfx/Gfx2DFixture.h"
#include "framework/gfx/ImageNatives.h"
#include "native/gl/Graphics.h"

namespace kv_test {

class UiGLFixture : public Gfx2DFixture {
 protected:
  // An opaque w x h image of one colour (0xRRGGBB), sampled texel by texel.
  static kivo_Image__ref solid(int w, int h, uint32_t rgb) {
    native_image_layout l;
    EXPECT_TRUE(native_image_compute_layout(w, h, 4, NATIVE_IMAGE_MAX_SIDE, &l));
    auto* p = static_cast<uint8_t*>(std::calloc(l.bytes, 1));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint8_t* t = p + y * l.stride + x * 4;
        t[0] = uint8_t(rgb >> 16), t[1] = uint8_t(rgb >> 8), t[2] = uint8_t(rgb), t[3] = 255;
      }
    }
    kivo_Image__ref image = native_image_make(p, w, h, 4, false);
    if (image) image->getTexture()->setFilter(kivo_Texture::NEAREST);
    return image;
  }
};

}  // namespace kv_test
