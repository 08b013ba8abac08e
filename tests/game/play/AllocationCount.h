#pragma once
// Counts the allocations of the whole test program through the global operator new, for tests
// that promise none in a warmed-up loop.

#include <cstdint>

namespace kv_test {

int64_t allocationCount();

}  // namespace kv_test
