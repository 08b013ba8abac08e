#include "native/gl/Graphics.h"

#include <GLES/gl.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <limits>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>


namespace {

// GL pixel format by channel count (0 stands for alpha only).
constexpr GLenum PIXEL_FORMATS[5] = {GL_ALPHA, GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};

inline size_t bytes_per_pixel(int32_t channels) { return channels > 0 ? static_cast<size_t>(channels) : 1; }

int32_t next_power_of_two(int32_t n) {
  if (n <= 0) return 0;
  uint32_t v = static_cast<uint32_t>(n) - 1;
  v |= v >> 1;
  v |= v >> 2;
  v |= v >> 4;
  v |= v >> 8;
  v |= v >> 16;
  return static_cast<int32_t>(v + 1);
}

int32_t max_texture_side() {
  GLint limit = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
  return limit > 0 && limit < NATIVE_IMAGE_MAX_SIDE ? limit : NATIVE_IMAGE_MAX_SIDE;
}

// Copies tightly packed decoder rows into a fresh buffer in the upload layout.
uint8_t* to_upload_layout(const uint8_t* tight, int32_t w, int32_t h, int32_t n,
                          const native_image_layout& layout) {
  auto* out = static_cast<uint8_t*>(std::malloc(layout.bytes));
  if (!out) return nullptr;
  std::memset(out, 0, layout.bytes);
  const size_t row = static_cast<size_t>(w) * bytes_per_pixel(n);
  for (int32_t y = 0; y < h; ++y) {
    std::memcpy(out + static_cast<size_t>(y) * layout.stride, tight + static_cast<size_t>(y) * row, row);
  }
  return out;
}

// Decodes with the probed size checked first, so that a hostile header cannot make the decoder
// allocate beyond the texture limit.
template <class Info, class Load>
bool decode(Info info, Load load, native_image_pixels* out) {
  int w = 0, h = 0, n = 0;
  if (!info(&w, &h, &n)) return false;
  native_image_layout layout;
  if (w < 1 || h < 1 || n < 1 || n > 4 ||
      !native_image_compute_layout(w, h, n, max_texture_side(), &layout)) {
    return false;
  }
  int dw = 0, dh = 0, dn = 0;
  stbi_uc* tight = load(&dw, &dh, &dn);
  if (!tight) return false;
  uint8_t* pixels = nullptr;
  if (dw == w && dh == h && dn == n) pixels = to_upload_layout(tight, w, h, n, layout);
  stbi_image_free(tight);
  if (!pixels) return false;
  *out = native_image_pixels{pixels, w, h, n};
  return true;
}

}  // namespace


bool native_image_compute_layout(int32_t width, int32_t height, int32_t channels, int32_t maxSide,
                                 native_image_layout* out) noexcept {
  if (width < 0 || height < 0 || width > maxSide || height > maxSide || channels < 0 || channels > 4) {
    return false;
  }
  native_image_layout l;
  l.textureWidth = next_power_of_two(width);
  l.textureHeight = next_power_of_two(height);
  l.uploadWidth = width + 1 < l.textureWidth ? width + 1 : l.textureWidth;
  l.uploadHeight = height + 1 < l.textureHeight ? height + 1 : l.textureHeight;
  const size_t row = bytes_per_pixel(channels) * static_cast<size_t>(l.uploadWidth);
  const size_t stride = (row + 3) & ~size_t{3};
  if (stride > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
  if (l.uploadHeight > 0 && stride > std::numeric_limits<size_t>::max() / static_cast<size_t>(l.uploadHeight)) {
    return false;
  }
  l.stride = static_cast<int32_t>(stride);
  l.bytes = stride * static_cast<size_t>(l.uploadHeight);
  *out = l;
  return true;
}

void native_image_prepare(uint8_t* pixels, int32_t width, int32_t height, int32_t channels,
                          bool premultiply) noexcept {
  native_image_layout l;
  if (!pixels || !native_image_compute_layout(width, height, channels, std::numeric_limits<int32_t>::max(), &l)) {
    return;
  }
  const size_t n = bytes_per_pixel(channels);
  if (channels == 4 && premultiply) {
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* p = pixels + static_cast<size_t>(y) * l.stride;
      for (int32_t x = 0; x < width; ++x, p += 4) {
        const unsigned a = p[3];
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * a + 127) / 255);
      }
    }
  }
  if (l.uploadWidth != width && width > 0) {
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* row = pixels + static_cast<size_t>(y) * l.stride;
      std::memcpy(row + static_cast<size_t>(width) * n, row + static_cast<size_t>(width - 1) * n, n);
    }
  }
  if (l.uploadHeight != height && height > 0) {
    std::memcpy(pixels + static_cast<size_t>(height) * l.stride,
                pixels + static_cast<size_t>(height - 1) * l.stride, static_cast<size_t>(l.stride));
  }
}

int32_t native_image_pixel_format(int32_t channels) noexcept {
  return channels >= 0 && channels <= 4 ? static_cast<int32_t>(PIXEL_FORMATS[channels]) : 0;
}

// A PNG whose chunk claims more bytes than the buffer holds is refused before decoding: the
// decoder would first grow its buffer to the claimed size (gigabytes from a few bytes).
bool png_chunks_fit(const uint8_t* bytes, int32_t length) {
  static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const size_t size = static_cast<size_t>(length);
  if (size < 8 || std::memcmp(bytes, SIGNATURE, 8) != 0) return true;
  size_t at = 8;
  while (at + 8 <= size) {
    const uint32_t chunk = (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
                           (uint32_t{bytes[at + 2]} << 8) | uint32_t{bytes[at + 3]};
    if (chunk > size - at - 8) return false;
    if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) return true;
    at += 8 + static_cast<size_t>(chunk) + 4;
  }
  return true;
}

// A JPEG whose Huffman table lists more than 256 codes is refused before decoding: this
// decoder writes the table's code lengths into 257 places without counting them. The walk reads
// the marker segments as the decoder does (tables may also come between scans).
bool jpeg_huffman_tables_fit(const uint8_t* bytes, int32_t length) {
  const size_t size = static_cast<size_t>(length);
  // The start marker, after any fill bytes the decoder skips.
  size_t start = 0;
  while (start + 1 < size && bytes[start] == 0xFF && bytes[start + 1] == 0xFF) ++start;
  if (start + 1 >= size || bytes[start] != 0xFF || bytes[start + 1] != 0xD8) return true;
  auto at = [&](size_t i) -> size_t { return i < size ? bytes[i] : 0; };
  for (size_t i = start + 2; i + 1 < size;) {
    const size_t marker = bytes[i + 1];
    // Scan data, stuffed bytes, fill bytes and restart markers carry no table.
    if (bytes[i] != 0xFF || marker == 0x00 || marker == 0xFF || (marker >= 0xD0 && marker <= 0xD7)) {
      ++i;
      continue;
    }
    if (marker == 0xD9 || i + 4 > size) return true;
    const size_t segment = (at(i + 2) << 8) | at(i + 3);
    if (marker != 0xC4) {
      i += 2 + std::max<size_t>(segment, 2);
      continue;
    }
    long remaining = static_cast<long>(segment) - 2;
    size_t t = i + 4;
    while (remaining > 0) {
      size_t codes = 0;
      for (size_t k = 1; k <= 16; ++k) codes += at(t + k);
      if (codes > 256) return false;
      t += 17 + codes;
      remaining -= static_cast<long>(17 + codes);
    }
    if (remaining != 0) return true;  // the decoder refuses the table
    i = t;
  }
  return true;
}

bool native_image_decode_memory_pixels(const uint8_t* bytes, int32_t length, native_image_pixels* out) {
  if (!bytes || length < 1) return false;
  if (!png_chunks_fit(bytes, length) || !jpeg_huffman_tables_fit(bytes, length)) return false;
  return decode([&](int* w, int* h, int* n) { return stbi_info_from_memory(bytes, length, w, h, n); },
                [&](int* w, int* h, int* n) { return stbi_load_from_memory(bytes, length, w, h, n, 0); }, out);
}

bool native_image_probe_memory(const uint8_t* bytes, int32_t length, int32_t* width, int32_t* height,
                               int32_t* channels) {
  int w = 0, h = 0, n = 0;
  if (!bytes || length < 1 || !jpeg_huffman_tables_fit(bytes, length) || !stbi_info_from_memory(bytes, length, &w, &h, &n)) {
    return false;
  }
  if (w < 1 || h < 1 || n < 1 || n > 4) return false;
  if (width) *width = w;
  if (height) *height = h;
  if (channels) *channels = n;
  return true;
}
