#pragma once
// Counts every operator new of the program, for checks that a path allocates nothing. It
// replaces the global operators: include it in exactly one source file of a program.

#include <atomic>
#include <cstdlib>
#include <new>

namespace kv_test {

inline std::atomic<long> allocationCount{0};

inline void* countedAllocation(std::size_t n) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace kv_test

// Kept out of line: inlined, the compiler would pair each new with a free and warn.
[[gnu::noinline]] void* operator new(std::size_t n) { return kv_test::countedAllocation(n); }
[[gnu::noinline]] void* operator new[](std::size_t n) { return kv_test::countedAllocation(n); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
