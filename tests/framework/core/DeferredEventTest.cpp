/*
 * Checks that events posted to a source wait in a queue and are delivered by
 * kivo_Platform::runPosted, on the thread that calls it. A Recorder listens and notes the
 * arguments and thread of each call, which the tests compare with what was posted. The queue is
 * static state of kivo_Platform, so the fixture drains it and shuts the platform down after each
 * test.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "framework/core/DeferredEvent.h"
#include "framework/core/Platform.h"
#include "support/Expect.h"

namespace {

class Recorder : public kivo_Base {
 public:
  struct Seen {
    int32_t type;
    // Plain pointers, so that recording a call does not change the reference counts the tests
    // check.
    lang_Object* source;
    lang_Object* event;
    std::thread::id thread;
  };
  void handleEvent(int32_t type, lang_Object* source, lang_Object* event) override {
    seen.push_back({type, source, event, std::this_thread::get_id()});
  }
  std::vector<Seen> seen;
};

class DeferredEventTest : public testing::Test {
 protected:
  void TearDown() override {
    kivo_Platform::runPosted();
    kivo_Platform::shutdown();
  }
};

TEST_F(DeferredEventTest, FiresInPostingOrderAtTheNextFrameStep) {
  kivo_EventSource__ref source = new kivo_EventSource();
  Ref<Recorder> listener = new Recorder();
  source->addListener(listener.get());
  lang_Object__ref payload = new lang_Object();
  kivo_util_DeferredEvent::post(source.get(), 7, payload.get());
  kivo_util_DeferredEvent::post(source.get(), 8, nullptr);
  EXPECT_TRUE(listener->seen.empty());  // not during post
  EXPECT_EQ(payload->referenceCount(), 2);  // the queued event holds the argument
  kivo_Platform::runPosted();
  ASSERT_EQ(listener->seen.size(), 2u);
  EXPECT_EQ(listener->seen[0].type, 7);
  EXPECT_EQ(listener->seen[0].source, source.get());
  EXPECT_EQ(listener->seen[0].event, payload.get());
  EXPECT_EQ(listener->seen[1].type, 8);
  EXPECT_EQ(listener->seen[1].event, nullptr);
  // Run once: the event and its references are gone.
  EXPECT_EQ(payload->referenceCount(), 1);
  kivo_Platform::runPosted();
  EXPECT_EQ(listener->seen.size(), 2u);
}

TEST_F(DeferredEventTest, PostedFromAWorkerRunsOnTheMainThread) {
  kivo_EventSource__ref source = new kivo_EventSource();
  Ref<Recorder> listener = new Recorder();
  source->addListener(listener.get());
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) kivo_util_DeferredEvent::post(source.get(), i, nullptr);
  });
  // Joining first makes sure that all three posts are done, so the empty log proves that posting
  // itself calls no listener.
  worker.join();
  EXPECT_TRUE(listener->seen.empty());
  kivo_Platform::runPosted();
  ASSERT_EQ(listener->seen.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(listener->seen[static_cast<size_t>(i)].type, i);
    EXPECT_EQ(listener->seen[static_cast<size_t>(i)].thread, std::this_thread::get_id());
  }
}

TEST_F(DeferredEventTest, SourceWithoutListenersDoesNothing) {
  kivo_EventSource__ref source = new kivo_EventSource();
  lang_Object__ref payload = new lang_Object();
  kivo_util_DeferredEvent::post(source.get(), 1, payload.get());
  KV_EXPECT_NO_THROW(kivo_Platform::runPosted());
  EXPECT_FALSE(source->hasListeners());
  // Both counts are back to the test's own reference: the queue gave up source and payload
  // although no listener was called.
  EXPECT_EQ(payload->referenceCount(), 1);
  EXPECT_EQ(source->referenceCount(), 1);
}

}  // namespace
