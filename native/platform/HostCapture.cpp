// Frame capture: which frames are due (the script's requests and KV_CAPTURE_AT); the backend
// reads the back buffer just before the swap (after it, EGL leaves it undefined).

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "native/platform/State.h"
#include "native/platform/host.h"

namespace {

std::multimap<int64_t, std::string> requests;
int64_t lastCapturedFrame = -1;

// KV_CAPTURE_AT=1,5,9 asks for those frames, named frame-<n>.png in KV_OUT_DIR.
bool listedFrame(int64_t frame) {
  std::stringstream list(kvplat_setting("KV_CAPTURE_AT"));
  for (std::string item; std::getline(list, item, ',');) {
    char* end = nullptr;
    long long n = std::strtoll(item.c_str(), &end, 10);
    if (end != item.c_str() && *end == '\0' && n == frame) return true;
  }
  return false;
}

}  // namespace

namespace kvplat {

void captureRequest(int64_t frame, const std::string& file) { requests.emplace(frame, file); }

void captureClear() {
  requests.clear();
  lastCapturedFrame = -1;
}

bool captureDue(int64_t frame) {
  return frame >= 0 && frame != lastCapturedFrame && (requests.count(frame) > 0 || listedFrame(frame));
}

}  // namespace kvplat

namespace {

void captureDueFiles() {
  const int64_t frame = kvplat_frame();
  if (frame < 0 || frame == lastCapturedFrame) return;
  std::vector<std::string> files;
  for (auto [it, end] = requests.equal_range(frame); it != end; ++it) files.push_back(kvplat::outPath(it->second));
  requests.erase(frame);
  if (listedFrame(frame)) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05lld.png", static_cast<long long>(frame));
    files.push_back(kvplat::outPath(name));
  }
  if (files.empty()) return;
  lastCapturedFrame = frame;
  for (const std::string& f : files) {
    const bool ok = kvplat::backendCapture(f);
    kvplat_trace(ok ? "capture" : "capture-failed", f);
    if (!ok) std::fprintf(stderr, "kv capture: cannot write %s\n", f.c_str());
  }
}

}  // namespace

// The capture reads the frame as drawn, before the backend finishes it in the window.
void kvplat_before_swap() {
  captureDueFiles();
  kvplat::backendPresent();
}
