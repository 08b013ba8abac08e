/*
 * Makes and converts the pixel buffers the packer works on: solid shapes, PNG bytes and
 * premultiplied colour. makeImage yields straight alpha, which is what packAtlas expects because
 * it multiplies while copying; premultiply is for a bitmap that does not take that route.
 */
#include "tools/art/Bitmap.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace art {

std::vector<uint8_t> encodePng(const Bitmap& bitmap) {
  std::vector<uint8_t> out;
  // stb_image_write hands over the data through a plain C callback, so the lambda captures nothing
  // and reaches the vector through the context pointer.
  auto sink = [](void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  if (bitmap.width <= 0 || bitmap.height <= 0 ||
      !stbi_write_png_to_func(sink, &out, bitmap.width, bitmap.height, bitmap.channels, bitmap.pixels.data(),
                              bitmap.width * bitmap.channels)) {
    throw ArtError("a PNG cannot be written for a " + std::to_string(bitmap.width) + "x" + std::to_string(bitmap.height) +
                   " image");
  }
  return out;
}

Bitmap makeImage(int width, int height, uint32_t rgba, bool circle, int borderWidth, uint32_t border) {
  // The upper limit also keeps the ellipse test exact: its products reach at most 4096^4 = 2^48,
  // well within int64_t.
  if (width < 1 || height < 1 || width > 4096 || height > 4096) {
    throw ArtError("image size " + std::to_string(width) + "x" + std::to_string(height) + " outside 1..4096");
  }
  Bitmap b(width, height, 4);
  // Distances in doubled pixel units, so the centre of an even side is exact.
  const int64_t rx = width, ry = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // For width 4 the columns give dx = -3, -1, 1, 3, symmetric around the centre without
      // fractions.
      int64_t dx = 2 * x + 1 - rx, dy = 2 * y + 1 - ry;
      bool inside = true, edge = x < borderWidth || y < borderWidth || x >= width - borderWidth || y >= height - borderWidth;
      if (circle) {
        // (dx/rx)^2 + (dy/ry)^2 <= 1
        inside = dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry;
        // The border is whatever lies outside an inner ellipse whose diameters are shorter by two
        // border widths. If nothing remains of it, the whole ellipse takes the border colour.
        int64_t ix = rx - 2 * borderWidth, iy = ry - 2 * borderWidth;
        edge = ix <= 0 || iy <= 0 || dx * dx * iy * iy + dy * dy * ix * ix > ix * ix * iy * iy;
      }
      if (!inside) continue;
      uint32_t c = edge && borderWidth > 0 ? border : rgba;
      uint8_t* p = b.at(x, y);
      // Red is the highest byte: 0xFF800040 gives 255, 128, 0 and alpha 64.
      p[0] = static_cast<uint8_t>(c >> 24);
      p[1] = static_cast<uint8_t>(c >> 16);
      p[2] = static_cast<uint8_t>(c >> 8);
      p[3] = static_cast<uint8_t>(c);
    }
  }
  return b;
}

void premultiply(Bitmap& rgba) {
  // Run this once per bitmap, as a second pass would darken translucent pixels again. Bitmaps with
  // other channel counts are left unchanged.
  if (rgba.channels != 4) return;
  for (size_t i = 0; i + 3 < rgba.pixels.size(); i += 4) {
    unsigned a = rgba.pixels[i + 3];
    for (size_t k = 0; k < 3; ++k) rgba.pixels[i + k] = static_cast<uint8_t>((rgba.pixels[i + k] * a + 127) / 255);
  }
}

}  // namespace art
