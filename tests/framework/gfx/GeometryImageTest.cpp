#include <gtest/gtest.h>

#include "framework/gfx/GeometryUtils.h"
#include "framework/gfx/GfxFixture.h"

namespace {

using GeometryImageTest = kv_test::GfxFixture;

// A region given in an image's own coordinates lands at the image's place in its texture:
// 64,0 64x32 of a 256x128 page is u 16384..32768, v 0..16384.
TEST_F(GeometryImageTest, TextureCoordinatesOfAnImageRegion) {
  kivo_Texture__ref page = g3d->createTexture(256, 128, 4);
  kivo_Image__ref whole = new kivo_Image();
  whole->setRegion(0, 0, 256, 128, page.get());
  kivo_Image__ref sprite = kivo_Image::subImage(whole.get(), 32, 0, 128, 64);
  ArrayRef<int32_t> uv = Array<int32_t>::make(8);
  kivo_util_GeometryUtils::putTexCoordsForImage(uv.get(), 0, 2, sprite.get(), 32, 0, 64, 32);
  const int32_t expected[] = {16384, 0, 32768, 0, 16384, 16384, 32768, 16384};
  for (int i = 0; i < 8; ++i) EXPECT_EQ((*uv)[i], expected[i]) << i;
  kivo_util_GeometryUtils::putTexCoordsForTexture(uv.get(), 0, 2, page.get(), 64, 0, 64, 32);
  for (int i = 0; i < 8; ++i) EXPECT_EQ((*uv)[i], expected[i]) << i;
  // Without a texture there is no size to divide by.
  sprite->dispose();
  kivo_util_GeometryUtils::putTexCoordsForImage(uv.get(), 0, 2, sprite.get(), 0, 0, 8, 8);
  for (int32_t v : *uv) EXPECT_EQ(v, 0);
  page->dispose();
}

}  // namespace
