#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <thread>

#include "framework/core/Lock.h"
#include "framework/core/Thread.h"
#include "native/Threads.h"
#include "support/Expect.h"

namespace {

// Whether another thread could take the lock now: it tries without waiting, so the answer does
// not depend on how the threads are scheduled.
bool freeForAnotherThread(kivo_Lock* lock) {
  bool took = false;
  std::thread other([&] {
    auto* m = reinterpret_cast<pthread_mutex_t*>(static_cast<intptr_t>(lock->mutex));
    took = pthread_mutex_trylock(m) == 0;
    if (took) pthread_mutex_unlock(m);
  });
  other.join();
  return took;
}

TEST(ThreadsTest, RecursiveLockIsFreeAfterMatchingUnlocks) {
  kivo_Lock__ref lock = new kivo_Lock();
  ASSERT_NE(lock->mutex, 0);
  EXPECT_TRUE(freeForAnotherThread(lock.get()));
  lock->lock();
  lock->lock();  // the holder may lock again
  EXPECT_FALSE(freeForAnotherThread(lock.get()));
  lock->unlock();
  EXPECT_FALSE(freeForAnotherThread(lock.get())) << "still held once";
  lock->unlock();
  EXPECT_TRUE(freeForAnotherThread(lock.get()));
  // A waiting thread gets it once it is free.
  lock->lock();
  std::atomic<bool> got{false};
  std::thread waiter([&] {
    lock->lock();
    got = true;
    lock->unlock();
  });
  lock->unlock();
  waiter.join();
  EXPECT_TRUE(got.load());
}

struct Counter : kivo_Base {
  void run() override { ++runs; }
  std::atomic<int> runs{0};
};

struct Thrower : kivo_Base {
  void run() override { kv_throw<lang_RuntimeException>(std::string_view("worker failed")); }
};

TEST(ThreadsTest, StartedThreadRunsItsTargetOnce) {
  Ref<Counter> c = new Counter();
  kivo_Thread__ref t = new kivo_Thread(c.get());
  ASSERT_EQ(t->start(), 0);
  ASSERT_TRUE(native_threads_wait_idle(30000));
  EXPECT_EQ(c->runs.load(), 1);
  EXPECT_EQ(c->referenceCount(), 2) << "the thread let go of its target";
}

TEST(ThreadsTest, ManyShortThreadsDoNotExhaustResources) {
  // Detached threads give their stacks back; joinable ones never joined would not.
  Ref<Counter> c = new Counter();
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(native_thread_start(c.get()), 0) << i;
    if (i % 100 == 99) {
      ASSERT_TRUE(native_threads_wait_idle(30000));
    }
  }
  ASSERT_TRUE(native_threads_wait_idle(30000));
  EXPECT_EQ(c->runs.load(), 1000);
  EXPECT_EQ(native_threads_in_flight(), 0);
}

TEST(ThreadsTest, ExceptionInARunEndsOnlyThatThread) {
  Ref<Thrower> t = new Thrower();
  testing::internal::CaptureStdout();
  ASSERT_EQ(native_thread_start(t.get()), 0);
  ASSERT_TRUE(native_threads_wait_idle(30000));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("worker failed"), std::string::npos) << out;
  EXPECT_EQ(t->referenceCount(), 1);
}

}  // namespace
