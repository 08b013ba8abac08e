#pragma once
// A wall clock that stands still until the test moves it: install with kv_set_wall_clock.

#include <sys/time.h>

#include <cstdint>

inline int64_t fakeClockMillis = 0;

inline int fakeClock(struct timeval* now) {
  now->tv_sec = static_cast<time_t>(fakeClockMillis / 1000);
  now->tv_usec = static_cast<suseconds_t>((fakeClockMillis % 1000) * 1000);
  return 0;
}
