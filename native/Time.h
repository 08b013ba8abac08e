#pragma once
// The clocks the natives read. A virtual clock (for repeatable runs) or a test replaces the
// sources; the formulas stay the same.

#include <sys/time.h>
#include <time.h>

#include <cstdint>

using kv_wall_clock = int (*)(struct timeval* now);
using kv_precise_clock = int (*)(struct timespec* now);
// Null restores the system clock.
void kv_set_wall_clock(kv_wall_clock source) noexcept;
void kv_set_precise_clock(kv_precise_clock source) noexcept;
// The wall clock as seconds and nanoseconds (the identifier's clock form reads it).
int kv_precise_time(struct timespec* now) noexcept;

// Seconds x 1000 + microseconds / 1000 since the epoch. Any thread may call it.
int64_t native_current_time_millis() noexcept;
