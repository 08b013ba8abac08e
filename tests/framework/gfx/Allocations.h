#pragma once
// Counts the program's operator new calls, for tests of work that must not allocate per frame.

#include <atomic>

namespace kv_test {

extern std::atomic<long> allocations;

}  // namespace kv_test
