#include "runtime/Arena.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define KV_ARENA_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ARENA_OFF 1
#endif
#endif

// A chunk starts at a multiple of its size, so an object's chunk is its address rounded down.
// While the arena carves from it the count holds HOLD more than its live objects; closing takes
// HOLD off less what was carved, so the count reaches 0 exactly when the last object has gone.
struct kv_Arena::Chunk {
  static constexpr int64_t HOLD = int64_t{1} << 40;
  std::atomic<int64_t> live{HOLD};
};

namespace {
std::atomic<int64_t> chunksAlive{0};
constexpr size_t MAX_ALIGN = alignof(std::max_align_t);
[[maybe_unused]] constexpr size_t HEADER = (sizeof(kv_Arena::Chunk) + MAX_ALIGN - 1) / MAX_ALIGN * MAX_ALIGN;

// Empty chunks kept for the next arena, up to 16 MB: a reply read again and again would
// otherwise give its chunks back to the heap, which gives them to the system, only to take them
// again, page by page, on the next read. Each kept chunk's first word links the next.
constexpr int32_t KEPT_MAX = 1024;
std::mutex keptLock;
void* kept = nullptr;
int32_t keptCount = 0;

bool keep(void* block) noexcept {
  std::lock_guard<std::mutex> lock(keptLock);
  if (keptCount == KEPT_MAX) return false;
  *static_cast<void**>(block) = kept;
  kept = block;
  ++keptCount;
  return true;
}

[[maybe_unused]] void* takeKept() noexcept {
  std::lock_guard<std::mutex> lock(keptLock);
  void* block = kept;
  if (block) {
    kept = *static_cast<void**>(block);
    --keptCount;
  }
  return block;
}

void releaseChunk(kv_Arena::Chunk* c, int64_t n) noexcept {
  if (c->live.fetch_sub(n, std::memory_order_acq_rel) == n) {
    c->~Chunk();
    chunksAlive.fetch_sub(1, std::memory_order_relaxed);
    if (!keep(c)) ::operator delete(static_cast<void*>(c), std::align_val_t{kv_Arena::CHUNK_BYTES});
  }
}
}  // namespace

kv_Arena::~kv_Arena() { close(); }

bool kv_Arena::pooling() noexcept {
#ifdef KV_ARENA_OFF
  return false;
#else
  return true;
#endif
}

int64_t kv_Arena::liveChunks() noexcept { return chunksAlive.load(std::memory_order_relaxed); }

void kv_Arena::close() noexcept {
  if (!chunk_) return;
  releaseChunk(chunk_, Chunk::HOLD - carved_);
  chunk_ = nullptr;
  next_ = end_ = nullptr;
  carved_ = 0;
}

void* kv_Arena::allocate(size_t n, size_t align) noexcept {
#ifdef KV_ARENA_OFF
  (void)n;
  (void)align;
  return nullptr;
#else
  if (n > LARGEST || align > MAX_ALIGN) return nullptr;
  // Sizes are kept multiples of 8, so only a larger alignment needs padding.
  n = (n + 7) & ~size_t{7};
  if (align > 8 && next_) next_ = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(next_) + align - 1) & ~(align - 1));
  if (next_ > end_ || static_cast<size_t>(end_ - next_) < n) {
    close();
    void* block = takeKept();
    if (!block) block = ::operator new(CHUNK_BYTES, std::align_val_t{CHUNK_BYTES}, std::nothrow);
    if (!block) return nullptr;
    chunksAlive.fetch_add(1, std::memory_order_relaxed);
    chunk_ = ::new (block) Chunk();
    next_ = static_cast<char*>(block) + HEADER;
    end_ = static_cast<char*>(block) + CHUNK_BYTES;
  }
  void* p = next_;
  next_ += n;
  ++carved_;
  return p;
#endif
}

void kv_Arena::free(void* p) noexcept {
  releaseChunk(reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t{CHUNK_BYTES - 1}), 1);
}

void kv_Arena::unallocate(void* p) noexcept { free(p); }
