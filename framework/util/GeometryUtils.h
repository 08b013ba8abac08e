#pragma once
// Quad corners and texture coordinates written into int arrays for drawing. A quad's corners
// are (x1, y1), (x2, y1), (x1, y2), (x2, y2): top-left, top-right, bottom-left, bottom-right,
// two ints each, the first at offset and each next one stride ints further.

#include "runtime/Array.h"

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
};
