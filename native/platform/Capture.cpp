// Frame capture: the back buffer is read just before the swap (after it, EGL leaves it undefined)
// and written as an RGB PNG, rows top first.

#include <GLES/gl.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "native/platform/State.h"
#include "native/platform/host.h"

namespace {

// Keyed by frame; a multimap, so several requests may name the same frame and each gets its own
// file.
std::multimap<int64_t, std::string> requests;
// Frame whose files were last written. The start value -1 matches no real frame, since
// kvplat_before_swap drops negative ones.
int64_t lastCapturedFrame = -1;

// KV_CAPTURE_AT=1,5,9 asks for those frames, named frame-<n>.png in KV_OUT_DIR.
bool listedFrame(int64_t frame) {
  std::stringstream list(kvplat_setting("KV_CAPTURE_AT"));
  for (std::string item; std::getline(list, item, ',');) {
    char* end = nullptr;
    long long n = std::strtoll(item.c_str(), &end, 10);
    // The whole item must be a number: "5x" and the empty item in "1,,9" are passed over.
    if (end != item.c_str() && *end == '\0' && n == frame) return true;
  }
  return false;
}

}  // namespace

namespace kvplat {

void captureRequest(int64_t frame, const std::string& file) { requests.emplace(frame, file); }

// Forgetting the last captured frame matters as well: otherwise the same frame number could not be
// captured after a restart of the count.
void captureClear() {
  requests.clear();
  lastCapturedFrame = -1;
}

}  // namespace kvplat

bool kvplat_capture_png(const std::string& path, int width, int height) {
  // Checked before the casts below, where a negative size would become a huge one.
  if (width <= 0 || height <= 0) return false;
  std::vector<unsigned char> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  // RGBA rows are a multiple of four bytes, so this alignment adds no padding and the buffer size
  // fits exactly.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (glGetError() != GL_NO_ERROR) return false;
  // GL rows go bottom up; the alpha of an RGBX surface means nothing.
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (int y = 0; y < height; ++y) {
    // Flips the rows: with height 480, output row 0 comes from GL row 479 and output row 479 from
    // GL row 0.
    const unsigned char* src = &rgba[static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4];
    unsigned char* dst = &rgb[static_cast<size_t>(y) * static_cast<size_t>(width) * 3];
    for (int x = 0; x < width; ++x) {
      dst[x * 3 + 0] = src[x * 4 + 0];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 2];
    }
  }
  return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

void kvplat_before_swap() {
  const int64_t frame = kvplat_frame();
  // A second swap within a captured frame must not write its files again.
  if (frame < 0 || frame == lastCapturedFrame) return;
  std::vector<std::string> files;
  for (auto [it, end] = requests.equal_range(frame); it != end; ++it) files.push_back(kvplat::outPath(it->second));
  // Dropped before writing, so a failed capture is reported once and not retried.
  requests.erase(frame);
  if (listedFrame(frame)) {
    char name[32];
    // Padded to five digits, so frame 5 gives frame-00005.png and names sort in frame order up to
    // 99999.
    std::snprintf(name, sizeof name, "frame-%05lld.png", static_cast<long long>(frame));
    files.push_back(kvplat::outPath(name));
  }
  if (files.empty()) return;
  // Set only when files are due, so a frame without any can still be captured at a later swap.
  lastCapturedFrame = frame;
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  for (const std::string& f : files) {
    const bool ok = kvplat_capture_png(f, viewport[2], viewport[3]);
    kvplat_trace(ok ? "capture" : "capture-failed", f);
    if (!ok) std::fprintf(stderr, "kv capture: cannot write %s\n", f.c_str());
  }
}
