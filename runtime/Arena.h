#pragma once
// Memory for the many small objects of one burst of work (the values of one parse), carved from
// chunks. An object made here is destroyed on its last release like any other; its chunk goes
// back when the arena has moved on and every object carved from it is gone, on whichever thread
// that happens: to a reserve of up to 16 MB of empty chunks for later arenas, else to the heap. One thread uses an arena; its objects may go anywhere.
// Sanitizer builds take every object from the heap, so leaks and use after free are still seen
// object by object.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "runtime/Object.h"

class kv_Arena {
 public:
  // A chunk's bytes: a value kept from a burst keeps at most this much of it alive.
  static constexpr size_t CHUNK_BYTES = 16 << 10;
  // Larger objects come from the heap.
  static constexpr size_t LARGEST = 1 << 10;

  kv_Arena() noexcept = default;
  kv_Arena(const kv_Arena&) = delete;
  kv_Arena& operator=(const kv_Arena&) = delete;
  ~kv_Arena();

  // Room for n bytes at the given alignment (at most that of any object), or null when they
  // should come from the heap.
  void* allocate(size_t n, size_t align) noexcept;
  // Gives back memory from allocate whose object was never made (its constructor threw).
  static void unallocate(void* p) noexcept;

  // False in sanitizer builds, where every object comes from the heap.
  static bool pooling() noexcept;
  // Chunks of every arena still holding objects or being carved (empty ones kept for reuse are
  // not counted).
  static int64_t liveChunks() noexcept;

  // Gives an arena object's memory back to its chunk; lang_Object::release calls it after the
  // destructor.
  static void free(void* p) noexcept;

  // A new T in the arena's memory (the heap's for a null arena), with its first handle.
  template <class T, class... Args>
  static Ref<T> make(kv_Arena* arena, Args&&... args) {
    void* m = arena ? arena->allocate(sizeof(T), alignof(T)) : nullptr;
    if (!m) return kv_first_handle(new T(std::forward<Args>(args)...));
    T* p;
    try {
      p = ::new (m) T(std::forward<Args>(args)...);
    } catch (...) {
      unallocate(m);
      throw;
    }
    p->markArenaMade();
    return kv_first_handle(p);
  }

 private:
  void close() noexcept;

 public:
  struct Chunk;

 private:

  Chunk* chunk_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
  int64_t carved_ = 0;  // objects carved from the current chunk
};
