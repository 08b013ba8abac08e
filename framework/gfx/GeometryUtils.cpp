/*
 * Writes quads as four corners into int arrays and keeps one index buffer that turns those corners
 * into triangles. The putters differ only in how they convert their numbers; all end in writeQuad,
 * which checks the range before the first store. Its corner order and the index pattern in
 * ensureQuadIndices depend on each other and must change together.
 */
#include "framework/gfx/GeometryUtils.h"

#include <algorithm>

#include "framework/gfx/Image.h"
#include "runtime/IllegalArgumentException.h"
#include "runtime/IndexOutOfBoundsException.h"
#include "runtime/String.h"

namespace {

void checkQuad(const Array<int32_t>* a, int32_t offset, int32_t stride) {
  int32_t size = a ? a->length : 0;
  // Worked out in 64 bits so that a large stride cannot wrap. Both ends are tested because the
  // stride may be negative, and the + 1 covers the last corner's y: offset 0 with stride 2 ends at
  // index 7 and needs 8 ints. A null array has size 0 and throws.
  int64_t first = offset, last = int64_t{offset} + 3 * int64_t{stride};
  if (std::min(first, last) < 0 || std::max(first, last) + 1 >= size) kv_throw_index_out_of_bounds(offset, size);
}

void writeQuad(Array<int32_t>* a, int32_t offset, int32_t stride, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  checkQuad(a, offset, stride);
  int32_t* p = a->data + offset;
  p[0] = x1, p[1] = y1;
  p[stride] = x2, p[stride + 1] = y1;
  p[2 * stride] = x1, p[2 * stride + 1] = y2;
  p[3 * stride] = x2, p[3 * stride + 1] = y2;
}

// Shifts as unsigned, since shifting a negative or large int left could be undefined; pixels
// beyond 16 signed bits wrap.
int32_t toFixed(int32_t px) { return static_cast<int32_t>(static_cast<uint32_t>(px) << 16); }

// Pixel 64 of 256 gives 4194304 / 256 = 16384, which is 0.25 in 16.16. Size -1 is handled apart
// because dividing the smallest int by -1 overflows; the unsigned negation wraps instead.
int32_t texCoord(int32_t px, int32_t size) {
  int32_t v = toFixed(px);
  if (size == 0) return 0;
  return size == -1 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v / size;
}

}  // namespace

lang_Class* kivo_util_GeometryUtils::classObject() {
  static lang_Class c("kivo_util_GeometryUtils", lang_Object::classObject());
  return &c;
}

void kivo_util_GeometryUtils::putQuad(Array<int32_t>* array, int32_t offset, int32_t stride, int32_t x1, int32_t y1,
                                      int32_t x2, int32_t y2) {
  writeQuad(array, offset, stride, x1, y1, x2, y2);
}

void kivo_util_GeometryUtils::putQuadInt(Array<int32_t>* array, int32_t offset, int32_t stride, int32_t x1, int32_t y1,
                                         int32_t x2, int32_t y2) {
  writeQuad(array, offset, stride, toFixed(x1), toFixed(y1), toFixed(x2), toFixed(y2));
}

void kivo_util_GeometryUtils::putTexCoords(Array<int32_t>* array, int32_t offset, int32_t stride, int32_t textureWidth,
                                           int32_t textureHeight, int32_t x, int32_t y, int32_t width, int32_t height) {
  int32_t right = static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(width));
  int32_t bottom = static_cast<int32_t>(static_cast<uint32_t>(y) + static_cast<uint32_t>(height));
  writeQuad(array, offset, stride, texCoord(x, textureWidth), texCoord(y, textureHeight), texCoord(right, textureWidth),
            texCoord(bottom, textureHeight));
}

void kivo_util_GeometryUtils::putTexCoordsForTexture(Array<int32_t>* array, int32_t offset, int32_t stride,
                                                     const kivo_Texture* texture, int32_t x, int32_t y, int32_t width,
                                                     int32_t height) {
  // No texture (a disposed image's) counts as a zero size.
  putTexCoords(array, offset, stride, texture ? texture->getWidth() : 0, texture ? texture->getHeight() : 0, x, y, width,
               height);
}

void kivo_util_GeometryUtils::putTexCoordsForImage(Array<int32_t>* array, int32_t offset, int32_t stride,
                                                   const kivo_Image* image, int32_t x, int32_t y, int32_t width,
                                                   int32_t height) {
  // The image must not be null. Its own position is added to reach texture pixels: x 2 in an image
  // placed at 10 is texture pixel 12.
  kivo_Texture__ref texture = image->getTexture();
  putTexCoordsForTexture(array, offset, stride, texture.get(), image->getX() + x, image->getY() + y, width, height);
}

kivo_Buffer__ref kivo_util_GeometryUtils::quadIndices;
int32_t kivo_util_GeometryUtils::quadCount = 0;

void kivo_util_GeometryUtils::ensureQuadIndices(int32_t quads) {
  // Zero or fewer quads return here, so the shared buffer can still be null afterwards.
  if (quads <= quadCount) return;
  if (quads > MAX_QUADS) kv_throw<lang_IllegalArgumentException>(std::string_view("too many quads for 16-bit indices"));
  // Rounds up to a whole step: 1 gives 1024 and 1025 gives 2048. The limit was checked first, so
  // the sum cannot overflow.
  int32_t n = std::min((quads + QUAD_STEP - 1) / QUAD_STEP * QUAD_STEP, MAX_QUADS);
  ArrayRef<int16_t> indices = Array<int16_t>::make(6 * n);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t v = 4 * k;
    const int32_t pattern[6] = {v, v + 1, v + 2, v + 2, v + 1, v + 3};
    // Quad 1 gets 4, 5, 6, 6, 5, 7. The last vertex of 16384 quads is 65535, which the cast stores
    // as -1, the same 16 bits an unsigned index has.
    for (int i = 0; i < 6; ++i) (*indices)[6 * k + i] = static_cast<int16_t>(pattern[i]);
  }
  // Six 16-bit indices are three 4-byte elements.
  kivo_Buffer__ref buffer = kivo_Buffer::create(kivo_Buffer::ELEMENT_ARRAY_BUFFER, 3 * n, false);
  buffer->put16(0, indices.get(), 0, indices->length);
  // Published only once filled, so a throw above leaves the old buffer and count in place.
  quadIndices = buffer;
  quadCount = n;
}

void kivo_util_GeometryUtils::releaseQuadIndices() noexcept {
  quadIndices = nullptr;
  // Must be cleared along with the buffer, or ensureQuadIndices would return early with no buffer
  // to draw from.
  quadCount = 0;
}
