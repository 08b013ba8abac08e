/*
 * Exercises the static services of kivo_Platform: the post queue run in frame steps, the volumes,
 * the enablement bits, the dispose queue, reference comparison and the fatal exit. Job and
 * Disposable write their names through the global runLog, which the fixture points at its own log
 * while a test runs. The platform's state outlives a test, so the fixture shuts it down both
 * before and after. Objects may be posted or queued for disposal from other threads, but the tests
 * run and flush them on the main thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/Application.h"
#include "framework/core/Platform.h"
#include "support/Expect.h"

namespace {

// Null outside a PlatformTest. Job::run and Disposable::dispose write through it without a check,
// so they may run only while the fixture is set up.
std::vector<std::string>* runLog = nullptr;

struct Job : kivo_Base {
  Job(std::string name) : name(std::move(name)) {}
  void run() override {
    runLog->push_back(name);
    if (then) {
      // Posts from inside a running frame step. Clearing then afterwards lets go of the follower,
      // leaving the queue to hold it.
      kivo_Platform::post(then.get());
      then = nullptr;
    }
  }
  std::string name;
  lang_Object__ref then;
};

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kivo_Platform::shutdown();
    runLog = &log;
  }
  void TearDown() override {
    kivo_Platform::shutdown();
    // Takes out the functions set by the Volumes test, so later volume changes do not call them.
    kivo_Platform::volumeSetters[0] = kivo_Platform::volumeSetters[1] = nullptr;
    runLog = nullptr;
  }
  std::vector<std::string> log;
};

TEST_F(PlatformTest, PostedObjectsRunOnceInOrderAndTheQueueGrows) {
  const int32_t capacity = kivo_Platform::postCapacity();
  std::vector<std::string> expected;
  // The bound is inclusive, so this posts capacity + 1 objects, one more than fits, and forces the
  // queue to grow.
  for (int i = 0; i <= capacity; ++i) {
    expected.push_back("j" + std::to_string(i));
    // The temporary reference ends with this statement, so from here on the queue's own reference
    // keeps the job alive until it has run.
    kivo_Platform::post(Ref<Job>(new Job(expected.back())).get());
  }
  EXPECT_GE(kivo_Platform::postCapacity(), 2 * capacity);
  kivo_Platform::runPosted();
  EXPECT_EQ(log, expected);
  log.clear();
  kivo_Platform::runPosted();
  EXPECT_TRUE(log.empty()) << "each object runs exactly once";
}

// A burst grows the queue; frames that hold little give the memory back, while a steady load
// keeps its arrays and never reallocates.
TEST_F(PlatformTest, TheQueueShrinksAfterABurstButNotUnderASteadyLoad) {
  for (int i = 0; i < 5000; ++i) kivo_Platform::post(Ref<Job>(new Job("b")).get());
  kivo_Platform::runPosted();
  ASSERT_GE(kivo_Platform::postCapacity(), 5000);
  auto frames = [](int count, int posts) {
    for (int f = 0; f < count; ++f) {
      for (int i = 0; i < posts; ++i) kivo_Platform::post(Ref<Job>(new Job("s")).get());
      kivo_Platform::runPosted();
    }
  };
  // Frames of 100 posts after a burst of 5000: enough of them for the queue to notice that its
  // arrays are far too large.
  frames(200, 100);
  const int32_t steady = kivo_Platform::postCapacity();
  EXPECT_LE(steady, 512) << "the burst's arrays are given back";
  // The queue may not shrink below what one of these frames holds.
  EXPECT_GE(steady, 100);
  frames(300, 100);
  EXPECT_EQ(kivo_Platform::postCapacity(), steady) << "a steady load keeps its arrays";
  // Empty frames let the queue shrink further, and the post below shows that it still works
  // afterwards.
  frames(200, 0);
  EXPECT_LE(kivo_Platform::postCapacity(), 16);
  log.clear();
  kivo_Platform::post(Ref<Job>(new Job("after")).get());
  kivo_Platform::runPosted();
  EXPECT_EQ(log, (std::vector<std::string>{"after"}));
}

TEST_F(PlatformTest, ObjectPostedWhileRunningWaitsForTheNextFrame) {
  Ref<Job> first = new Job("first");
  first->then = new Job("second");
  kivo_Platform::post(first.get());
  kivo_Platform::runPosted();
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  kivo_Platform::runPosted();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

// Several threads post while the main thread runs frame steps: every object runs exactly once,
// in order per thread, on the main thread.
struct Numbered : kivo_Base {
  Numbered(int thread, int seq, std::vector<std::vector<int>>* seen, std::thread::id main)
      : thread(thread), seq(seq), seen(seen), main(main) {}
  void run() override {
    // The main thread alone runs this, so seen needs no lock. The posting threads just pass its
    // address along.
    EXPECT_EQ(std::this_thread::get_id(), main);
    (*seen)[thread].push_back(seq);
  }
  int thread, seq;
  std::vector<std::vector<int>>* seen;
  std::thread::id main;
};

TEST_F(PlatformTest, PostFromManyThreads) {
  constexpr int kThreads = 4, kEach = 5000;
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  const auto main = std::this_thread::get_id();
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it. The rest is captured by
    // reference, which holds because the threads are joined before those locals end.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) kivo_Platform::post(Ref<Numbered>(new Numbered(t, i, &seen, main)).get());
      ++done;
    });
  }
  while (done.load() < kThreads) kivo_Platform::runPosted();
  for (auto& th : threads) th.join();
  // A thread may post its last object and raise done after a frame step has finished but before
  // the loop tests done again. This step runs whatever was left that way.
  kivo_Platform::runPosted();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kEach)) << t;
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i) << t;
  }
}

// The setters in the test below capture nothing, so they record their calls through this global.
std::vector<std::pair<int, int>> volumeCalls;

TEST_F(PlatformTest, Volumes) {
  volumeCalls.clear();
  kivo_Platform::volumeSetters[0] = [](int32_t v) { volumeCalls.push_back({0, v}); };
  kivo_Platform::volumeSetters[1] = [](int32_t v) { volumeCalls.push_back({1, v}); };
  EXPECT_EQ(kivo_Platform::getVolume(0), 100);
  EXPECT_EQ(kivo_Platform::getVolume(1), 100);
  struct Case {
    int index, value;
    bool reaches;
  };
  // The order matters, since each case starts from the volume the last one left. Index 0 begins at
  // 100, so setting 100 changes nothing, 0 reaches the setter, and a second 0 does not. Indexes 2
  // and -1 lie outside the two volumes and are ignored.
  const Case cases[] = {
      {0, 100, false}, {0, 0, true}, {0, 0, false}, {1, 40, true}, {1, 40, false}, {2, 10, false}, {-1, 5, false},
  };
  for (const Case& c : cases) {
    volumeCalls.clear();
    kivo_Platform::setVolume(c.index, c.value);
    if (c.reaches) {
      EXPECT_EQ(volumeCalls, (std::vector<std::pair<int, int>>{{c.index, c.value}}));
      EXPECT_EQ(kivo_Platform::getVolume(c.index), c.value);
    } else {
      EXPECT_TRUE(volumeCalls.empty()) << c.index << " " << c.value;
    }
  }
  EXPECT_EQ(kivo_Platform::getVolume(2), 0);
  EXPECT_EQ(kivo_Platform::getVolume(-1), 0);
}

TEST_F(PlatformTest, IsEnabled) {
  // Sets bits 2 and 31. Index 40 gives true, which shows that large indexes are held at 31:
  // wrapping round would test bit 40 - 32 = 8, which is clear.
  kivo_Platform::enablement = static_cast<int32_t>(0x80000004u);
  EXPECT_TRUE(kivo_Platform::isEnabled(2));
  EXPECT_FALSE(kivo_Platform::isEnabled(1));
  EXPECT_TRUE(kivo_Platform::isEnabled(31));
  EXPECT_TRUE(kivo_Platform::isEnabled(40)) << "a larger index tests bit 31";
  EXPECT_FALSE(kivo_Platform::isEnabled(-3));
}

struct Disposable : kivo_Base {
  explicit Disposable(std::string name) : name(std::move(name)) {}
  void dispose() override {
    runLog->push_back(name);
    if (more) {
      // Queues another object while the flush is still running.
      kivo_Platform::queueDispose(more.get());
      more = nullptr;
    }
  }
  std::string name;
  lang_Object__ref more;
};

TEST_F(PlatformTest, DisposeQueueFlushesInOrder) {
  Ref<Disposable> a = new Disposable("a"), b = new Disposable("b");
  a->more = new Disposable("late");
  kivo_Platform::queueDispose(a.get());
  kivo_Platform::queueDispose(b.get());
  // One flush also disposes of what is queued during it, so "late" follows "b" at once. Posted
  // objects differ: they wait for the next frame step.
  kivo_Platform::flushDisposeQueue();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "late"}));
  EXPECT_EQ(a->referenceCount(), 1) << "the queue let go";
  log.clear();
  kivo_Platform::flushDisposeQueue();
  EXPECT_TRUE(log.empty());
}

TEST_F(PlatformTest, DisposeCallbackQueuesThePeerFromAnyThread) {
  Ref<Disposable> peer = new Disposable("peer");
  std::thread([&] {
    lang_Object__ref owner = new lang_Object();
    owner->setNativePeer(peer.get());
    // Set before the owner's last reference goes, because that is the moment the callback runs.
    kv_set_dispose_callback(&kivo_Platform::disposeCallback);
    owner = nullptr;  // last reference drops on this thread
  }).join();
  // Puts kv_release_peer back, so that objects freed later do not queue their peers.
  kv_set_dispose_callback(&kv_release_peer);
  kivo_Platform::flushDisposeQueue();
  EXPECT_EQ(log, (std::vector<std::string>{"peer"}));
  // The owner and the queue have both let go of the peer, which leaves the test's own reference.
  EXPECT_EQ(peer->referenceCount(), 1);
}

TEST_F(PlatformTest, RefEquals) {
  lang_String__ref a = S("same"), b = S("same"), c = S("other");
  // Null equals null and nothing else, on whichever side it stands.
  EXPECT_TRUE(kivo_Platform::refEquals(nullptr, nullptr));
  EXPECT_TRUE(kivo_Platform::refEquals(a.get(), a.get()));
  EXPECT_TRUE(kivo_Platform::refEquals(a.get(), b.get()));
  EXPECT_FALSE(kivo_Platform::refEquals(a.get(), c.get()));
  EXPECT_FALSE(kivo_Platform::refEquals(nullptr, a.get()));
  EXPECT_FALSE(kivo_Platform::refEquals(a.get(), nullptr));
}

TEST(PlatformDeathTest, FatalPrintsRunsTheExitHookAndAborts) {
  struct App : kivo_Application {
    void onExit() override {
      std::printf("exit hook\n");
      // abort need not write out buffered output, so without this flush the hook's line could be
      // lost.
      std::fflush(stdout);
    }
  };
  // The message and the hook's line reach standard output, in that order (the child inherits
  // the captured output).
  testing::internal::CaptureStdout();
  // EXPECT_EXIT runs the block in a child process, so neither the abort nor the application set
  // there touches this one. It matches standard error, hence the empty pattern, and the captured
  // standard output is checked afterwards.
  EXPECT_EXIT(
      {
        kivo_Platform::application = new App();
        kivo_Platform::fatal(S("out of memory").get());
      },
      testing::KilledBySignal(SIGABRT), "");
  EXPECT_NE(testing::internal::GetCapturedStdout().find("out of memory\nexit hook\n"), std::string::npos);
}

}  // namespace
