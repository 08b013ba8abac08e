#pragma once
// A frame the program captured (a PNG file), as 0xRRGGBB pixels for probes.

#include <stb_image.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kvtest {

struct Frame {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t at(int x, int y) const { return px.at(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)); }
  int count(bool (*pick)(uint32_t)) const {
    int n = 0;
    for (uint32_t p : px) n += pick(p);
    return n;
  }
};

// Empty (0 x 0) when the file does not load.
inline Frame loadFrame(const std::string& path) {
  Frame f;
  int n = 0;
  stbi_uc* data = stbi_load(path.c_str(), &f.w, &f.h, &n, 3);
  if (!data) return f;
  for (int i = 0; i < f.w * f.h; ++i) f.px.push_back(uint32_t{data[3 * i]} << 16 | uint32_t{data[3 * i + 1]} << 8 | data[3 * i + 2]);
  stbi_image_free(data);
  return f;
}

}  // namespace kvtest
