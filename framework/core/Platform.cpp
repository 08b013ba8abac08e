#include "framework/core/Platform.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "framework/core/Application.h"
#include "framework/core/LC.h"

lang_String__ref kivo_Platform::deviceID;
lang_String__ref kivo_Platform::deviceModel;
lang_String__ref kivo_Platform::deviceSystem;
lang_String__ref kivo_Platform::deviceText;
lang_String__ref kivo_Platform::currentLanguage;
int64_t kivo_Platform::installTime = 0;
int32_t kivo_Platform::enablement = 0;
int32_t kivo_Platform::availability = 0;
// The sound layer starts at full volume; a stored 0 must still reach it.
int32_t kivo_Platform::volumes[2] = {100, 100};
int32_t kivo_Platform::screenWidth = 0;
int32_t kivo_Platform::screenHeight = 0;
int32_t kivo_Platform::screenDensity = 170;
kivo_util_ObjectList__ref kivo_Platform::disposeQueue;
kivo_Platform::VolumeSetter kivo_Platform::volumeSetters[2] = {nullptr, nullptr};
kivo_Application__ref kivo_Platform::application;
kivo_GraphicsHooks kivo_Platform::graphicsHooks;
kivo_Platform::ApplicationFactory kivo_Platform::applicationFactory = nullptr;

namespace {

constexpr int32_t INITIAL_POST_CAPACITY = 16;
// After a burst the arrays shrink once this many frames in a row held at most a quarter of
// them, to twice the most any of those frames held: a steady load never reallocates.
constexpr int32_t POST_SHRINK_FRAMES = 64;

// The posted-object queue. The lock is made on first use, so posting works from the start.
struct PostQueue {
  kivo_Lock__ref lock;
  ArrayRef<lang_Object__ref> pending;
  ArrayRef<lang_Object__ref> work;
  std::atomic<int32_t> count{0};
  // Main thread only: the frames of the current shrink window and the most one of them held.
  int32_t windowFrames = 0;
  int32_t windowPeak = 0;
};

void resize(PostQueue& q, int32_t capacity) {
  ArrayRef<lang_Object__ref> pending = Array<lang_Object__ref>::make(capacity);
  const int32_t n = q.count.load(std::memory_order_relaxed);
  for (int32_t i = 0; i < n; ++i) (*pending)[i] = std::move((*q.pending)[i]);
  q.pending = std::move(pending);
  q.work = Array<lang_Object__ref>::make(capacity);
}

// Called once per frame with what the frame ran.
void considerShrinking(PostQueue& q, int32_t ran) {
  q.windowPeak = std::max(q.windowPeak, ran);
  if (++q.windowFrames < POST_SHRINK_FRAMES) return;
  const int32_t peak = q.windowPeak;
  q.windowFrames = 0;
  q.windowPeak = 0;
  kivo_LockGuard g(q.lock.get());
  const int32_t capacity = q.pending->length;
  const int32_t target = std::max(INITIAL_POST_CAPACITY, static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(2 * peak))));
  if (capacity > INITIAL_POST_CAPACITY && peak <= capacity / 4 && q.count.load(std::memory_order_relaxed) <= target) {
    resize(q, target);
  }
}

PostQueue& postQueue() {
  static PostQueue q;
  static std::once_flag once;
  std::call_once(once, [] {
    q.lock = new kivo_Lock();
    q.pending = Array<lang_Object__ref>::make(INITIAL_POST_CAPACITY);
    q.work = Array<lang_Object__ref>::make(INITIAL_POST_CAPACITY);
  });
  return q;
}

// Last references may drop on any thread, so the dispose queue has its own lock.
std::mutex& disposeMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

bool kivo_Platform::isEnabled(int32_t n) {
  if (n < 0) return false;
  return ((static_cast<uint32_t>(enablement) >> std::min(n, 31)) & 1u) != 0;
}

int32_t kivo_Platform::getVolume(int32_t index) {
  return index == 0 || index == 1 ? volumes[index] : 0;
}

void kivo_Platform::setVolume(int32_t index, int32_t value) {
  if (index != 0 && index != 1) return;
  if (volumes[index] == value) return;
  volumes[index] = value;
  if (volumeSetters[index]) volumeSetters[index](value);
}

void kivo_Platform::post(lang_Object* object) {
  PostQueue& q = postQueue();
  kivo_LockGuard g(q.lock.get());
  const int32_t n = q.count.load(std::memory_order_relaxed);
  if (n == q.pending->length) resize(q, n * 2);
  (*q.pending)[n] = object;
  q.count.store(n + 1, std::memory_order_release);
}

void kivo_Platform::runPosted() {
  PostQueue& q = postQueue();
  if (q.count.load(std::memory_order_acquire) == 0) {
    considerShrinking(q, 0);
    return;
  }
  int32_t n;
  ArrayRef<lang_Object__ref> work;
  {
    kivo_LockGuard g(q.lock.get());
    n = q.count.load(std::memory_order_relaxed);
    work = q.work;
    for (int32_t i = 0; i < n; ++i) (*work)[i] = std::move((*q.pending)[i]);
    q.count.store(0, std::memory_order_relaxed);
  }
  for (int32_t i = 0; i < n; ++i) {
    lang_Object__ref object = std::move((*work)[i]);
    object->run();
  }
  considerShrinking(q, n);
}

int32_t kivo_Platform::postCapacity() {
  PostQueue& q = postQueue();
  kivo_LockGuard g(q.lock.get());
  return q.pending->length;
}

void kivo_Platform::queueDispose(lang_Object* object) {
  std::lock_guard<std::mutex> g(disposeMutex());
  if (!disposeQueue) disposeQueue = new kivo_util_ObjectList();
  disposeQueue->add(object);
}

void kivo_Platform::flushDisposeQueue() {
  // Take the queue out under the lock and dispose outside it; a dispose may queue more.
  for (;;) {
    kivo_util_ObjectList__ref batch;
    {
      std::lock_guard<std::mutex> g(disposeMutex());
      if (!disposeQueue || disposeQueue->size() == 0) return;
      batch = std::move(disposeQueue);
    }
    for (int32_t i = 0; i < batch->size(); ++i) batch->get(i)->dispose();
  }
}

void kivo_Platform::disposeCallback(lang_Object* peer) noexcept {
  if (!peer) return;
  queueDispose(peer);
  peer->release();
}

bool kivo_Platform::refEquals(lang_Object* a, lang_Object* b) { return a == b || (a && a->equals(b)); }

void kivo_Platform::startup() {
  // Localisation starts before the application and its first screen exist.
  kivo_LC::init();

  application = applicationFactory ? applicationFactory() : new kivo_Application();
}

void kivo_Platform::fatal(lang_String* message) {
  std::printf("%s\n", message ? message->toUtf8().c_str() : "null");
  std::fflush(stdout);
  if (application) application->onExit();
  std::abort();
}

void kivo_Platform::shutdown() {
  application = nullptr;
  kivo_LC::shutdown();
  {
    PostQueue& q = postQueue();
    kivo_LockGuard g(q.lock.get());
    for (int32_t i = 0; i < q.pending->length; ++i) (*q.pending)[i] = nullptr;
    q.count.store(0, std::memory_order_relaxed);
  }
  {
    std::lock_guard<std::mutex> g(disposeMutex());
    disposeQueue = nullptr;
  }
  deviceID = nullptr;
  deviceModel = nullptr;
  deviceSystem = nullptr;
  deviceText = nullptr;
  currentLanguage = nullptr;
  installTime = 0;
  enablement = 0;
  availability = 0;
  volumes[0] = volumes[1] = 100;
}
