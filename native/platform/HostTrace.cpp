/*
 * Appends a line with frame, event and details to the file KV_TRACE names, or does nothing when it
 * is unset. Opening and closing the file for each line hands it to the system before the call
 * returns.
 */
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "native/platform/State.h"
#include "native/platform/host.h"

void kvplat_trace(const char* what, const std::string& details) {
  static std::mutex m;
  const std::string path = kvplat_setting("KV_TRACE");
  if (path.empty()) return;
  // Keeps lines from different threads whole and in turn.
  std::lock_guard<std::mutex> g(m);
  if (FILE* f = std::fopen(path.c_str(), "a")) {
    std::fprintf(f, "%lld %s %s\n", static_cast<long long>(kvplat::currentFrame()), what, details.c_str());
    std::fclose(f);
  }
}

bool kvplat_tracing() {
  const char* path = std::getenv("KV_TRACE");
  return path && *path;
}
