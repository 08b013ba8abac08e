#pragma once
// Counts every operator new of the program, for checks that a path allocates nothing. It
// replaces the global operators, every plain and no-throw form together over malloc and free,
// so that no block made by one allocator is freed by another (the sanitizers check that).
// Include it in exactly one source file of a program.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace kv_test {

inline std::atomic<int64_t> allocationsMade{0};

// Allocations so far in this program.
inline int64_t allocationCount() { return allocationsMade.load(); }

inline void* countedAllocation(std::size_t n) noexcept {
  allocationsMade.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}

inline void* countedAllocationOrThrow(std::size_t n) {
  if (void* p = countedAllocation(n)) return p;
  throw std::bad_alloc();
}

}  // namespace kv_test

// Kept out of line: inlined, the compiler would pair each new with a free and warn.
[[gnu::noinline]] void* operator new(std::size_t n) { return kv_test::countedAllocationOrThrow(n); }
[[gnu::noinline]] void* operator new[](std::size_t n) { return kv_test::countedAllocationOrThrow(n); }
[[gnu::noinline]] void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return kv_test::countedAllocation(n); }
[[gnu::noinline]] void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return kv_test::countedAllocation(n); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
