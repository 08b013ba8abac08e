/*
 * Feeds native_current_time_millis a fixed clock through kv_set_wall_clock and checks that
 * microseconds are cut, not rounded.
 */
#include "native/Time.h"

#include <gtest/gtest.h>

namespace {

struct timeval fixed;
int fixedClock(struct timeval* now) {
  *now = fixed;
  return 0;
}

TEST(Time, MillisecondsTruncateTheMicroseconds) {
  struct Case {
    long sec, usec;
    int64_t ms;
  } cases[] = {{1, 999999, 1999}, {0, 0, 0}, {0, 999, 0}, {4102444800L, 1000, 4102444800001LL}};
  kv_set_wall_clock(&fixedClock);
  for (const Case& c : cases) {
    fixed.tv_sec = c.sec;
    fixed.tv_usec = c.usec;
    EXPECT_EQ(native_current_time_millis(), c.ms) << c.sec << "." << c.usec;
  }
  // Puts the real clock back, which the next check and later tests rely on.
  kv_set_wall_clock(nullptr);
  EXPECT_GT(native_current_time_millis(), 1600000000000LL);
}

}  // namespace
