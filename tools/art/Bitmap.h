#pragma once
// Pixels of the art tools: 8 bits per channel, rows top to bottom, no padding.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace art {

class ArtError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Bitmap {
  int width = 0;
  int height = 0;
  int channels = 4;  // 1 grey, 2 grey+alpha, 4 RGBA
  std::vector<uint8_t> pixels;

  Bitmap() = default;
  Bitmap(int w, int h, int c) : width(w), height(h), channels(c), pixels(static_cast<size_t>(w) * h * c, 0) {}
  uint8_t* at(int x, int y) { return pixels.data() + (static_cast<size_t>(y) * width + x) * channels; }
  const uint8_t* at(int x, int y) const { return pixels.data() + (static_cast<size_t>(y) * width + x) * channels; }
};

// The PNG file of a bitmap (stb_image_write), the same bytes for the same pixels.
std::vector<uint8_t> encodePng(const Bitmap& bitmap);

// A solid image: straight (not premultiplied) RGBA; a circle leaves the corners transparent and a
// border of `borderWidth` pixels takes `border`.
Bitmap makeImage(int width, int height, uint32_t rgba, bool circle = false, int borderWidth = 0, uint32_t border = 0);

// Each colour channel multiplied by alpha, (c * a + 127) / 255, as the program draws.
void premultiply(Bitmap& rgba);

}  // namespace art
