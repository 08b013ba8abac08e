/*
 * Reads the time through two replaceable function pointers kept in atomics, so one thread can swap
 * a source while another reads it. The two sources are independent: replacing one leaves the other
 * unchanged.
 */
#include "native/Time.h"

#include <atomic>

namespace {

int systemWallClock(struct timeval* now) { return gettimeofday(now, nullptr); }
int systemPreciseClock(struct timespec* now) { return clock_gettime(CLOCK_REALTIME, now); }

std::atomic<kv_wall_clock> wallClock{&systemWallClock};
std::atomic<kv_precise_clock> preciseClock{&systemPreciseClock};

}  // namespace

void kv_set_wall_clock(kv_wall_clock source) noexcept { wallClock.store(source ? source : &systemWallClock); }

void kv_set_precise_clock(kv_precise_clock source) noexcept {
  preciseClock.store(source ? source : &systemPreciseClock);
}

int kv_precise_time(struct timespec* now) noexcept { return preciseClock.load()(now); }

int64_t native_current_time_millis() noexcept {
  struct timeval now{};
  wallClock.load()(&now);
  // Integer division drops the partial millisecond: 2 s and 345678 us give 2345.
  return static_cast<int64_t>(now.tv_sec) * 1000 + static_cast<int64_t>(now.tv_usec) / 1000;
}
