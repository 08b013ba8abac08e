#pragma once
// Runs the main thread's frame step (the post queue) until a condition holds or a time passes.

#include <chrono>
#include <thread>

#include "framework/core/Platform.h"

// True when the condition held before the timeout.
template <class Condition>
bool pumpUntil(Condition done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    kivo_Platform::runPosted();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}
