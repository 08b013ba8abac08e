/*
 * Follows an image from tight pixel rows or encoded bytes, through the padded upload layout, into
 * a GL texture and a quad in a shared vertex buffer, and on to pixels on the test screen. The
 * helpers make the input: padded builds an upload buffer, png and bytes build encoded data, and
 * rgba joins padded to native_image_make. The layout tests need no GL. Texture memory is a static
 * total, so tests compare it with a reading taken first.
 */
#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "GfxFixture.h"
#include "framework/gfx/ImageNatives.h"
#include "native/gl/Graphics.h"
#include "support/Expect.h"
#include "support/GLRecorder.h"

namespace {

using kv_test::GLRecorder;

// A pixel buffer in the upload layout from tightly packed rows.
uint8_t* padded(const std::vector<uint8_t>& tight, int w, int h, int n) {
  // EXPECT is used since gtest's ASSERT macros return without a value and cannot stand in a
  // function that returns one.
  native_image_layout l;
  EXPECT_TRUE(native_image_compute_layout(w, h, n, NATIVE_IMAGE_MAX_SIDE, &l));
  // The spare column and row start as zeros. Callers either release the block with std::free or
  // hand it to native_image_make and do not touch it again. For 3 x 5 RGB, rows of 9 bytes land 12
  // apart in a block of 72.
  auto* p = static_cast<uint8_t*>(std::calloc(l.bytes, 1));
  for (int y = 0; y < h; ++y) std::memcpy(p + y * l.stride, &tight[static_cast<size_t>(y) * w * n], static_cast<size_t>(w) * n);
  return p;
}

std::vector<uint8_t> png(const std::vector<uint8_t>& tight, int w, int h, int n) {
  std::vector<uint8_t> out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &out, w, h, n, tight.data(), w * n);
  return out;
}

// pad puts the data at a nonzero offset, so a decoder that ignored its offset argument would fail.
ArrayRef<int8_t> bytes(const std::vector<uint8_t>& v, int32_t pad = 0) {
  auto a = Array<int8_t>::make(static_cast<int32_t>(v.size()) + pad);
  std::memcpy(a->data + pad, v.data(), v.size());
  return a;
}

TEST(ImageLayoutTest, PaddingStrideAndSpareColumnAndRow) {
  // Texture sides round up to a power of two. Where that leaves room, the upload takes one spare
  // column or row, and the stride rounds up to a multiple of 4. So 5 x 1 with one channel gives
  // texture width 8, upload width 6 and stride 8.
  struct Case {
    int32_t w, h, n;
    int32_t tw, th, uw, uh, stride;
  } cases[] = {
      {3, 5, 3, 4, 8, 4, 6, 12}, {64, 64, 4, 64, 64, 64, 64, 256}, {1, 1, 4, 1, 1, 1, 1, 4},
      {5, 1, 1, 8, 1, 6, 1, 8},  {0, 0, 4, 0, 0, 0, 0, 0},         {4096, 2, 2, 4096, 2, 4096, 2, 8192},
  };
  for (const Case& c : cases) {
    native_image_layout l;
    ASSERT_TRUE(native_image_compute_layout(c.w, c.h, c.n, NATIVE_IMAGE_MAX_SIDE, &l)) << c.w;
    EXPECT_EQ(l.textureWidth, c.tw) << c.w << "x" << c.h;
    EXPECT_EQ(l.textureHeight, c.th) << c.w << "x" << c.h;
    EXPECT_EQ(l.uploadWidth, c.uw) << c.w << "x" << c.h;
    EXPECT_EQ(l.uploadHeight, c.uh) << c.w << "x" << c.h;
    EXPECT_EQ(l.stride, c.stride) << c.w << "x" << c.h;
    EXPECT_EQ(l.bytes, static_cast<size_t>(c.stride) * c.uh);
  }
  native_image_layout l;
  EXPECT_FALSE(native_image_compute_layout(4097, 1, 4, NATIVE_IMAGE_MAX_SIDE, &l));
  EXPECT_FALSE(native_image_compute_layout(1, -1, 4, NATIVE_IMAGE_MAX_SIDE, &l));
  EXPECT_FALSE(native_image_compute_layout(1, 1, 5, NATIVE_IMAGE_MAX_SIDE, &l));
}

TEST(ImageLayoutTest, PrepareRepeatsTheLastColumnAndRowAndPremultiplies) {
  // 3 x 5 RGB, pixel (x, y) = (x, y, 10 x + y).
  std::vector<uint8_t> tight;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 3; ++x) tight.insert(tight.end(), {uint8_t(x), uint8_t(y), uint8_t(10 * x + y)});
  uint8_t* p = padded(tight, 3, 5, 3);
  native_image_prepare(p, 3, 5, 3, true);  // RGB: never premultiplied
  for (int y = 0; y < 6; ++y) {
    // Row 5 and column 3 are the spares and must repeat row 4 and column 2: the corner (3, 5)
    // holds (2, 4, 24).
    const int sy = y < 5 ? y : 4;
    for (int x = 0; x < 4; ++x) {
      const int sx = x < 3 ? x : 2;
      const uint8_t* px = p + y * 12 + x * 3;
      EXPECT_EQ(px[0], sx);
      EXPECT_EQ(px[1], sy);
      EXPECT_EQ(px[2], 10 * sx + sy) << x << "," << y;
    }
  }
  std::free(p);

  // Colour becomes c * alpha / 255, rounded, and alpha stays: 200 * 128 / 255 = 100.4 gives 100.
  // Alpha 0 wipes the colour.
  struct Case {
    uint8_t in[4], out[4];
  } cases[] = {{{200, 100, 50, 128}, {100, 50, 25, 128}},
               {{200, 100, 50, 0}, {0, 0, 0, 0}},
               {{200, 100, 50, 255}, {200, 100, 50, 255}},
               {{255, 1, 0, 1}, {1, 0, 0, 1}}};
  for (const Case& c : cases) {
    // A 1 x 1 image has no spare column or row, so four bytes are enough.
    uint8_t px[4];
    std::memcpy(px, c.in, 4);
    native_image_prepare(px, 1, 1, 4, true);
    EXPECT_EQ(std::vector<uint8_t>(px, px + 4), std::vector<uint8_t>(c.out, c.out + 4));
    std::memcpy(px, c.in, 4);
    native_image_prepare(px, 1, 1, 4, false);
    EXPECT_EQ(std::vector<uint8_t>(px, px + 4), std::vector<uint8_t>(c.in, c.in + 4));
  }
}

class ImageTest : public kv_test::GfxFixture {
 protected:
  // A w x h RGBA image whose texel (x, y) is colours[y * w + x] (0xRRGGBB, opaque).
  kivo_Image__ref rgba(int w, int h, const std::vector<uint32_t>& colours) {
    std::vector<uint8_t> tight;
    for (uint32_t c : colours) tight.insert(tight.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255});
    return native_image_make(padded(tight, w, h, 4), w, h, 4, false);
  }
};

TEST_F(ImageTest, UploadIsThePaddedRectangleIntoAPowerOfTwoTexture) {
  std::vector<uint8_t> tight(3 * 5 * 3, 7);
  GLRecorder rec;
  kivo_Image__ref image = native_image_make(padded(tight, 3, 5, 3), 3, 5, 3, false);
  ASSERT_TRUE(image);
  const auto up = rec.named("glTexSubImage2D");
  ASSERT_EQ(up.size(), 1u);
  // Only the 4 x 6 filled part is uploaded, though the texture is defined as 4 x 8 below.
  EXPECT_EQ(up[0].args, (std::vector<int64_t>{GL_TEXTURE_2D, 0, 0, 0, 4, 6, GL_RGB, GL_UNSIGNED_BYTE}));
  const auto def = rec.named("glTexImage2D");
  ASSERT_EQ(def.size(), 1u);
  EXPECT_EQ(def[0].args[3], 4);
  EXPECT_EQ(def[0].args[4], 8);
  EXPECT_EQ(image->getWidth(), 3);
  EXPECT_EQ(image->getHeight(), 5);
  EXPECT_EQ(image->getTexture()->getWidth(), 4);
  EXPECT_EQ(image->getTexture()->getHeight(), 8);
  EXPECT_EQ(native_image_make(nullptr, 3, 5, 3, false), nullptr);
}

TEST_F(ImageTest, AnchorsPlaceTheImageExactlyWithTexelsInOrder) {
  const std::vector<uint32_t> texels = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                        0xFF00FF, 0x00FFFF, 0x808080, 0xFFFFFF};
  kivo_Image__ref image = rgba(4, 2, texels);
  // The rows show the anchor bits: 2 right, 8 bottom, 16 horizontal centre, 32 vertical centre,
  // and 0 left and top. A centre bit wins over an edge bit: 18 is 16 | 2 and moves the image by 4
  // / 2 = 2 to the left, not by 4. The even size keeps the halves whole.
  struct Case {
    int32_t anchor;
    int left, top;  // where drawAt(20, 30, anchor) puts the top-left texel
  } cases[] = {{0, 20, 30}, {16 | 32, 18, 29}, {2 | 8, 16, 28}, {18, 18, 30}, {2, 16, 30}, {8 | 32, 20, 29}};
  for (const Case& c : cases) {
    g3d->clear(0xFF000000);
    image->drawAt(20, 30, c.anchor);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(gl.pixel(c.left + x, c.top + y), texels[y * 4 + x]) << "anchor " << c.anchor << " texel " << x << "," << y;
    EXPECT_EQ(gl.pixel(c.left - 1, c.top), 0u) << c.anchor;
    EXPECT_EQ(gl.pixel(c.left + 4, c.top + 1), 0u) << c.anchor;
    EXPECT_EQ(gl.pixel(c.left, c.top + 2), 0u) << c.anchor;
  }
}

TEST_F(ImageTest, MagnifiedEdgesDoNotBleedPastTheSpareColumnAndRow) {
  // 3 x 5 RGB, all one colour: the texture's columns 3 and rows 5..7 hold the spare copies or
  // nothing, so linear filtering at the right and bottom edges must stay that colour.
  std::vector<uint8_t> tight;
  for (int i = 0; i < 15; ++i) tight.insert(tight.end(), {200, 120, 40});
  kivo_Image__ref image = native_image_make(padded(tight, 3, 5, 3), 3, 5, 3, false);
  kivo_Transform2D__ref t = new kivo_Transform2D();
  t->setScale(4 << 16);
  // The image covers 12 x 20 pixels. Pixel 11 samples at 11.5 / 4 = 2.875 texels, between the
  // centres of column 2 and spare column 3, so 3/8 of its colour comes from the spare; an unfilled
  // column would change the edge.
  image->draw(0, 0, 0, t.get());
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(gl.pixel(x, y), 0xC87828u) << x << "," << y;
  EXPECT_EQ(gl.pixel(12, 0), 0u);
  EXPECT_EQ(gl.pixel(0, 20), 0u);
}

TEST_F(ImageTest, NearestAndLinearFiltersReachGl) {
  kivo_Image__ref image = rgba(2, 1, {0x000000, 0xFFFFFF});
  kivo_Transform2D__ref t = new kivo_Transform2D();
  t->setScale(8 << 16);
  image->draw(0, 0, 0, t.get());
  // Pixel 7 samples at 7.5 / 8 = 0.94 texels, between the centres 0.5 and 1.5, so linear filtering
  // mixes in about 44% white. Nearest picks texel 0 for it and texel 1 for pixel 8.
  const uint32_t linear = gl.pixel(7, 4);  // just left of the middle: a blend
  EXPECT_NE(linear, 0u);
  EXPECT_NE(linear, 0xFFFFFFu);
  image->getTexture()->setFilter(kivo_Texture::NEAREST);
  image->draw(0, 0, 0, t.get());
  EXPECT_EQ(gl.pixel(7, 4), 0u);
  EXPECT_EQ(gl.pixel(8, 4), 0xFFFFFFu);
}

TEST_F(ImageTest, TransformMovesProbesWhereADoubleReferenceSays) {
  std::vector<uint32_t> texels(64, 0xFFFFFF);
  texels[0] = 0xFF0000;  // top-left
  kivo_Image__ref image = rgba(8, 8, texels);
  image->getTexture()->setFilter(kivo_Texture::NEAREST);  // texel centres sample exactly
  struct Case {
    double angle, scale;
  } cases[] = {{0.0, 2.0}, {M_PI / 2, 1.0}, {M_PI / 6, 1.5}, {-M_PI / 4, 2.0}};
  for (const Case& c : cases) {
    g3d->clear(0xFF000000);
    kivo_Transform2D__ref t = new kivo_Transform2D();
    // The reference below reuses these rounded 16.16 values, so it and the drawn transform hold
    // the same matrix.
    const int32_t cs = static_cast<int32_t>(std::lround(std::cos(c.angle) * c.scale * 65536));
    const int32_t sn = static_cast<int32_t>(std::lround(std::sin(c.angle) * c.scale * 65536));
    t->a = cs;
    t->b = -sn;
    t->tx = 32 << 16;
    t->c = sn;
    t->d = cs;
    t->ty = 32 << 16;
    image->draw(0, 0, 16 | 32, t.get());  // rotated and scaled about the image centre
    // Image point (u, v) from the centre lands at (32 + a u + b v, 32 + c u + d v).
    auto at = [&](double u, double v, int* x, int* y) {
      *x = static_cast<int>(std::floor(32 + cs / 65536.0 * u - sn / 65536.0 * v));
      *y = static_cast<int>(std::floor(32 + sn / 65536.0 * u + cs / 65536.0 * v));
    };
    int x, y;
    // For the quarter turn cs is 0 and sn is 65536, so (-3.5, -3.5) lands at (35.5, 28.5), pixel
    // (35, 28): the top-left texel moves to the top right.
    at(-3.5, -3.5, &x, &y);  // the centre of texel (0, 0), red
    EXPECT_EQ(gl.pixel(x, y), 0xFF0000u) << c.angle << " at " << x << "," << y;
    at(2.5, 2.5, &x, &y);  // well inside, white
    EXPECT_EQ(gl.pixel(x, y), 0xFFFFFFu) << c.angle;
    at(0, 0, &x, &y);
    EXPECT_EQ(gl.pixel(x, y), 0xFFFFFFu) << c.angle;
    // The image reaches 4 units from its centre, so 6 or more lies outside it.
    at(6.0 * c.scale, 0, &x, &y);  // outside the image
    EXPECT_EQ(gl.pixel(x, y), 0u) << c.angle;
  }
}

TEST_F(ImageTest, QuadsSurviveTheSharedBufferGrowing) {
  std::vector<kivo_Image__ref> images;
  // Starting at 1 keeps each colour apart from the black background; image 64 gets 65 * 0x010101 =
  // 0x414141.
  for (int i = 0; i < 65; ++i) images.push_back(rgba(1, 1, {static_cast<uint32_t>(0x010101 * (i + 1))}));
  EXPECT_EQ(images[0]->getFirstVertex(), 0);
  // Each quad takes four vertices, so quad 64 starts at 256. The size checked below has room for
  // 128 quads, more than the 65 in use.
  EXPECT_EQ(images[64]->getFirstVertex(), 256);
  EXPECT_EQ(kivo_Image::getQuadCount(), 65);
  EXPECT_EQ(kivo_Image::getQuadBuffer()->getSize(), 128 * 16 * 4);
  // Image 0 was stored before the buffer grew, so it draws properly only if growth kept the old
  // contents.
  images[0]->drawAt(1, 1, 0);
  images[64]->drawAt(3, 1, 0);
  EXPECT_EQ(gl.pixel(1, 1), 0x010101u);
  EXPECT_EQ(gl.pixel(3, 1), 0x414141u);
}

TEST_F(ImageTest, TintUnderPremultipliedBlendingHalvesAnOpaqueTexture) {
  kivo_Image__ref image = rgba(2, 2, {0xFFFFFF, 0xFFFFFF, 0xC86432, 0xC86432});
  // The tint is half white, already premultiplied. It scales texels by 128 / 255: 0xC8 = 200
  // becomes 100 = 0x64, and the black screen adds nothing.
  image->setColor(static_cast<int32_t>(0x80808080u));
  image->drawAt(0, 0, 0);
  EXPECT_TRUE(kv_test::near_rgb(gl.pixel(0, 0), 0x808080, 1)) << std::hex << gl.pixel(0, 0);
  EXPECT_TRUE(kv_test::near_rgb(gl.pixel(0, 1), 0x643219, 1)) << std::hex << gl.pixel(0, 1);
}

TEST_F(ImageTest, SubImagesAndCopiesShareTheTextureWithoutDeletingIt) {
  const int32_t before = kivo_TextureHandle::textureMemoryUsed;
  kivo_Image__ref page = rgba(4, 4, std::vector<uint32_t>(16, 0x00FF00));
  EXPECT_EQ(kivo_TextureHandle::textureMemoryUsed - before, 64);
  // A sub-image needs its own texture coordinates and so its own quad; the copy below reuses the
  // page's.
  kivo_Image__ref sub = kivo_Image::subImage(page.get(), 1, 2, 2, 2);
  EXPECT_EQ(sub->getX(), 1);
  EXPECT_EQ(sub->getY(), 2);
  EXPECT_NE(sub->getFirstVertex(), page->getFirstVertex());
  kivo_Image__ref copy = kivo_Image::fromTexture(page.get());
  EXPECT_EQ(copy->getFirstVertex(), page->getFirstVertex());
  EXPECT_EQ(copy->getColor(), -1);
  sub->dispose();
  copy->dispose();
  EXPECT_TRUE(sub->isDisposed());
  EXPECT_FALSE(page->isDisposed());
  // sub and copy are disposed by now, but the page owns the texture and must still draw.
  page->drawAt(0, 0, 0);
  EXPECT_EQ(gl.pixel(1, 1), 0x00FF00u);
  page->dispose();
  EXPECT_TRUE(page->isDisposed());
  EXPECT_EQ(kivo_TextureHandle::textureMemoryUsed, before);
}

TEST_F(ImageTest, DecodedFromMemoryIsPremultipliedFromAFileAsStored) {
  const std::vector<uint8_t> tight = {200, 100, 50, 128, 10, 20, 30, 255};
  const std::vector<uint8_t> file = png(tight, 2, 1, 4);
  ArrayRef<int8_t> data = bytes(file, 3);
  GLRecorder rec;
  kivo_Image__ref fromMemory = native_image_decode_memory(data.get(), 3, static_cast<int32_t>(file.size()));
  ASSERT_TRUE(fromMemory);
  EXPECT_EQ(fromMemory->getWidth(), 2);
  EXPECT_EQ(fromMemory->getTexture()->getFormat(), 4);

  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) /
                                    ("kv_image_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "two.png").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
  kivo_Image__ref fromFile = native_image_load_file(path.c_str(), false);
  // Removed before the ASSERT, which would leave the test and the directory behind on failure.
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(fromFile);

  // Drawn over black with opaque blending the premultiplied texel shows its reduced colour.
  g3d->setBlending(0);
  fromMemory->drawAt(0, 0, 0);
  fromFile->drawAt(0, 1, 0);
  // 200, 100, 50 at alpha 128 become 100, 50, 25 from memory, while the file keeps 200, 100, 50.
  // Premultiplying does not change an opaque texel.
  EXPECT_EQ(gl.pixel(0, 0), 0x643219u);
  EXPECT_EQ(gl.pixel(0, 1), 0xC86432u);
  EXPECT_EQ(gl.pixel(1, 0), 0x0A141Eu);
}

TEST_F(ImageTest, BadBytesRangesAndOversizedImagesGiveNull) {
  const std::vector<uint8_t> file = png({1, 2, 3}, 1, 1, 3);
  ArrayRef<int8_t> data = bytes(file);
  const int32_t n = static_cast<int32_t>(file.size());
  // The full range decodes, so the refusals below come from the one thing each changes.
  EXPECT_TRUE(native_image_decode_memory(data.get(), 0, n));
  EXPECT_FALSE(native_image_decode_memory(nullptr, 0, n));
  EXPECT_FALSE(native_image_decode_memory(data.get(), 1, n));
  EXPECT_FALSE(native_image_decode_memory(data.get(), -1, n));
  EXPECT_FALSE(native_image_decode_memory(data.get(), 0, n + 1));
  EXPECT_FALSE(native_image_decode_memory(data.get(), 0, 0));
  EXPECT_FALSE(native_image_decode_memory(data.get(), n, 0));
  // A chunk that claims more bytes than follow it: refused before the decoder sizes its buffer.
  std::vector<uint8_t> claims = file;
  // A PNG has 8 signature bytes and a 25-byte header chunk, so byte 33 is the top byte of the next
  // chunk's big-endian length.
  claims[33] = 0x3F;  // the chunk after the header (IDAT) now claims about 1 GB
  ArrayRef<int8_t> claimsData = bytes(claims);
  EXPECT_FALSE(native_image_decode_memory(claimsData.get(), 0, n));
  // A JPEG Huffman table of more than 256 codes: refused before the decoder writes past its table.
  const std::vector<uint8_t> tooManyCodes = {0xFF, 0xD8, 0xFF, 0xC4, 0x01, 0xA2, 0x02, 0x08, 0x00, 0x00, 0x00,
                                             0x00, 0x57, 0xDD, 0x52, 0xF8, 0x00, 0x00, 0x00, 0x0E, 0x49, 0x44,
                                             0x41, 0x54, 0x78, 0x9C, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00};
  ArrayRef<int8_t> tooManyData = bytes(tooManyCodes);
  EXPECT_FALSE(native_image_decode_memory(tooManyData.get(), 0, static_cast<int32_t>(tooManyCodes.size())));
  EXPECT_FALSE(native_image_probe_memory(tooManyCodes.data(), static_cast<int32_t>(tooManyCodes.size()), nullptr, nullptr, nullptr));
  std::vector<uint8_t> afterFill(4 + tooManyCodes.size(), 0xFF);  // fill bytes the decoder skips before the start marker
  std::copy(tooManyCodes.begin(), tooManyCodes.end(), afterFill.begin() + 4);
  EXPECT_FALSE(native_image_probe_memory(afterFill.data(), static_cast<int32_t>(afterFill.size()), nullptr, nullptr, nullptr));
  ArrayRef<int8_t> junk = bytes(std::vector<uint8_t>(64, 0x5A));
  EXPECT_FALSE(native_image_decode_memory(junk.get(), 0, 64));
  // A header that claims 5000 x 1: refused from the probed size, before any decoding.
  const std::vector<uint8_t> wide = png(std::vector<uint8_t>(5000 * 3, 9), 5000, 1, 3);
  ArrayRef<int8_t> wideData = bytes(wide);
  const int32_t memoryBefore = kivo_TextureHandle::textureMemoryUsed;
  EXPECT_FALSE(native_image_decode_memory(wideData.get(), 0, static_cast<int32_t>(wide.size())));
  EXPECT_EQ(kivo_TextureHandle::textureMemoryUsed, memoryBefore);
  EXPECT_FALSE(native_image_load_file("no/such/file.png", false));
  // A file past the bound for content is not read (a sparse one here).
  const std::string big = testing::TempDir() + "kv_big_" + std::to_string(::getpid()) + ".png";
  // The content starts as a valid PNG, so the refusal comes from the size, which resize_file sets
  // one byte past the bound.
  std::ofstream(big, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), n);
  std::filesystem::resize_file(big, NATIVE_FILE_MAX_BYTES + 1u);
  // Starts as read so that too_large can only come from the call.
  kv_read_status status = kv_read_status::read;
  EXPECT_FALSE(native_image_load_file(big.c_str(), false, &status));
  EXPECT_EQ(status, kv_read_status::too_large);
  std::filesystem::remove(big);
  EXPECT_FALSE(native_image_load_asset(S("../escape.png").get()));
}

TEST_F(ImageTest, AnImageWithoutAQuadIsPostedAndGetsOneOnTheMainThread) {
  // An image made this way has no quad, marked by first vertex -1. drawAt may not draw it yet and
  // posts work instead; runPosted carries that out, and the image gets quad 0.
  kivo_Image__ref image = new kivo_Image();
  EXPECT_EQ(image->getFirstVertex(), -1);
  GLRecorder rec;
  image->drawAt(0, 0, 0);
  EXPECT_EQ(rec.count("glDrawArrays"), 0u);
  kivo_Platform::runPosted();
  EXPECT_EQ(image->getFirstVertex(), 0);
}

TEST_F(ImageTest, ADroppedTextureIsFreedWhenTheDisposeQueueIsFlushed) {
  // With this callback set, a dropped texture joins a queue rather than being deleted on the spot,
  // so its memory and its GL name live until flushDisposeQueue.
  kv_set_dispose_callback(&kivo_Platform::disposeCallback);
  const int32_t before = kivo_TextureHandle::textureMemoryUsed;
  uint32_t name = 0;
  {
    kivo_Image__ref image = rgba(2, 2, {1, 2, 3, 4});
    name = image->getTexture()->getName();
  }
  EXPECT_EQ(kivo_TextureHandle::textureMemoryUsed - before, 16);  // queued, not yet freed
  EXPECT_EQ(glIsTexture(name), GL_TRUE);
  kivo_Platform::flushDisposeQueue();
  EXPECT_EQ(kivo_TextureHandle::textureMemoryUsed, before);
  EXPECT_EQ(glIsTexture(name), GL_FALSE);
  // The callback is global, and one left in place would delay the release of textures in later
  // tests. The checks above are all EXPECT, so this line is reached even when one fails.
  kv_set_dispose_callback(nullptr);
}

}  // namespace
