/*
 * Replaces the global operator new and delete, in their plain, array and nothrow forms, with
 * versions over malloc and free that add one to a shared counter per request, so a test can
 * compare the count before and after some work.
 */
#include "Allocations.h"

#include <cstdlib>
#include <new>

namespace kv_test {
std::atomic<long> allocations{0};
}  // namespace kv_test

namespace {

void* allocate(std::size_t n) {
  kv_test::allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like failure here, so an empty request takes one
  // byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  kv_test::allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  kv_test::allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
