#pragma once
// Quad corners and texture coordinates written into int arrays for drawing. A quad's corners
// are (x1, y1), (x2, y1), (x1, y2), (x2, y2): top-left, top-right, bottom-left, bottom-right,
// two ints each, the first at offset and each next one stride ints further.

#include "framework/gfx/Buffer.h"
#include "framework/gfx/Texture.h"
#include "runtime/Array.h"

KV_REF(kivo_Image);

class kivo_util_GeometryUtils {
 public:
  static lang_Class* classObject();

  // Each writer throws lang_IndexOutOfBoundsException, writing nothing, when the four corners do
  // not all lie inside the array.
  static void putQuad(Array<int32_t>* array, int32_t offset, int32_t stride, int32_t x1, int32_t y1, int32_t x2,
                      int32_t y2);
  // The same, from pixels to 16.16.
  static void putQuadInt(Array<int32_t>* array, int32_t offset, int32_t stride, int32_t x1, int32_t y1, int32_t x2,
                         int32_t y2);
  // The pixel rectangle (x, y, width, height) of a texture as 16.16 coordinates,
  // (px << 16) / size truncated. A zero texture size gives coordinates 0.
  static void putTexCoords(Array<int32_t>* array, int32_t offset, int32_t stride, int32_t textureWidth,
                           int32_t textureHeight, int32_t x, int32_t y, int32_t width, int32_t height);
  // The same over a texture's own size (null: size 0).
  static void putTexCoordsForTexture(Array<int32_t>* array, int32_t offset, int32_t stride, const kivo_Texture* texture,
                                     int32_t x, int32_t y, int32_t width, int32_t height);
  // The same over an image's texture, the rectangle given in the image's own coordinates.
  static void putTexCoordsForImage(Array<int32_t>* array, int32_t offset, int32_t stride, const kivo_Image* image,
                                   int32_t x, int32_t y, int32_t width, int32_t height);

  // Makes the shared index buffer hold at least `quads` quads: quad k is drawn as the triangles
  // 4k, 4k+1, 4k+2 and 4k+2, 4k+1, 4k+3 (16-bit). It grows in steps of QUAD_STEP quads and is
  // replaced, never changed in place, so geometry laid out with an older buffer keeps drawing
  // from it. More than MAX_QUADS quads cannot be indexed in 16 bits:
  // lang_IllegalArgumentException.
  static void ensureQuadIndices(int32_t quads);
  // The current shared index buffer (null until first needed) and how many quads it holds.
  static kivo_Buffer__ref getQuadIndices() { return quadIndices; }
  static int32_t getQuadCount() noexcept { return quadCount; }
  // Drops the shared buffer (a new GL context, program exit).
  static void releaseQuadIndices() noexcept;

  static constexpr int32_t QUAD_STEP = 1024;
  static constexpr int32_t MAX_QUADS = 16384;

 private:
  static kivo_Buffer__ref quadIndices;
  static int32_t quadCount;
};
