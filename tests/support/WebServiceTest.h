#pragma once
// A test suite against the stand-in web service: one stand-in for the whole suite, reset before
// each test, links only recorded, only loopback reached, a short HTTP timeout, and a wall clock
// the test may hold still (let go after each test).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "native/Time.h"
#include "support/FakeClock.h"
#include "support/WebService.h"

class WebServiceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server = new WebService(); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    setenv("KV_NET_GUARD", "1", 1);
    setenv("KV_INVOKE", "none", 1);
    setenv("KV_HTTP_TIMEOUT", "5", 1);
    server->reset();
  }
  void TearDown() override { kv_set_wall_clock(nullptr); }

  // The wall clock stands at now (ms) until moved through fakeClockMillis.
  static void holdClock(int64_t now) {
    fakeClockMillis = now;
    kv_set_wall_clock(&fakeClock);
  }

  static inline WebService* server = nullptr;
};
