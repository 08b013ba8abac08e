// The virtual clock (KV_CLOCK=virtual[:start_ms[:ms_per_frame]]): time is the start plus the
// frames run times the step, plus the script's adjustments. Frames stand still while the program
// is paused, and so does this clock. Any thread may read it.

#include <atomic>
#include <cstdlib>
#include <string>

#include "native/platform/State.h"
#include "native/platform/host.h"

namespace {

std::atomic<int64_t> adjustment{0};

struct Config {
  bool on = false;
  int64_t start = 1704067200000LL;
  double step = 1000.0 / 30.0;
};

Config config() {
  Config c;
  const std::string v = kvplat_setting("KV_CLOCK");
  if (v.rfind("virtual", 0) != 0) return c;
  c.on = true;
  size_t colon = v.find(':');
  if (colon != std::string::npos) {
    c.start = std::strtoll(v.c_str() + colon + 1, nullptr, 10);
    size_t second = v.find(':', colon + 1);
    if (second != std::string::npos) c.step = std::strtod(v.c_str() + second + 1, nullptr);
  }
  return c;
}

}  // namespace

namespace kvplat {

void clockAdvance(int64_t ms) { adjustment.fetch_add(ms); }

void clockSet(int64_t ms) {
  const Config c = config();
  const int64_t base = c.start + static_cast<int64_t>(static_cast<double>(framesStarted()) * c.step);
  adjustment.store(ms - base);
}

void clockReset() { adjustment.store(0); }

}  // namespace kvplat

bool kvplat_virtual_clock() { return config().on; }

namespace {

int64_t virtualMillis() {
  const Config c = config();
  return c.start + static_cast<int64_t>(static_cast<double>(kvplat::framesStarted()) * c.step) + adjustment.load();
}

}  // namespace

int kvplat_virtual_gettimeofday(struct timeval* now) {
  const int64_t ms = virtualMillis();
  now->tv_sec = static_cast<time_t>(ms / 1000);
  now->tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
  return 0;
}

int kvplat_virtual_clock_gettime(struct timespec* now) {
  const int64_t ms = virtualMillis();
  now->tv_sec = static_cast<time_t>(ms / 1000);
  now->tv_nsec = static_cast<long>((ms % 1000) * 1000000);
  return 0;
}
